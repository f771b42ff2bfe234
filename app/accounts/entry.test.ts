import { describe, expect, it } from "vitest";
import { hasBrokenNumber } from "../core/health/checks";
import { makeEntry } from "./entry";
import { editedEntry, entryFromForm } from "./parties";

describe("ledger entries carry all five numbers", () => {
  it.each([
    ["missing", {}],
    ["text", { db: "12", p: "3" }],
    ["not finite", { db: Number.NaN, cr: Infinity, qi: -Infinity }],
    ["null", { qo: null, p: null }],
  ])("%s numbers become 0", (_name, numbers) => {
    const entry = makeEntry({ id: "e-1", d: "1/3/2026", t: "x", ...numbers });
    expect([entry.db, entry.cr, entry.qi, entry.qo, entry.p]).toEqual([0, 0, 0, 0, 0]);
    expect(hasBrokenNumber(entry)).toBe(false);
  });

  it("keeps valid numbers and the other fields", () => {
    expect(
      makeEntry({ id: "e-1", d: "1/3", t: "y", db: 5, cr: 0, qi: 2, qo: 0, p: 2.5, br: "b" }),
    ).toEqual({
      id: "e-1",
      d: "1/3",
      t: "y",
      db: 5,
      cr: 0,
      qi: 2,
      qo: 0,
      p: 2.5,
      br: "b",
    });
  });

  it("the form and the edit write entries the numbers check accepts", () => {
    const form = entryFromForm(
      { type: "sale", date: "1/3", text: "بيع", qty: Number.NaN, price: 4, amount: 0 },
      1,
      "e-2",
    );
    expect(hasBrokenNumber(form)).toBe(false);
    const edited = editedEntry(form, {
      d: "2/3",
      t: "بيع",
      db: 1,
      cr: 0,
      qi: 0,
      qo: Number.NaN,
      p: 1,
    });
    expect(hasBrokenNumber(edited)).toBe(false);
  });
});

describe("an edit keeps the day an entry without a year meant", () => {
  const typed = makeEntry({
    id: "e-3",
    d: "28/12",
    t: "x",
    db: 5,
    ts: new Date(2025, 0, 2).getTime(),
  });
  const numbers = { db: 5, cr: 0, qi: 0, qo: 0, p: 0 };
  const later = new Date(2026, 1, 3).getTime();
  it.each([
    ["an unchanged date gets the year it had", "28/12", "28/12/2024"],
    ["a newly typed date is read at the edit", "27/12", "27/12"],
  ])("%s", (_name, d, stored) => {
    expect(editedEntry(typed, { d, t: "x", ...numbers }, later).d).toBe(stored);
  });
});
