// What a document says, in its own language: the captions, the sums, the balance lines, the
// share text, the payment status and the WhatsApp link. The paper on screen, the PDF and the
// message all read from here, so they can never disagree.
import { currencySymbol } from "../../accounts/currency";
import type { Lang } from "../../core/appearance/language";
import { displayName } from "../../core/brand";
import { can } from "../../core/permissions";
import { moneyText, phoneForLinks, quantityText, round2 } from "../../core/values";
import {
  type DocKind,
  type DocumentRecord,
  isItemKind,
  isPurchaseKind,
  isReturnKind,
  isStockKind,
} from "../record";
import { documentTitle, labelFor } from "./labels";

/** Money text followed by the currency symbol. */
export function amountText(value: number, cur: string): string {
  return moneyText(value) + " " + currencySymbol(cur);
}

export function lineTotal(line: { readonly q: number; readonly p: number }): number {
  return round2(line.q * line.p);
}

/** The subtotal (line products summed unrounded, rounded once) and the tax of a document. */
export function documentSums(doc: DocumentRecord): { sub: number; vat: number } {
  const sub = round2(doc.lines.reduce((sum, line) => sum + line.q * line.p, 0));
  const base = Math.max(round2(sub - doc.disc), 0);
  return { sub, vat: round2((base * doc.vr) / 100) };
}

/** The caption over the party's name on the paper. */
export function partyCaption(kind: DocKind): string {
  if (kind === "pay") return "صرفنا إلى السيد / السادة";
  if (kind === "rcpt") return "استلمنا من السيد / السادة";
  return isPurchaseKind(kind) ? "المورد السيد / السادة" : "السيد / السادة";
}

/** The short party label of the message. */
function shareParty(kind: DocKind): string {
  if (kind === "pay") return "صرفنا إلى";
  if (kind === "rcpt") return "استلمنا من";
  return isPurchaseKind(kind) ? "المورد" : "السيد";
}

/** The party label of the PDF. */
export function pdfPartyLabel(kind: DocKind): string {
  if (kind === "pay") return "صرفنا إلى";
  if (kind === "rcpt") return "استلمنا من";
  return isPurchaseKind(kind) ? "المورد" : "السيد / السادة";
}

/** The two signature captions under the paper, leading side first. */
export function signatureCaptions(kind: DocKind): readonly [string, string] {
  if (isPurchaseKind(kind)) return ["المورد", "المستلم (المشتري)"];
  if (kind === "pay") return ["المستلم (المدفوع له)", "المحاسب / المسلِّم"];
  if (kind === "rcpt") return ["المسلِّم", "المستلم"];
  return ["المستلم", "البائع"];
}

export function totalLabel(kind: DocKind): string {
  if (kind === "qt") return "إجمالي العرض";
  return isReturnKind(kind) ? "إجمالي المرتجع" : "إجمالي الفاتورة";
}

export function voucherAmountLabel(kind: DocKind): string {
  return kind === "pay" ? "المبلغ المصروف" : "المبلغ المستلم";
}

export interface SumRow {
  readonly key: "sub" | "disc" | "vat" | "total" | "paid" | "rest";
  readonly label: string;
  readonly amount: string;
}

/** The sums of an item document in reading order: subtotal, discount, tax, total, paid, rest. */
export function sumRows(doc: DocumentRecord, lang: Lang): SumRow[] {
  const { sub, vat } = documentSums(doc);
  const money = (v: number) => amountText(v, doc.cur);
  const rows: SumRow[] = [];
  if (doc.disc > 0 || doc.vr > 0) {
    rows.push({ key: "sub", label: labelFor(lang, "المجموع"), amount: money(sub) });
  }
  if (doc.disc > 0) {
    rows.push({ key: "disc", label: labelFor(lang, "الخصم"), amount: "- " + money(doc.disc) });
  }
  if (doc.vr > 0) {
    const label = labelFor(lang, "ضريبة القيمة المضافة") + " " + doc.vr + "%";
    rows.push({ key: "vat", label, amount: money(vat) });
  }
  rows.push({
    key: "total",
    label: labelFor(lang, totalLabel(doc.kind)),
    amount: money(doc.total),
  });
  if (doc.paid > 0) {
    const returned = isReturnKind(doc.kind);
    const label = labelFor(lang, returned ? "المردود نقدًا" : "المدفوع");
    rows.push({ key: "paid", label, amount: money(doc.paid) });
    if (!returned) {
      const rest = money(round2(doc.total - doc.paid));
      rows.push({ key: "rest", label: labelFor(lang, "المتبقي على الفاتورة"), amount: rest });
    }
  }
  return rows;
}

