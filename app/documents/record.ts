// The document record shared by the editor, the view, the printouts, the register and the
// reconciliation. A document is issued once and never edited; its postings are found again
// through the ids it keeps (eids, box/ceid, and the moves "mv-" + id + "-" + line index).

export type DocKind = "inv" | "pinv" | "qt" | "sret" | "pret" | "rcpt" | "pay";

export interface DocLine {
  readonly n: string;
  readonly q: number;
  readonly p: number;
  readonly id?: string;
}

export interface DocumentRecord {
  readonly id: string;
  readonly kind: DocKind;
  readonly no: string;
  readonly d: string;
  readonly wh?: string;
  readonly pid: string;
  readonly pn: string;
  readonly ph?: string;
  readonly cur: string;
  readonly lines: readonly DocLine[];
  readonly disc: number;
  readonly vr: number;
  readonly paid: number;
  readonly note: string;
  readonly total: number;
  readonly eids: readonly string[];
  readonly box?: string;
  readonly ceid?: string;
  readonly bb: number;
  readonly ba: number;
  readonly by?: string;
  readonly nit?: readonly string[];
}

export interface KindInfo {
  /** The document heading. */
  readonly title: string;
  /** What the search screen prints before the number. */
  readonly searchLabel: string;
  readonly prefix: string;
  readonly side: "customer" | "supplier" | "any";
}

export const KINDS: Readonly<Record<DocKind, KindInfo>> = {
  inv: { title: "فاتورة", searchLabel: "فاتورة بيع", prefix: "ف-", side: "customer" },
  pinv: { title: "فاتورة مشتريات", searchLabel: "فاتورة مشتريات", prefix: "ش-", side: "supplier" },
  qt: { title: "عرض سعر", searchLabel: "qt", prefix: "ع-", side: "customer" },
  sret: { title: "مرتجع مبيعات", searchLabel: "sret", prefix: "مب-", side: "customer" },
  pret: { title: "مرتجع مشتريات", searchLabel: "pret", prefix: "مش-", side: "supplier" },
  rcpt: { title: "سند قبض", searchLabel: "سند قبض", prefix: "س-", side: "customer" },
  pay: { title: "سند صرف نقدية", searchLabel: "سند صرف", prefix: "ص-", side: "any" },
};

export const DOC_KINDS: readonly DocKind[] = ["inv", "pinv", "qt", "sret", "pret", "rcpt", "pay"];

const ITEM_KINDS: ReadonlySet<DocKind> = new Set(["inv", "pinv", "qt", "sret", "pret"]);
const PURCHASE_KINDS: ReadonlySet<DocKind> = new Set(["pinv", "pret"]);
const RETURN_KINDS: ReadonlySet<DocKind> = new Set(["sret", "pret"]);
const STOCK_KINDS: ReadonlySet<DocKind> = new Set(["inv", "pinv", "sret", "pret"]);
const VOUCHER_KINDS: ReadonlySet<DocKind> = new Set(["rcpt", "pay"]);

export const isItemKind = (kind: DocKind): boolean => ITEM_KINDS.has(kind);
export const isPurchaseKind = (kind: DocKind): boolean => PURCHASE_KINDS.has(kind);
export const isReturnKind = (kind: DocKind): boolean => RETURN_KINDS.has(kind);
export const isStockKind = (kind: DocKind): boolean => STOCK_KINDS.has(kind);
export const isVoucherKind = (kind: DocKind): boolean => VOUCHER_KINDS.has(kind);

export function isDocKind(value: unknown): value is DocKind {
  return typeof value === "string" && value in KINDS;
}

/** The id of the stock move posted for line `index` of a document. */
export function lineMoveId(docId: string, index: number): string {
  return `mv-${docId}-${index}`;
}
