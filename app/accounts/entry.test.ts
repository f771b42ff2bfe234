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
