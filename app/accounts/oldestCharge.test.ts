import { describe, expect, it } from "vitest";
import { dayText, dayOf } from "./dates";
import {
  REPORT_LIMITS,
  RECEIVABLE_LIMITS,
  allocateOldestFirst,
  customerAgeing,
  openAndOverdue,
  partyAgeing,
} from "./oldestCharge";
import type { Entry } from "./records";

const NOW = new Date(2026, 5, 20, 15, 30); // 20/6/2026, afternoon
const daysAgo = (n: number): string => dayText(dayOf(NOW) - n);

let seq = 0;
function entry(d: string, db: number, cr: number): Entry {
  seq += 1;
  return { id: "e-" + seq, d, t: "", db, cr, qi: 0, qo: 0, p: 0 };
}
const debit = (d: string, amount: number) => entry(d, amount, 0);
const credit = (d: string, amount: number) => entry(d, 0, amount);

describe("customer ageing", () => {
  it.each([
    {
      name: "payments settle the oldest debit first",
      entries: [debit(daysAgo(40), 100), debit(daysAgo(10), 50), credit(daysAgo(5), 120)],
      expected: { b0: 30, b1: 0, b2: 0, und: 0, tot: 30 },
    },
    {
      name: "bucket edges: 30 days is recent, 31 and 60 the middle, 61 old",
      entries: [
        debit(daysAgo(30), 1),
        debit(daysAgo(31), 2),
        debit(daysAgo(60), 4),
        debit(daysAgo(61), 8),
      ],
      expected: { b0: 1, b1: 6, b2: 8, und: 0, tot: 15 },
    },
    {
      name: "undated charges come after dated ones, so a payment settles the dated one",
      entries: [debit("", 100), debit(daysAgo(45), 100), credit("", 100)],
      expected: { b0: 0, b1: 0, b2: 0, und: 100, tot: 100 },
    },
    {
      name: "a future-dated charge counts as today's",
      entries: [debit(dayText(dayOf(NOW) + 3), 70)],
      expected: { b0: 70, b1: 0, b2: 0, und: 0, tot: 70 },
    },
    {
      name: "dates from another year age by calendar days",
      entries: [debit("20/12/2025", 10.1), debit("21/4/2026", 0.2), credit("", 0.1)],
      expected: { b0: 0, b1: 0.2, b2: 10, und: 0, tot: 10.2 },
    },
    {
      name: "ties on one date keep entry order",
      entries: [debit(daysAgo(70), 40), debit(daysAgo(70), 60), credit("", 50)],
      expected: { b0: 0, b1: 0, b2: 50, und: 0, tot: 50 },
    },
  ])("$name", ({ entries, expected }) => {
    expect(customerAgeing(entries, NOW)).toEqual(expected);
  });

  it.each([
    ["credits cover every debit", [debit(daysAgo(5), 100), credit("", 130)]],
    ["a settled account", [debit(daysAgo(5), 100), credit("", 100)]],
    ["a rounding trace", [debit(daysAgo(5), 100.004), credit("", 100)]],
    ["no entries", []],
  ])("has no ageing for %s", (_name, entries) => {
    expect(customerAgeing(entries, NOW)).toBeNull();
  });
});

describe("oldest-first allocation", () => {
  it("pays a supplier's credits with the debits and keeps what is left as an advance", () => {
    const entries = [credit(daysAgo(20), 300), debit("", 500), credit(daysAgo(90), 100)];
    expect(
      allocateOldestFirst(entries, { side: "supplier", order: "undated-last", now: NOW }),
    ).toEqual({ open: [], advance: 100 });
    const owing = [credit(daysAgo(20), 300), debit("", 150), credit(daysAgo(90), 100)];
    const { open, advance } = allocateOldestFirst(owing, {
      side: "supplier",
      order: "undated-last",
      now: NOW,
    });
    expect(advance).toBe(0);
    expect(open.map((c) => [c.index, c.unpaid, c.age])).toEqual([[0, 250, 20]]);
  });

  it.each([
    ["undated-last", [[0, 100, null]]],
    ["dated-pairs", [[1, 100, 5]]],
  ] as const)("orders an undated charge by %s", (order, expected) => {
    // The undated charge stands before the dated one in the ledger.
    const entries = [debit("", 100), debit(daysAgo(5), 100), credit("", 100)];
    const { open } = allocateOldestFirst(entries, { side: "customer", order, now: NOW });
    expect(open.map((c) => [c.index, c.unpaid, c.age])).toEqual(expected);
  });
});