type BalanceWord = "الفاتورة" | "المرتجع" | "السند";

function balanceWord(kind: DocKind): BalanceWord {
  if (isReturnKind(kind)) return "المرتجع";
  return isItemKind(kind) ? "الفاتورة" : "السند";
}

/** A balance with its side: "عليه" when the party owes us, "له" when we owe, nothing at zero. */
export function sidedAmount(value: number, cur: string, lang: Lang): string {
  const r = round2(value);
  const side = r > 0 ? "عليه" : r < 0 ? "له" : "";
  return amountText(r, cur) + (side ? " " + labelFor(lang, side) : "");
}

/** Whether a document shows the party's balance: a party, the right to see it, no quotation. */
export function showsBalance(doc: DocumentRecord, canSeeBalance: boolean): boolean {
  return doc.pid !== "" && canSeeBalance && doc.kind !== "qt";
}

/** The balance before and after the document. */
export function balanceRows(doc: DocumentRecord, lang: Lang): readonly [SumPair, SumPair] {
  const word = balanceWord(doc.kind);
  return [
    [labelFor(lang, "الرصيد قبل " + word), sidedAmount(doc.bb, doc.cur, lang)],
    [labelFor(lang, "الرصيد بعد " + word), sidedAmount(doc.ba, doc.cur, lang)],
  ];
}

export type SumPair = readonly [string, string];

export interface ShareOptions {
  readonly canSeeBalance?: boolean;
  readonly name?: string;
}

/** The plain-text message for the copy button and the WhatsApp link. */
export function documentShareText(
  doc: DocumentRecord,
  lang: Lang,
  options: ShareOptions = {},
): string {
  const canSeeBalance = options.canSeeBalance ?? can("parties");
  const L = (s: string) => labelFor(lang, s);
  const money = (v: number) => amountText(v, doc.cur);
  const out: string[] = [
    options.name ?? displayName(),
    documentTitle(doc, lang) + " " + L("رقم") + " " + doc.no,
    L("التاريخ") + ": " + doc.d,
    L(shareParty(doc.kind)) + ": " + doc.pn,
    "",
  ];
  if (isItemKind(doc.kind)) {
    doc.lines.forEach((line, i) => {
      const each = `${i + 1}) ${line.n}: ${quantityText(line.q)} × ${moneyText(line.p)} = `;
      out.push(each + money(line.q * line.p));
    });
    out.push("");
    for (const row of sumRows(doc, lang)) {
      // The tax label carries its rate; the colon follows it directly.
      out.push(row.label + ": " + row.amount);
    }
  } else {
    out.push(L(voucherAmountLabel(doc.kind)) + ": " + money(doc.total));
    if (doc.note) out.push(L("عن") + ": " + doc.note);
  }
  if (showsBalance(doc, canSeeBalance)) {
    out.push(
      "",
      L("رصيد الحساب بعد " + balanceWord(doc.kind)) + ": " + sidedAmount(doc.ba, doc.cur, lang),
    );
  }
  return out.join("\n");
}

/** WhatsApp's chat address with the message ready; the phone gets the country code. */
export function whatsappLink(phone: string | undefined, text: string): string {
  return `https://wa.me/${phoneForLinks(phone)}?text=${encodeURIComponent(text)}`;
}

export type DocStatus = "vch" | "na" | "cash" | "credit" | "part";

export const STATUS_LABELS: Readonly<Record<DocStatus, string>> = {
  vch: "سند",
  na: "غير محدد",
  cash: "كاش",
  credit: "آجل",
  part: "جزئي",
};

const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** How much of a document was settled at issue. */
export function documentStatus(doc: DocumentRecord): DocStatus {
  if (!isStockKind(doc.kind) || isReturnKind(doc.kind)) return "vch";
  if (!isNumber(doc.paid) || !isNumber(doc.total)) return "na";
  if (doc.paid >= doc.total - 0.005) return "cash";
  if (doc.paid <= 0.005) return "credit";
  return "part";
}
