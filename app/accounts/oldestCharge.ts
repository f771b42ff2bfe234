// Payments settle the oldest charges first. Every ageing view (statement, customer lists,
// receivables, reports, open and overdue) is this one allocation with different columns:
// the party's payments are pooled and consumed by its charges from the oldest to the newest,
// and what stays unpaid of each charge is aged by that charge's date.
import { dayOf, readLedgerDate } from "./dates";
import { isSupplier, type Entry, type Party } from "./records";
import { round2 } from "./values";

/** Customers pay with credits against debit charges; towards suppliers it is the reverse. */
export type ChargeSide = "customer" | "supplier";

/**
 * How charges are ordered:
 * - "undated-last": dated charges by date, undated ones after them, ties by position;
 * - "dated-pairs": two charges compare by date when both are dated, otherwise by position.
 */
export type ChargeOrder = "undated-last" | "dated-pairs";

export interface Charge {
  /** Position of the entry in the list given. */
  readonly index: number;
  /** Day number of the entry's date, null when it cannot be read. */
  readonly day: number | null;
  readonly amount: number;
}

export interface OpenCharge extends Charge {
  /** What the pool left unpaid of this charge (> 0). */
  readonly unpaid: number;
  /** Whole calendar days from the charge's date to today; null when undated. */
  readonly age: number | null;
}

export interface Allocation {
  /** Charges with an unpaid part, in allocation order. */
  readonly open: readonly OpenCharge[];
  /** Pool left after every charge was paid: an advance payment. */
  readonly advance: number;
}

export interface AllocationOptions {
  readonly side: ChargeSide;
  readonly order: ChargeOrder;
  readonly now?: Date;
}

/** Charges of the side, each with its readable date, in entry order. */
export function chargesOf(entries: readonly Entry[], side: ChargeSide, now: Date): Charge[] {
  const charges: Charge[] = [];
  entries.forEach((entry, index) => {
    const amount = (side === "customer" ? entry.db : entry.cr) || 0;
    if (amount > 0) charges.push({ index, day: readLedgerDate(entry, now), amount });
  });
  return charges;
}

/** Σ of the side's payments, round2 at every step. */
export function paymentPool(entries: readonly Entry[], side: ChargeSide): number {
  let pool = 0;
  for (const entry of entries)
    pool = round2(pool + ((side === "customer" ? entry.cr : entry.db) || 0));
  return pool;
}

function compareUndatedLast(a: Charge, b: Charge): number {
  if (a.day !== null && b.day !== null && a.day !== b.day) return a.day - b.day;
  if (a.day === null && b.day !== null) return 1;
  if (a.day !== null && b.day === null) return -1;
  return a.index - b.index;
}

function compareDatedPairs(a: Charge, b: Charge): number {
  if (a.day !== null && b.day !== null && a.day !== b.day) return a.day - b.day;
  return a.index - b.index;
}

export function orderCharges(charges: readonly Charge[], order: ChargeOrder): Charge[] {
  return [...charges].sort(order === "undated-last" ? compareUndatedLast : compareDatedPairs);
}

/** Age in calendar days of a day number as of today's date (negative for a future date). */
export function ageOf(day: number, now: Date): number {
  return dayOf(now) - day;
}

/** Pools the payments and lets them settle the charges from the oldest on. */
export function allocateOldestFirst(
  entries: readonly Entry[],
  options: AllocationOptions,
): Allocation {
  const now = options.now ?? new Date();
  let pool = paymentPool(entries, options.side);
  const open: OpenCharge[] = [];
  for (const charge of orderCharges(chargesOf(entries, options.side, now), options.order)) {
    const paid = Math.max(0, Math.min(pool, charge.amount));
    pool = round2(pool - paid);
    const unpaid = round2(charge.amount - paid);
    if (unpaid > 0) {
      open.push({ ...charge, unpaid, age: charge.day === null ? null : ageOf(charge.day, now) });
    }
  }
  return { open, advance: Math.max(0, pool) };
}

// ---- The statement's (and the customer list's) ageing ----

/** Open amount by age: 0–30 days, 31–60, over 60, undated; each round2. */
export interface AgeingResult {
  readonly b0: number;
  readonly b1: number;
  readonly b2: number;
  readonly und: number;
  readonly tot: number;
}

export const AGEING_LABELS = {
  b0: "0 إلى 30 يوم",
  b1: "31 إلى 60 يوم",
  b2: "أكتر من 60 يوم",
  und: "بدون تاريخ",
} as const;

/** A remainder this small is a rounding trace, not a debt. */
const NEGLIGIBLE = 0.004;

/**
 * Ageing of a customer's open amount; null unless the balance of these entries is above
 * 0.004. Undated charges come last and keep their own bucket; a future date counts as 0 days.
 */