describe("the cross-party ageing views", () => {
  // The base case: 100 forty days ago, 50 ten days ago, 120 paid.
  const base = () => [debit(daysAgo(40), 100), debit(daysAgo(10), 50), credit(daysAgo(2), 120)];

  it.each([
    {
      name: "the payment settles the older charge; 30 stays, ten days old",
      entries: base(),
      receivables: { b: [0, 30, 0, 0], tot: 30, oldest: 10, adv: 0 },
      report: { b: [30, 0, 0, 0], tot: 30, oldest: 10, adv: 0 },
    },
    {
      name: "an extra payment of 100 leaves an advance of 70 and nothing open",
      entries: [...base(), credit("", 100)],
      receivables: { b: [0, 0, 0, 0], tot: 0, oldest: null, adv: 70 },
      report: { b: [0, 0, 0, 0], tot: 0, oldest: null, adv: 70 },
    },
    {
      name: "an undated charge appended last is the oldest",
      entries: [...base(), debit("", 40)],
      receivables: { b: [0, 30, 0, 40], tot: 70, oldest: 999, adv: 0 },
      report: { b: [30, 0, 0, 40], tot: 70, oldest: 999, adv: 0 },
    },
    {
      name: "bucket edges: today, 1, 30, 31, 60, 61, 90, 91 days and the future",
      entries: [0, 1, 30, 31, 60, 61, 90, 91, -3].map((n, i) => debit(daysAgo(n), 2 ** i)),
      receivables: { b: [257, 6, 24, 224], tot: 511, oldest: 91, adv: 0 },
      report: { b: [263, 24, 96, 128], tot: 511, oldest: 91, adv: 0 },
    },
  ])("$name", ({ entries, receivables, report }) => {
    expect(partyAgeing(entries, "customer", RECEIVABLE_LIMITS, NOW)).toEqual(receivables);
    expect(partyAgeing(entries, "customer", REPORT_LIMITS, NOW)).toEqual(report);
  });

  it("ages a supplier's credits against its debits", () => {
    const entries = [credit(daysAgo(70), 500), debit(daysAgo(5), 200), credit(daysAgo(3), 80)];
    expect(partyAgeing(entries, "supplier", REPORT_LIMITS, NOW)).toEqual({
      b: [80, 0, 300, 0],
      tot: 380,
      oldest: 70,
      adv: 0,
    });
  });

  it.each([
    {
      name: "the base case: nothing older than 30 days",
      extra: [],
      expected: { open: 30, over: 0 },
    },
    {
      name: "an undated charge is overdue in full",
      extra: [debit("", 40)],
      expected: { open: 70, over: 40 },
    },
    {
      name: "the unpaid rest of a charge past the threshold is overdue",
      extra: [debit(daysAgo(31), 25)],
      expected: { open: 55, over: 5 },
    },
  ])("open and overdue: $name", ({ extra, expected }) => {
    expect(openAndOverdue([...base(), ...extra], "customer", 30, NOW)).toEqual(expected);
  });

  it("counts ages in calendar days across a clock change", () => {
    // 1/4 to 10/5 spans the spring clock change in many zones; it is 39 days on the calendar.
    const today = new Date(2026, 4, 10, 0, 30);
    const { oldest } = partyAgeing([debit("1/4/2026", 10)], "customer", REPORT_LIMITS, today);
    expect(oldest).toBe(39);
  });

  it("tiny charges that round away on the ledger are not open anywhere", () => {
    const entries = [debit(daysAgo(5), 0.004), debit(daysAgo(5), 0.004), debit(daysAgo(5), 0.004)];
    expect(partyAgeing(entries, "customer", REPORT_LIMITS, NOW).tot).toBe(0);
    expect(openAndOverdue(entries, "customer", 30, NOW)).toEqual({ open: 0, over: 0 });
    expect(customerAgeing(entries, NOW)).toBeNull();
  });
});
