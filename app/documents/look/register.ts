// The register's filters and totals over the issued documents.
import { dayNumber, readEntryDate, round2 } from "../../core/values";
import { type DocumentRecord, isReturnKind } from "../record";
import { type DocStatus, documentStatus } from "./content";

export type TypeFilter = "all" | "sc" | "sk" | "pc" | "pk" | "part" | "vch" | "ret" | "qt";

export const TYPE_FILTERS: readonly (readonly [TypeFilter, string])[] = [
  ["all", "الكل"],
  ["sc", "مبيعات كاش"],
  ["sk", "مبيعات آجل"],
  ["pc", "مشتريات كاش"],
  ["pk", "مشتريات آجل"],
  ["part", "جزئي"],
  ["vch", "سندات"],
  ["ret", "مرتجعات"],
  ["qt", "عروض أسعار"],
];

export interface RegisterFilter {
  readonly type: TypeFilter;
  /** Currency code, "" for every currency. */
  readonly cur: string;
  /** Calendar dates as the date field gives them (yyyy-mm-dd), "" when not set. */
  readonly from: string;
  readonly to: string;
}

export const NO_FILTER: RegisterFilter = { type: "all", cur: "", from: "", to: "" };

function typeMatches(doc: DocumentRecord, status: DocStatus, type: TypeFilter): boolean {
  switch (type) {
    case "all":
      return true;
    case "sc":
      return doc.kind === "inv" && status === "cash";
    case "sk":
      return doc.kind === "inv" && status === "credit";
    case "pc":
      return doc.kind === "pinv" && status === "cash";
    case "pk":
      return doc.kind === "pinv" && status === "credit";
    case "part":
      return status === "part";
    case "vch":
      return status === "vch" && (doc.kind === "rcpt" || doc.kind === "pay");
    case "ret":
      return isReturnKind(doc.kind);
    case "qt":
      return doc.kind === "qt";
  }
}

function calendarDay(text: string): number | null {
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text.trim());
  return m ? dayNumber(Number(m[1]), Number(m[2]), Number(m[3])) : null;
}

/** The documents the filter keeps, newest first. */
export function registerRows(
  docs: readonly DocumentRecord[],
  filter: RegisterFilter,
  now: Date = new Date(),
): DocumentRecord[] {
  const from = calendarDay(filter.from);
  const to = calendarDay(filter.to);
  const dated = from !== null || to !== null;
  const kept = docs.filter((doc) => {
    if (!typeMatches(doc, documentStatus(doc), filter.type)) return false;
    if (filter.cur && doc.cur !== filter.cur) return false;
    if (!dated) return true;
    // A date range cannot place a document whose date does not read, so it is left out.
    const day = readEntryDate(doc.d, now);
    if (day === null) return false;
    return (from === null || day >= from) && (to === null || day <= to);
  });
  return kept.reverse();
}

/** What is left to settle, or null where the register shows "—". */
export function remainingOf(doc: DocumentRecord): number | null {
  const status = documentStatus(doc);
  return status === "vch" || status === "na" ? null : round2(doc.total - doc.paid);
}

/** The currencies that occur, in the order first met. */
export function registerCurrencies(docs: readonly DocumentRecord[]): string[] {
  return [...new Set(docs.map((doc) => doc.cur))];
}

export interface RegisterTotal {
  readonly key: string;
  readonly cur: string;
  readonly heading: "مشتريات" | "مبيعات";
  readonly total: number;
  readonly paid: number;
  readonly rest: number;
}

/** Totals per currency and kind, of the invoices only, each currency on its own. */
export function registerTotals(docs: readonly DocumentRecord[]): RegisterTotal[] {
  const sums = new Map<string, RegisterTotal>();
  for (const doc of docs) {
    const rest = remainingOf(doc);
    if (rest === null) continue;
    const key = doc.cur + "|" + doc.kind;
    const was = sums.get(key) ?? {
      key,
      cur: doc.cur,
      heading: doc.kind === "pinv" ? "مشتريات" : "مبيعات",
      total: 0,
      paid: 0,
      rest: 0,
    };
    sums.set(key, {
      ...was,
      total: round2(was.total + doc.total),
      paid: round2(was.paid + doc.paid),
      rest: round2(was.rest + rest),
    });
  }
  return [...sums.values()].sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
}

/** Reads the stored documents, keeping only records that carry what the register shows. */
export function documentsOf(value: unknown): readonly DocumentRecord[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (d): d is DocumentRecord =>
      !!d &&
      typeof d === "object" &&
      typeof (d as DocumentRecord).id === "string" &&
      typeof (d as DocumentRecord).kind === "string" &&
      Array.isArray((d as DocumentRecord).lines ?? []),
  );
}