export function customerAgeing(
  entries: readonly Entry[],
  now: Date = new Date(),
): AgeingResult | null {
  let balance = 0;
  for (const entry of entries) balance = round2(balance + (entry.db || 0) - (entry.cr || 0));
  if (!(balance > NEGLIGIBLE)) return null;
  let b0 = 0;
  let b1 = 0;
  let b2 = 0;
  let und = 0;
  for (const charge of allocateOldestFirst(entries, {
    side: "customer",
    order: "undated-last",
    now,
  }).open) {
    if (charge.unpaid <= NEGLIGIBLE) continue;
    if (charge.age === null) und = round2(und + charge.unpaid);
    else if (charge.age <= 30) b0 = round2(b0 + charge.unpaid);
    else if (charge.age <= 60) b1 = round2(b1 + charge.unpaid);
    else b2 = round2(b2 + charge.unpaid);
  }
  return { b0, b1, b2, und, tot: round2(round2(round2(b0 + b1) + b2) + und) };
}

// ---- Receivables and the debt ageing report ----

/** The age an undated charge gets where it has no bucket of its own: the oldest one. */
export const UNDATED_AGE = 999;

/** Age of an open charge for the cross-party views: undated is oldest, the future is today. */
function viewAge(charge: OpenCharge): number {
  return charge.age === null ? UNDATED_AGE : Math.max(0, charge.age);
}

/** The bucket limits (inclusive upper ages) of a view; the last bucket takes the rest. */
export const RECEIVABLE_LIMITS = [0, 30, 60] as const;
export const REPORT_LIMITS = [30, 60, 90] as const;

export interface PartyAgeing {
  /** Unpaid amounts per bucket, round2; one more bucket than limits. */
  readonly b: readonly number[];
  /** Open total, round2. */
  readonly tot: number;
  /** Age of the oldest open charge (999 for an undated one), null when nothing is open. */
  readonly oldest: number | null;
  /** Payments left after every charge was paid. */
  readonly adv: number;
}

/**
 * Ageing of one party for the receivables screen and the debt ageing report: charges by
 * date when both are dated, else by position; undated charges and ages over the last limit
 * fall in the last bucket.
 */
export function partyAgeing(
  entries: readonly Entry[],
  side: ChargeSide,
  limits: readonly number[],
  now: Date = new Date(),
): PartyAgeing {
  const { open, advance } = allocateOldestFirst(entries, { side, order: "dated-pairs", now });
  const b = Array<number>(limits.length + 1).fill(0);
  let tot = 0;
  let oldest: number | null = null;
  for (const charge of open) {
    const age = viewAge(charge);
    let at = limits.findIndex((limit) => age <= limit);
    if (at < 0) at = limits.length;
    b[at] = round2(b[at]! + charge.unpaid);
    tot = round2(tot + charge.unpaid);
    oldest = oldest === null ? age : Math.max(oldest, age);
  }
  return { b, tot, oldest, adv: advance };
}

// ---- Open and overdue ----

export interface OpenOverdue {
  /** Unpaid part of the charges. */
  readonly open: number;
  /** The part of it older than the threshold; an undated charge always counts. */
  readonly over: number;
}

const openOverdueCache = new WeakMap<readonly Entry[], Map<string, OpenOverdue>>();

/**
 * What is open of a party's charges and how much of it is older than `threshold` days. Cached
 * per entry list (a changed party has a new one), side, threshold and day.
 */
export function openAndOverdue(
  entries: readonly Entry[],
  side: ChargeSide,
  threshold: number,
  now: Date = new Date(),
): OpenOverdue {
  const key = `${side}|${threshold}|${dayOf(now)}`;
  let byKey = openOverdueCache.get(entries);
  const cached = byKey?.get(key);
  if (cached) return cached;
  let open = 0;
  let over = 0;
  for (const charge of allocateOldestFirst(entries, { side, order: "dated-pairs", now }).open) {
    open = round2(open + charge.unpaid);
    if (viewAge(charge) > threshold) over = round2(over + charge.unpaid);
  }
  const result = { open, over };
  if (!byKey) {
    byKey = new Map();
    openOverdueCache.set(entries, byKey);
  }
  byKey.set(key, result);
  return result;
}

const ageingCache = new WeakMap<Party, { day: number; ageing: AgeingResult | null }>();

/** The customer ageing of a party for the lists, kept per party object and day. */
export function ageingOf(party: Party, now: Date = new Date()): AgeingResult | null {
  const day = dayOf(now);
  const cached = ageingCache.get(party);
  if (cached && cached.day === day) return cached.ageing;
  const ageing = isSupplier(party) ? null : customerAgeing(party.e, now);
  ageingCache.set(party, { day, ageing });
  return ageing;
}
