// The labels of a printed document in its own language. A document may be printed in
// English while the interface stays Arabic, so these labels never go through the live
// translation of the interface.
import type { Lang } from "../../core/appearance/language";
import { KINDS, type DocumentRecord } from "../record";

const ENGLISH: Readonly<Record<string, string>> = {
  فاتورة: "Invoice",
  "فاتورة مشتريات": "Purchase invoice",
  "عرض سعر": "Price quotation",
  "مرتجع مبيعات": "Sales return",
  "مرتجع مشتريات": "Purchase return",
  "سند صرف نقدية": "Cash payment voucher",
  "سند قبض": "Receipt voucher",
  رقم: "No.",
  التاريخ: "Date",
  "السيد / السادة": "Bill to",
  "المورد السيد / السادة": "Supplier",
  "صرفنا إلى السيد / السادة": "Paid to",
  "استلمنا من السيد / السادة": "Received from",
  الصنف: "Item",
  الكمية: "Quantity",
  السعر: "Price",
  الإجمالي: "Total",
  المجموع: "Subtotal",
  الخصم: "Discount",
  "ضريبة القيمة المضافة": "VAT",
  "إجمالي العرض": "Quotation total",
  "إجمالي المرتجع": "Return total",
  "إجمالي الفاتورة": "Invoice total",
  "المردود نقدًا": "Refunded in cash",
  المدفوع: "Paid",
  "المتبقي على الفاتورة": "Balance due on invoice",
  "المبلغ المصروف": "Amount paid",
  "المبلغ المستلم": "Amount received",
  عن: "For",
  "الرصيد قبل المرتجع": "Balance before return",
  "الرصيد قبل الفاتورة": "Balance before invoice",
  "الرصيد قبل السند": "Balance before voucher",
  "الرصيد بعد المرتجع": "Balance after return",
  "الرصيد بعد الفاتورة": "Balance after invoice",
  "الرصيد بعد السند": "Balance after voucher",
  عليه: "Owes us",
  له: "We owe",
  المورد: "Supplier",
  المستلم: "Received by",
  "المستلم (المدفوع له)": "Received by (payee)",
  المسلِّم: "Delivered by",
  "المستلم (المشتري)": "Received by (buyer)",
  البائع: "Seller",
  "المحاسب / المسلِّم": "Accountant / payer",
  "توقيع المحاسب": "Accountant signature",
  "توقيع واعتماد الطرف الآخر": "Other party signature and approval",
  السيد: "To",
  "صرفنا إلى": "Paid to",
  "استلمنا من": "Received from",
  "رصيد الحساب بعد المرتجع": "Account balance after return",
  "رصيد الحساب بعد الفاتورة": "Account balance after invoice",
  "رصيد الحساب بعد السند": "Account balance after voucher",
  "رمز مراجعة الفاتورة من كلفورا (مش رمز الفاتورة الإلكترونية الرسمي)":
    "Invoice reference code (from Kelvora, not the tax authority e-invoice code)",
};

/** The Arabic label itself, or its English form on an English document. */
export function labelFor(lang: Lang, arabic: string): string {
  return lang === "en" ? (ENGLISH[arabic] ?? arabic) : arabic;
}

export function documentTitle(doc: Pick<DocumentRecord, "kind">, lang: Lang): string {
  return labelFor(lang, KINDS[doc.kind].title);
}
