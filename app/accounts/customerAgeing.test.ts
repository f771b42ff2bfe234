import { describe, expect, it } from "vitest";
import { dayOf, dayText } from "./dates";
import { ageingSummary, latenessBadge } from "./partyViews";
import type { Entry, Party } from "./records";

const NOW = new Date(2026, 4, 10, 11, 0);
const ago = (n: number): string => dayText(dayOf(NOW) - n);
let seq = 0;
const entry = (d: string, db: number, cr = 0): Entry => {
  seq += 1;
  return { id: "e-" + seq, d, t: "", db, cr, qi: 0, qo: 0, p: 0 };
};
const party = (cur: string, e: Entry[], k?: "s"): Party => ({
  id: "p-" + ++seq,
  name: "x",
  cur,
  e,
  ...(k ? { k } : {}),
});

describe("the lateness badge of a customer row", () => {
  it.each([
    ["nothing past 30 days", [entry(ago(10), 50)], ""],
    ["a part between 31 and 60 days", [entry(ago(45), 50)], "متأخر من 31 يوم"],
    ["a part over 60 days wins", [entry(ago(45), 50), entry(ago(61), 5)], "متأخر أكتر من 60 يوم"],
    ["the old charge was paid", [entry(ago(90), 50), entry(ago(5), 20), entry("", 0, 50)], ""],
    ["only undated charges", [entry("", 50)], ""],
  ])("%s", (_name, entries, badge) => {
    expect(latenessBadge(party("EGP", entries), NOW)).toBe(badge);
  });

  it("gives suppliers none", () => {
    expect(latenessBadge(party("EGP", [entry(ago(90), 50)], "s"), NOW)).toBe("");
  });
});

describe("the customer list's ageing summary", () => {
  it("sums customers that owe, per currency", () => {
    const customers = [
      party("EGP", [entry(ago(10), 100), entry(ago(40), 20)]),
      party("EGP", [entry(ago(70), 30), entry("", 5)]),
      party("EGP", [entry(ago(70), 30), entry("", 0, 40)]), // paid ahead: left out
      party("USD", [entry(ago(1), 7)]),
    ];
    expect(ageingSummary(customers, NOW)).toEqual([
      { cur: "EGP", count: 2, b0: 100, b1: 20, b2: 30, und: 5, tot: 155 },
      { cur: "USD", count: 1, b0: 7, b1: 0, b2: 0, und: 0, tot: 7 },
    ]);
  });
});
