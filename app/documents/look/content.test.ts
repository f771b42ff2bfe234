import { describe, expect, it } from "vitest";
import { documentShareText, documentStatus, STATUS_LABELS, whatsappLink } from "./content";
import { doc } from "./fixtures";
import { documentTitle } from "./labels";
import { documentQrText } from "./pdf";
import { readTemplate } from "./templates";

const shown = { canSeeBalance: true, name: "مخازن الأمل" };

describe("the share text", () => {
  it("writes an Arabic invoice with its sums, payment and the balance after", () => {
    expect(documentShareText(doc(), "ar", shown).split("\n")).toEqual([
      "مخازن الأمل",
      "فاتورة رقم ف-0001",
      "التاريخ: 5/3/2026",
      "السيد: سامي",
      "",
      "1) أرز: 3 × 40 = 120 ج",
      "",
      "المجموع: 120 ج",
      "الخصم: - 20.01 ج",
      "ضريبة القيمة المضافة 14%: 14 ج",
      "إجمالي الفاتورة: 113.99 ج",
      "المدفوع: 50 ج",
      "المتبقي على الفاتورة: 63.99 ج",
      "",
      "رصيد الحساب بعد الفاتورة: 63.99 ج عليه",
    ]);
  });

  it("writes the same invoice in English", () => {
    expect(documentShareText(doc(), "en", shown).split("\n")).toEqual([
      "مخازن الأمل",
      "Invoice No. ف-0001",
      "Date: 5/3/2026",
      "To: سامي",
      "",
      "1) أرز: 3 × 40 = 120 ج",
      "",
      "Subtotal: 120 ج",
      "Discount: - 20.01 ج",
      "VAT 14%: 14 ج",
      "Invoice total: 113.99 ج",
      "Paid: 50 ج",
      "Balance due on invoice: 63.99 ج",
      "",
      "Account balance after invoice: 63.99 ج Owes us",
    ]);
  });

  it("a return refunds without a rest; no sums line without discount or tax", () => {
    const ret = doc({ kind: "pret", no: "مش-0001", disc: 0, vr: 0, total: 50, paid: 50, ba: -150 });
    expect(documentShareText(ret, "ar", shown).split("\n").slice(3)).toEqual([
      "المورد: سامي",
      "",
      "1) أرز: 3 × 40 = 120 ج",
      "",
      "إجمالي المرتجع: 50 ج",
      "المردود نقدًا: 50 ج",
      "",
      "رصيد الحساب بعد المرتجع: 150 ج له",
    ]);
  });

  it("a voucher gives its amount and what it was for; without a party no balance", () => {
    const pay = doc({ kind: "pay", no: "ص-0001", pid: "", pn: "إيجار المحل", lines: [] });
    const text = documentShareText(
      { ...pay, disc: 0, vr: 0, paid: 0, total: 750, note: "شهر 3" },
      "ar",
      shown,
    );
    expect(text.split("\n").slice(1)).toEqual([
      "سند صرف نقدية رقم ص-0001",
      "التاريخ: 5/3/2026",
      "صرفنا إلى: إيجار المحل",
      "",
      "المبلغ المصروف: 750 ج",
      "عن: شهر 3",
    ]);
  });

  it("leaves out the balance without the right to see it, on a quotation and at zero says no side", () => {
    expect(documentShareText(doc(), "ar", { ...shown, canSeeBalance: false })).not.toContain(
      "رصيد",
    );
    expect(documentShareText(doc({ kind: "qt" }), "ar", shown)).not.toContain("رصيد");
    expect(
      documentShareText(doc({ ba: 0 }), "ar", shown)
        .split("\n")
        .at(-1),
    ).toBe("رصيد الحساب بعد الفاتورة: 0 ج");
  });
});

describe("the WhatsApp link", () => {
  it.each([
    ["01012345678", "201012345678"],
    ["٠١٠١٢٣٤٥٦٧٨", "201012345678"],
    ["00966501234567", "966501234567"],
    [undefined, ""],
  ])("sends %s to %s with the message", (phone, digits) => {
    expect(whatsappLink(phone, "فاتورة رقم ف-0001\nسطر")).toBe(
      `https://wa.me/${digits}?text=${encodeURIComponent("فاتورة رقم ف-0001\nسطر")}`,
    );
  });
});

describe("the payment status", () => {
  it.each([
    ["fully paid", doc({ paid: 113.99 }), "كاش"],
    ["paid within half a piastre", doc({ paid: 113.985 }), "كاش"],
    ["paid 0.004", doc({ paid: 0.004 }), "آجل"],
    ["paid part", doc({ paid: 50 }), "جزئي"],
    ["a purchase not paid", doc({ kind: "pinv", paid: 0 }), "آجل"],
    ["a sales return", doc({ kind: "sret", paid: 0 }), "سند"],
    ["a quotation", doc({ kind: "qt", paid: 0 }), "سند"],
    ["a receipt", doc({ kind: "rcpt", lines: [] }), "سند"],
    ["a total that is no number", doc({ total: Number.NaN }), "غير محدد"],
  ])("%s: %s", (_, record, label) => {
    expect(STATUS_LABELS[documentStatus(record)]).toBe(label);
  });
});

describe("titles, the reference code and the template", () => {
  it.each([
    ["inv", "فاتورة", "Invoice"],
    ["pinv", "فاتورة مشتريات", "Purchase invoice"],
    ["pay", "سند صرف نقدية", "Cash payment voucher"],
  ] as const)("%s is titled %s / %s", (kind, ar, en) => {
    expect(documentTitle({ kind }, "ar")).toBe(ar);
    expect(documentTitle({ kind }, "en")).toBe(en);
  });

  it("the reference code joins the non-empty parts", () => {
    expect(documentQrText(doc({ total: 1234.5 }), "مخازن الأمل")).toBe(
      "مخازن الأمل | #ف-0001 | 5/3/2026 | 1,234.5 EGP | سامي",
    );
    expect(documentQrText(doc({ pn: " ", d: "" }), "")).toBe("#ف-0001 | 113.99 EGP");
  });

  it.each([
    ["modern", "modern"],
    ["elegant", "elegant"],
    ["fancy", "classic"],
    [null, "classic"],
    [3, "classic"],
  ])("a stored template %s shows %s", (stored, shows) => {
    expect(readTemplate(stored)).toBe(shows);
  });
});
