// How reliably customers pay: each credit pays the oldest open invoice first, and every
// invoice it closes tells how many days the customer took. The verdict compares that with
// the customer's agreed payment term; without an agreed term there is no late or on-time.
import { dayOf, readLedgerDate } from "./dates";
import type { Entry, Party } from "./records";
import { round2 } from "./values";

/** The collection terms kept in the settings record under `ct`. */
export interface CollectionTerms {
  /** Default payment term in days. */
  readonly def?: number;
  /** True once the user set the default term on purpose. */
  readonly dok?: boolean;
  /** Party id → its own payment term in days. */
  readonly per?: Readonly<Record<string, number>>;
  /** Party id → a collection date typed by hand. */
  readonly ov?: Readonly<Record<string, string>>;
}

function termDays(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

export function readTerms(value: unknown): CollectionTerms {
  return value && typeof value === "object" ? (value as CollectionTerms) : {};
}

/** The default term counts as agreed when it was set on purpose or differs from 30 days. */
export function defaultTermAgreed(terms: CollectionTerms): boolean {
  const def = termDays(terms.def);
  return terms.dok === true || (def > 0 && def !== 30);
}

export function ownTerm(terms: CollectionTerms, partyId: string): number {
  return termDays(terms.per?.[partyId]);
}

/** Terms are in use when the default was agreed or any customer has a term of its own. */
export function termsInUse(terms: CollectionTerms): boolean {
  return defaultTermAgreed(terms) || Object.values(terms.per ?? {}).some((v) => termDays(v) > 0);
}

/** The term a customer is judged by; 0 when there is none. */
export function judgedTerm(terms: CollectionTerms, partyId: string): number {
  if (!termsInUse(terms)) return 0;
  const own = ownTerm(terms, partyId);
  if (own > 0) return own;
  return defaultTermAgreed(terms) ? termDays(terms.def) : 0;
}

export type Verdict = "متأخر" | "متوسط" | "محتاج مدة تحصيل" | "بيانات قليلة" | "منتظم";

/** The order rows are listed in: the customers that need attention first. */
export const VERDICT_ORDER: readonly Verdict[] = [
  "متأخر",
  "متوسط",
  "محتاج مدة تحصيل",
  "بيانات قليلة",
  "منتظم",
];

export interface PaymentRecord {
  /** Days each closed invoice took to be paid. */
  readonly days: readonly number[];
  /** Age in days of each invoice still open. */
  readonly openAges: readonly number[];
}

/** A remainder this small closes the invoice. */
const CLOSED = 0.004;

/** Replays the dated entries in date order (ties by position): credits pay the oldest invoice. */
export function paymentRecord(entries: readonly Entry[], now: Date = new Date()): PaymentRecord {
  const dated = entries
    .map((entry, index) => ({ entry, index, day: readLedgerDate(entry, now) }))
    .filter((row): row is { entry: Entry; index: number; day: number } => row.day !== null)
    .sort((a, b) => a.day - b.day || a.index - b.index);
  const queue: { day: number; left: number }[] = [];
  const days: number[] = [];
  for (const { entry, day } of dated) {
    if ((entry.db || 0) > 0) queue.push({ day, left: entry.db });
    let pay = entry.cr || 0;
    while (pay > 0 && queue.length > 0) {
      const head = queue[0]!;
      const used = Math.min(pay, head.left);
      head.left = round2(head.left - used);
      pay = round2(pay - used);
      if (head.left <= CLOSED) {
        queue.shift();
        days.push(Math.max(0, day - head.day));
      }
    }
  }
  const today = dayOf(now);
  return { days, openAges: queue.map((invoice) => today - invoice.day) };
}

export interface ReliabilityRow {
  readonly party: Party;
  readonly closed: number;
  /** Rounded mean days to pay; null with no closed invoice. */
  readonly avg: number | null;
  /** The judged term K; 0 when there is none. */
  readonly term: number;
  readonly onTime: number;
  readonly open: number;
  readonly lateOpen: number;
  readonly verdict: Verdict;
}

export function verdictOf(closed: number, term: number, onTime: number, lateOpen: number): Verdict {
  if (closed < 3) return "بيانات قليلة";
  if (term <= 0) return "محتاج مدة تحصيل";
  const share = onTime / closed;
  if (share >= 0.8 && lateOpen === 0) return "منتظم";
  if (share < 0.5 || lateOpen > 1) return "متأخر";
  return "متوسط";
}

/** One row per customer with closed or open invoices, in verdict order, then most late open. */
export function reliabilityRows(
  customers: readonly Party[],
  terms: CollectionTerms,
  now: Date = new Date(),
): ReliabilityRow[] {
  const rows: ReliabilityRow[] = [];
  for (const party of customers) {
    const { days, openAges } = paymentRecord(party.e, now);
    if (days.length === 0 && openAges.length === 0) continue;
    const term = judgedTerm(terms, party.id);
    const onTime = days.filter((d) => d <= term).length;
    const lateOpen = term > 0 ? openAges.filter((age) => age > term).length : 0;
    rows.push({
      party,
      closed: days.length,
      avg: days.length ? Math.round(days.reduce((a, b) => a + b, 0) / days.length) : null,
      term,
      onTime,
      open: openAges.length,
      lateOpen,
      verdict: verdictOf(days.length, term, onTime, lateOpen),
    });
  }
  return rows.sort(
    (a, b) =>
      VERDICT_ORDER.indexOf(a.verdict) - VERDICT_ORDER.indexOf(b.verdict) ||
      b.lateOpen - a.lateOpen,
  );
}
