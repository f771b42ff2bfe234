// The dashboard's period panel, its last-seven-days bars, the best sellers, the last documents
// and the cheque alert. Everything is computed from the stored documents and cheques while the
// screen draws; nothing here writes.
import { toBase, type RateRecord } from "../accounts/rates";
import { dayNumber, dayOf, dayText, moneyText, round2 } from "../core/values";
import { daysToDue, type Cheque } from "../cheques/cheques";
import { KINDS, isDocKind, type DocumentRecord } from "../documents/record";

export type Period = "d" | "w" | "m" | "y" | "a";

export const PERIODS: readonly { key: Period; label: string }[] = [
  { key: "d", label: "اليوم" },
  { key: "w", label: "الأسبوع" },
  { key: "m", label: "الشهر" },
  { key: "y", label: "السنة" },
  { key: "a", label: "الكل" },
];

export const DEFAULT_PERIOD: Period = "m";

type Sums = Map<string, number>;

function add(sums: Sums, cur: string, amount: number): void {
  sums.set(cur, round2((sums.get(cur) ?? 0) + amount));
}

function finite(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The stored documents that can be counted; anything unreadable is left out. */
export function countableDocuments(value: unknown): DocumentRecord[] {
  if (!Array.isArray(value)) return [];
  return (value as unknown[]).filter(
    (doc): doc is DocumentRecord =>
      typeof doc === "object" &&
      doc !== null &&
      isDocKind((doc as { kind?: unknown }).kind) &&
      typeof (doc as { d?: unknown }).d === "string",
  );
}

const FULL_DATE = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/;

/** The day number of a document dated day/month/four-digit year; other forms have none. */
export function documentDay(d: string): number | null {
  const match = FULL_DATE.exec(d.trim());
  if (!match) return null;
  const [day, month, year] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  const num = dayNumber(year, month, day);
  // 31/2 would roll over into March; such a date is not a date.
  return dayText(num) === `${day}/${month}/${year}` ? num : null;
}

/** Whether a document's date falls in the period; undated or yearless documents count only in "all". */
export function inPeriod(d: string, period: Period, now: Date): boolean {
  if (period === "a") return true;
  const day = documentDay(d);
  if (day === null) return false;
  const today = dayOf(now);
  if (period === "d") return day === today;
  if (period === "w") return day <= today && day >= today - 6;
  const [, , month, year] = FULL_DATE.exec(d.trim()) ?? [];
  if (Number(year) !== now.getFullYear()) return false;
  return period === "y" || Number(month) === now.getMonth() + 1;
}

export interface PeriodFigures {
  readonly sales: Sums;
  readonly invoices: number;
  readonly purchases: Sums;
  readonly received: Sums;
  readonly paidOut: Sums;
}

export function periodFigures(
  docs: readonly DocumentRecord[],
  period: Period,
  now: Date,
): PeriodFigures {
  const figures = {
    sales: new Map(),
    invoices: 0,
    purchases: new Map(),
    received: new Map(),
    paidOut: new Map(),
  } satisfies PeriodFigures;
  for (const doc of docs) {
    if (!inPeriod(doc.d, period, now)) continue;
    const total = finite(doc.total);
    const paid = finite(doc.paid);
    if (doc.kind === "inv") {
      add(figures.sales, doc.cur, total);
      figures.invoices += 1;
      if (paid > 0) add(figures.received, doc.cur, paid);
    } else if (doc.kind === "pinv") {
      add(figures.purchases, doc.cur, total);
      if (paid > 0) add(figures.paidOut, doc.cur, paid);
    } else if (doc.kind === "rcpt") add(figures.received, doc.cur, total);
    else if (doc.kind === "pay") add(figures.paidOut, doc.cur, total);
  }
  return figures;
}

export interface DayBar {
  readonly day: string;
  readonly total: number;
}

export interface WeekBars {
  readonly cur: string;
  readonly bars: readonly DayBar[];
}

/** Sales of the last seven days, today last, in the currency that sold the most over them. */
export function lastSevenDays(docs: readonly DocumentRecord[], now: Date, base: string): WeekBars {
  const today = dayOf(now);
  const perCur = new Map<string, number[]>();
  for (const doc of docs) {
    if (doc.kind !== "inv") continue;
    const day = documentDay(doc.d);
    if (day === null || day > today || day < today - 6) continue;
    const days = perCur.get(doc.cur) ?? Array<number>(7).fill(0);
    const slot = 6 - (today - day);
    days[slot] = round2((days[slot] ?? 0) + finite(doc.total));
    perCur.set(doc.cur, days);
  }
  let cur = base;
  let best = -Infinity;
  for (const [code, days] of perCur) {
    const sum = days.reduce((a, b) => a + b, 0);
    if (sum > best) [cur, best] = [code, sum];
  }
  const days = perCur.get(cur) ?? Array<number>(7).fill(0);
  return {
    cur,
    bars: days.map((total, i) => ({ day: dayText(today - 6 + i), total })),
  };
}

export interface TopItem {
  readonly name: string;
  readonly value: number;
  /** Share of the best seller, 0 to 100. */
  readonly share: number;
}

export interface TopItems {
  readonly items: readonly TopItem[];
  /** Some sales were left out because their currency has no rate. */
  readonly missing: boolean;
}

/**
 * The five best-selling item names of the period by value in the base currency. Each line is
 * converted with the latest rate, so pounds and dollars are never added as they stand; a line
 * whose currency cannot be converted is left out and reported.
 */
export function topItems(
  docs: readonly DocumentRecord[],
  period: Period,
  now: Date,
  rate: RateRecord | null,
  base: string,
): TopItems {
  const sums = new Map<string, number>();
  let missing = false;
  for (const doc of docs) {
    if (doc.kind !== "inv" || !inPeriod(doc.d, period, now) || !Array.isArray(doc.lines)) continue;
    for (const line of doc.lines) {
      const value = finite(line.q) * finite(line.p);
      if (value === 0 || typeof line.n !== "string") continue;
      const inBase = doc.cur === base ? value : toBase(value, doc.cur, rate, base);
      if (inBase === null) {
        missing = true;
        continue;
      }
      const name = line.n.trim();
      sums.set(name, (sums.get(name) ?? 0) + inBase);
    }
  }
  const ranked = [...sums]
    .map(([name, value]) => ({ name, value: round2(value) }))
    .filter((item) => item.value > 0)
    .sort((a, b) => b.value - a.value || a.name.localeCompare(b.name, "ar"))
    .slice(0, 5);
  const top = ranked[0]?.value ?? 0;
  return {
    items: ranked.map((item) => ({ ...item, share: top > 0 ? (item.value / top) * 100 : 0 })),
    missing,
  };
}

export const NO_SALES_TEXT = "مفيش مبيعات في الفترة دي.";
export const NO_DOCUMENTS_TEXT = "لسه ما فيش فواتير أو سندات. ابدأ بأي زر فوق.";
export const TOP_MISSING_TEXT = "فيه مبيعات بعملة من غير سعر صرف مش محسوبة هنا.";

export interface RecentDocument {
  readonly doc: DocumentRecord;
  readonly label: string;
  readonly line: string;
}

/** The last five documents, newest first (the store keeps them in issue order). */
export function recentDocuments(docs: readonly DocumentRecord[]): RecentDocument[] {
  return docs
    .slice(-5)
    .reverse()
    .map((doc) => ({ doc, label: KINDS[doc.kind].searchLabel, line: `${doc.no} · ${doc.d}` }));
}

export interface ChequeAlert {
  readonly count: number;
  readonly first: readonly Cheque[];
}

/** Pending cheques due within seven days or already overdue, soonest first. */
export function chequeAlert(cheques: readonly Cheque[], now: Date): ChequeAlert | null {
  const due = cheques
    .filter((cheque) => cheque.st === "p")
    .map((cheque) => ({ cheque, days: daysToDue(cheque, now) }))
    .filter((row): row is { cheque: Cheque; days: number } => row.days !== null && row.days <= 7)
    .sort((a, b) => a.days - b.days);
  if (due.length === 0) return null;
  return { count: due.length, first: due.slice(0, 3).map((row) => row.cheque) };
}

export function chequeAlertLine(cheque: Cheque, symbol: (cur: string) => string): string {
  const dir = cheque.dir === "in" ? "وارد" : "صادر";
  return `${dir} ${moneyText(cheque.amt)} ${symbol(cheque.cur)} ${cheque.due}`;
}
