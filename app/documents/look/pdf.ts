// The document as the PDF painter's blocks, with its reference code, and its sharing.
import type { Lang } from "../../core/appearance/language";
import { currentBrand, displayName } from "../../core/brand";
import {
  type DocBlock,
  type PaintableDocument,
  paintDocument,
} from "../../export/document-painter";
import { fileDate } from "../../export/file-date";
import type { PaintEnv } from "../../export/page-kit";
import { pdfFileName } from "../../export/pdf";
import { paintAndSharePdf } from "../../core/handover/pdf-share";
import type { HandoverEnv } from "../../core/handover/handover";
import { moneyText, quantityText } from "../../core/values";
import { type DocumentRecord, isItemKind } from "../record";
import {
  amountText,
  balanceRows,
  lineTotal,
  pdfPartyLabel,
  showsBalance,
  sumRows,
  voucherAmountLabel,
} from "./content";
import { documentTitle, labelFor } from "./labels";

export const QR_CAPTION = "رمز مراجعة الفاتورة من كلفورا (مش رمز الفاتورة الإلكترونية الرسمي)";

/** The reference code's text: who issued it, the number, the date, the amount and the party. */
export function documentQrText(doc: DocumentRecord, name: string = displayName()): string {
  return [name, "#" + doc.no, doc.d, moneyText(doc.total) + " " + doc.cur, doc.pn]
    .map((part) => part.trim())
    .filter((part) => part !== "" && part !== "#")
    .join(" | ");
}

export function documentPaintable(
  doc: DocumentRecord,
  lang: Lang,
  canSeeBalance: boolean,
  name: string = displayName(),
): PaintableDocument {
  const L = (s: string) => labelFor(lang, s);
  const blocks: DocBlock[] = [
    { k: "text", s: L(pdfPartyLabel(doc.kind)) + ": " + (doc.pn || "-") },
  ];
  if (isItemKind(doc.kind)) {
    blocks.push({
      k: "table",
      head: ["#", L("الصنف"), L("الكمية"), L("السعر"), L("الإجمالي")],
      w: [0.07, 0.43, 0.16, 0.16, 0.18],
      rows: doc.lines.map((line, i) => [
        i + 1,
        line.n,
        quantityText(line.q),
        moneyText(line.p),
        moneyText(lineTotal(line)),
      ]),
    });
    const rows = sumRows(doc, lang);
    const total = rows.find((row) => row.key === "total");
    const rest = rows.filter((row) => row.key !== "total");
    blocks.push({
      k: "kv",
      strong: true,
      items: [...rest, ...(total ? [total] : [])].map((row) => [row.label, row.amount] as const),
    });
  } else {
    blocks.push({
      k: "kv",
      items: [[L(voucherAmountLabel(doc.kind)), amountText(doc.total, doc.cur)]],
    });
    if (doc.note) blocks.push({ k: "text", s: L("عن") + ": " + doc.note });
  }
  if (showsBalance(doc, canSeeBalance)) blocks.push({ k: "kv", items: balanceRows(doc, lang) });
  return {
    lg: lang,
    title: documentTitle(doc, lang),
    meta: [L("رقم") + ": " + doc.no, L("التاريخ") + ": " + doc.d, doc.pn],
    sign: [L("توقيع المحاسب"), L("توقيع واعتماد الطرف الآخر")],
    qr: documentQrText(doc, name),
    qrNote: L(QR_CAPTION),
    blocks,
  };
}

/** The PDF bytes of a document with the current identity. */
export function documentPdf(
  doc: DocumentRecord,
  lang: Lang,
  canSeeBalance: boolean,
  env?: PaintEnv,
): Promise<Uint8Array> {
  const brand = currentBrand();
  return paintDocument(documentPaintable(doc, lang, canSeeBalance, brand.name), brand, env);
}

/** Paints and shares the document's PDF; answers the message to show ("" when none). */
export function shareDocumentPdf(
  doc: DocumentRecord,
  lang: Lang,
  canSeeBalance: boolean,
  now: Date = new Date(),
  handover?: HandoverEnv,
): Promise<string> {
  const title = documentTitle(doc, lang);
  return paintAndSharePdf(
    () => documentPdf(doc, lang, canSeeBalance),
    pdfFileName(title, doc.no, doc.pn, fileDate(now)),
    title + " " + doc.no,
    handover,
  );
}
