import { describe, expect, it } from "vitest";
import { dayOf, dayText } from "./dates";
import type { Entry, Party } from "./records";
import {
  judgedTerm,
  paymentRecord,
  reliabilityRows,
  verdictOf,
  type CollectionTerms,
} from "./reliability";

const NOW = new Date(2026, 4, 10, 9, 0); // 10/5/2026
const ago = (n: number): string => dayText(dayOf(NOW) - n);

let seq = 0;
function entry(d: string, db: number, cr: number): Entry {
  seq += 1;
  return { id: "e-" + seq, d, t: "", db, cr, qi: 0, qo: 0, p: 0 };
}
const invoice = (d: string, amount: number) => entry(d, amount, 0);
const payment = (d: string, amount: number) => entry(d, 0, amount);

describe("the payment record", () => {
  it("lets each payment close the oldest invoice and counts the days it took", () => {
    const entries = [
      payment(ago(50), 150), // listed first, dated after the two invoices it pays
      invoice(ago(60), 100),
      invoice(ago(55), 50),
      invoice(ago(40), 80),
      payment(ago(20), 79.996), // leaves 0.004: closed
      invoice(ago(10), 30),
      invoice("", 500), // undated: not part of the record
    ];
    expect(paymentRecord(entries, NOW)).toEqual({ days: [10, 5, 20], openAges: [10] });
  });

  it("keeps a partly paid invoice open with its age", () => {
    const entries = [invoice(ago(45), 100), payment(ago(5), 60)];
    expect(paymentRecord(entries, NOW)).toEqual({ days: [], openAges: [45] });
  });
});

describe("the verdict", () => {
  it.each([
    // closed, term, on time, late open
    [2, 30, 2, 0, "بيانات قليلة"], // two closed is too little, however prompt
    [2, 0, 0, 5, "بيانات قليلة"], // too little data comes before a missing term
    [5, 0, 5, 0, "محتاج مدة تحصيل"],
    [5, 30, 4, 0, "منتظم"], // 0.8 on time is regular
    [5, 30, 5, 1, "متوسط"], // one late open invoice spoils "regular"
    [4, 30, 2, 0, "متوسط"], // exactly half on time
    [4, 30, 1, 0, "متأخر"], // under half on time
    [5, 30, 5, 2, "متأخر"], // more than one late open invoice
  ] as const)("%i closed, term %i, %i on time, %i late open → %s", (c, k, on, late, verdict) => {
    expect(verdictOf(c, k, on, late)).toBe(verdict);
  });
});

describe("the judged term", () => {
  it.each<[string, CollectionTerms, number, number]>([
    ["no terms at all", {}, 0, 0],
    ["the untouched default of 30 is no agreement", { def: 30 }, 0, 0],
    ["a default set on purpose", { def: 30, dok: true }, 30, 30],
    ["a default other than 30 counts as agreed", { def: 15 }, 15, 15],
    ["the customer's own term, no agreed default", { def: 30, per: { a: 7 } }, 7, 0],
    ["the customer's own term before the default", { def: 20, per: { a: 7 } }, 7, 20],
  ])("%s", (_name, terms, forA, forB) => {
    expect([judgedTerm(terms, "a"), judgedTerm(terms, "b")]).toEqual([forA, forB]);
  });
});

describe("the reliability rows", () => {
  const party = (id: string, e: Entry[]): Party => ({ id, name: id, cur: "EGP", e });
  // Three invoices paid after 5, 10 and 40 days.
  const paidThrice = () => [
    invoice(ago(100), 10),
    payment(ago(95), 10),
    invoice(ago(80), 10),
    payment(ago(70), 10),
    invoice(ago(60), 10),
    payment(ago(20), 10),
  ];

  it("judges by the term, orders by verdict, and leaves out customers with no invoices", () => {
    const customers = [
      party("regular", [...paidThrice().slice(0, 4), invoice(ago(60), 10), payment(ago(58), 10)]),
      party("late", [...paidThrice(), invoice(ago(50), 10), invoice(ago(45), 10)]),
      party("middle", [...paidThrice(), invoice(ago(50), 10)]),
      party("new", [invoice(ago(3), 10)]),
      party("none", [payment(ago(3), 10)]),
    ];
    const rows = reliabilityRows(customers, { def: 15 }, NOW);
    expect(rows.map((r) => [r.party.id, r.verdict, r.avg, r.onTime, r.open, r.lateOpen])).toEqual([
      ["late", "متأخر", 18, 2, 2, 2],
      ["middle", "متوسط", 18, 2, 1, 1],
      ["new", "بيانات قليلة", null, 0, 1, 0],
      ["regular", "منتظم", 6, 3, 0, 0],
    ]);
  });

  it("without agreed terms there is no late open and no on-time judgement", () => {
    const rows = reliabilityRows([party("x", [...paidThrice(), invoice(ago(90), 5)])], {}, NOW);
    expect(rows.map((r) => [r.verdict, r.term, r.lateOpen])).toEqual([["محتاج مدة تحصيل", 0, 0]]);
  });
});
