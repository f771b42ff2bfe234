// The printed sale: an A4 invoice with a row-number column, or an 80 mm receipt. Only the
// sheet prints; while the small receipt is shown the page size follows the roll's width.
import qrcode from "qrcode-generator";
import { currencySymbol } from "../accounts/currency";
import { currentBrand } from "../core/brand";
import { Button, toast } from "../core/ui";
import { moneyText, quantityText, round2 } from "../core/values";
import { printPage } from "../core/handover/handover";
import { utf8ByteString } from "../export/page-kit";
import { type Receipt, qrText, receiptShareText, remaining } from "./sale";

export type Layout = "a" | "r";

export const COPIED_TEXT = "اتنسخت الفاتورة كنص. الصقها في واتساب أو رسالة.";
export const NO_SHARE_TEXT = "المشاركة مش متاحة هنا. استخدم الطباعة أو PDF.";

/** The QR code as an SVG image: level M, 3-pixel cells, no margin. */
export function qrSvg(text: string): string {
  try {
    const code = qrcode(0, "M");
    code.addData(utf8ByteString(text), "Byte");
    code.make();
    return code.createSvgTag({ cellSize: 3, margin: 0, scalable: false });
  } catch {
    return "";
  }
}

async function shareText(text: string): Promise<string> {
  try {
    if (navigator.share) {
      await navigator.share({ text });
      return "";
    }
  } catch (error) {
    if (error instanceof DOMException && error.name === "AbortError") return "";
  }
  try {
    await navigator.clipboard.writeText(text);
    return COPIED_TEXT;
  } catch {
    return NO_SHARE_TEXT;
  }
}

function Row({
  label,
  value,
  strong,
  ltr,
}: {
  label: string;
  value: string;
  strong?: boolean;
  ltr?: boolean;
}) {
  return (
    <div className={strong ? "flex justify-between font-bold" : "flex justify-between"}>
      <span>{label}</span>
      <span className="num" dir={ltr ? "ltr" : undefined}>
        {value}
      </span>
    </div>
  );
}

export function ReceiptSheet({ receipt, layout }: { receipt: Receipt; layout: Layout }) {
  const brand = currentBrand();
  const symbol = currencySymbol(receipt.cur);
  const money = (v: number) => moneyText(v) + " " + symbol;
  const small = layout === "r";
  const left = remaining(receipt);
  const svg = qrSvg(qrText(brand.name, receipt));
  return (
    <div
      data-testid="receipt-sheet"
      data-layout={layout}
      className={
        small
          ? "mx-auto w-[80mm] bg-white p-[3mm] text-[12px] leading-snug text-black"
          : "mx-auto w-full max-w-[210mm] bg-white p-6 text-sm text-black"
      }
    >
      {small && <style>{"@media print { @page { size: 80mm auto; margin: 0; } }"}</style>}
      <div className="text-center">
        <div className={small ? "text-[15px] font-bold" : "text-xl font-bold"}>{brand.name}</div>
        {brand.line ? <div className="text-[11px]">{brand.line}</div> : null}
        <div className="mt-1 font-semibold">
          {receipt.title}{" "}
          <span className="num" dir="ltr">
            {"#" + receipt.no}
          </span>
        </div>
      </div>
      <div className="my-2 border-y border-dashed border-black/50 py-1">
        <Row label="العميل" value={receipt.who} />
        <Row label="التاريخ" value={receipt.date} ltr />
        <Row label="العملة" value={receipt.cur} />
      </div>
      <table className="w-full border-collapse text-start">
        <thead>
          <tr className="border-b border-black/60">
            {!small && <th className="py-1 text-start">#</th>}
            <th className="py-1 text-start">الصنف</th>
            <th className="py-1 text-start">الكمية</th>
            <th className="py-1 text-start">السعر</th>
            <th className="py-1 text-start">الإجمالي</th>
          </tr>
        </thead>
        <tbody>
          {receipt.lines.map((line, i) => (
            <tr
              key={i}
              className="border-b border-dotted border-black/30"
              data-testid="receipt-line"
            >
              {!small && <td className="num py-0.5">{i + 1}</td>}
              <td className="py-0.5">{line.name}</td>
              <td className="num py-0.5">{quantityText(line.qty)}</td>
              <td className="num py-0.5">{moneyText(line.price)}</td>
              <td className="num py-0.5">{moneyText(round2(line.qty * line.price))}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="mt-2 flex flex-col gap-0.5" data-testid="receipt-totals">
        {(receipt.disc > 0 || receipt.vat > 0) && (
          <Row label="المجموع" value={money(receipt.sub)} />
        )}
        {receipt.disc > 0 && <Row label="خصم" value={money(receipt.disc)} />}
        {receipt.vat > 0 && (
          <Row label={`ضريبة القيمة المضافة ${receipt.rate}%`} value={money(receipt.vat)} />
        )}
        <Row label="الإجمالي" value={money(receipt.total)} strong />
        <Row label="المدفوع" value={money(receipt.paid)} />
        {left > 0 && <Row label="المتبقي على الحساب" value={money(left)} />}
      </div>
      {brand.note ? <p className="mt-2 text-center text-[11px]">{brand.note}</p> : null}
      {svg ? (
        <div className="mt-2 flex justify-center">
          <img
            alt="QR"
            data-testid="receipt-qr"
            src={`data:image/svg+xml;utf8,${encodeURIComponent(svg)}`}
          />
        </div>
      ) : null}
    </div>
  );
}

/** The receipt with its actions; everything but the sheet stays off the paper. */
export function ReceiptPanel({
  receipt,
  layout,
  onLayout,
  onClose,
}: {
  receipt: Receipt;
  layout: Layout;
  onLayout: (layout: Layout) => void;
  onClose: () => void;
}) {
  const print = () => {
    const title = receipt.title + " " + receipt.no;
    const before = document.title;
    document.title = title;
    try {
      printPage(title);
    } finally {
      document.title = before;
    }
  };
  const share = async () => {
    const text = receiptShareText(currentBrand().name, receipt, currencySymbol(receipt.cur));
    const message = await shareText(text);
    if (message) toast(message);
  };
  return (
    <div className="flex flex-col gap-3" data-testid="receipt">
      <div className="flex flex-wrap gap-2 print:hidden">
        <Button
          variant={layout === "r" ? "primary" : "secondary"}
          size="sm"
          onClick={() => onLayout("r")}
        >
          إيصال 80 مم
        </Button>
        <Button
          variant={layout === "a" ? "primary" : "secondary"}
          size="sm"
          onClick={() => onLayout("a")}
        >
          فاتورة A4
        </Button>
        <Button size="sm" onClick={print}>
          طباعة / حفظ PDF
        </Button>
        <Button size="sm" onClick={() => void share()}>
          إرسال الفاتورة
        </Button>
        <Button size="sm" variant="ghost" onClick={onClose}>
          رجوع للكاشير
        </Button>
      </div>
      <ReceiptSheet receipt={receipt} layout={layout} />
    </div>
  );
}
