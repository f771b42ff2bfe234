import { describe, expect, it } from "vitest";
import { doc } from "./fixtures";
import {
  NO_FILTER,
  type RegisterFilter,
  registerRows,
  registerTotals,
  remainingOf,
} from "./register";

const DOCS = [
  doc({ id: "a", kind: "inv", no: "ف-0001", d: "1/3/2026", total: 100, paid: 100 }),
  doc({ id: "b", kind: "inv", no: "ف-0002", d: "2/3/2026", total: 200, paid: 0 }),
  doc({ id: "c", kind: "inv", no: "ف-0003", d: "3/3/2026", total: 300, paid: 120 }),
  doc({ id: "d", kind: "pinv", no: "ش-0001", d: "4/3/2026", total: 250, paid: 250 }),
  doc({ id: "e", kind: "pinv", no: "ش-0002", d: "5/3/2026", total: 80, paid: 0, cur: "USD" }),
  doc({ id: "f", kind: "sret", no: "مب-0001", d: "6/3/2026", total: 40, paid: 40 }),
  doc({ id: "g", kind: "qt", no: "ع-0001", d: "7/3/2026", total: 999, paid: 0 }),
  doc({ id: "h", kind: "rcpt", no: "س-0001", d: "8/3/2026", total: 60, paid: 0, lines: [] }),
  doc({ id: "i", kind: "inv", no: "ف-0004", d: "بعدين", total: 10, paid: 0 }),
];

const ids = (filter: Partial<RegisterFilter>) =>
  registerRows(DOCS, { ...NO_FILTER, ...filter }, new Date(2026, 5, 1)).map((d) => d.id);

describe("the register", () => {
  it.each([
    ["all, newest first", {}, ["i", "h", "g", "f", "e", "d", "c", "b", "a"]],
    ["sales paid in cash", { type: "sc" }, ["a"]],
    ["sales on credit", { type: "sk" }, ["i", "b"]],
    ["purchases paid in cash", { type: "pc" }, ["d"]],
    ["purchases on credit", { type: "pk" }, ["e"]],
    ["part paid", { type: "part" }, ["c"]],
    ["vouchers are receipts and payments only", { type: "vch" }, ["h"]],
    ["returns", { type: "ret" }, ["f"]],
    ["quotations", { type: "qt" }, ["g"]],
    ["one currency", { cur: "USD" }, ["e"]],
    [
      "a date range; an unreadable date is left out",
      { from: "2026-03-02", to: "2026-03-04" },
      ["d", "c", "b"],
    ],
    ["only a start date", { from: "2026-03-08" }, ["h"]],
  ] as const)("%s", (_, filter, expected) => {
    expect(ids(filter as Partial<RegisterFilter>)).toEqual(expected);
  });

  it("totals invoices per currency and kind, leaving returns, quotations and vouchers out", () => {
    expect(registerTotals(DOCS)).toEqual([
      { key: "EGP|inv", cur: "EGP", heading: "مبيعات", total: 610, paid: 220, rest: 390 },
      { key: "EGP|pinv", cur: "EGP", heading: "مشتريات", total: 250, paid: 250, rest: 0 },
      { key: "USD|pinv", cur: "USD", heading: "مشتريات", total: 80, paid: 0, rest: 80 },
    ]);
  });

  it("sums piastres without drift", () => {
    const many = Array.from({ length: 10 }, (_, i) => doc({ id: "x" + i, total: 0.1, paid: 0.1 }));
    expect(registerTotals(many)[0]).toMatchObject({ total: 1, paid: 1, rest: 0 });
  });

  it("shows no remaining amount for a voucher or a return", () => {
    expect(remainingOf(DOCS[2]!)).toBe(180);
    expect(remainingOf(DOCS[5]!)).toBeNull();
    expect(remainingOf(DOCS[7]!)).toBeNull();
  });
});
