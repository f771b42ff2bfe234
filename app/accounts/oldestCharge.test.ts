import { describe, expect, it } from "vitest";
import { dayText, dayOf } from "./dates";
import { allocateOldestFirst, customerAgeing } from "./oldestCharge";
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
