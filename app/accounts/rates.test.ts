import { describe, expect, it } from "vitest";
import {
  MAX_RATE_RECORDS,
  appendRate,
  canSaveManualRate,
  convert,
  latestRate,
  manualRateRecord,
  onlineRateRecord,
  toBase,
  unitsPerDollar,
  type RateRecord,
} from "./rates";

const rec = (EGP: number, KWD: number, x?: Record<string, number>, d = ""): RateRecord =>
  x ? { d, EGP, KWD, x } : { d, EGP, KWD };

describe("conversions with EGP 50 and KWD 0.31", () => {
  const rate = rec(50, 0.31);

  it.each<[number, string, string, number]>([
    [100, "USD", "EGP", 5000],
    [31, "KWD", "EGP", 5000],
    [100, "USD", "KWD", 31],
    [31, "KWD", "USD", 100],
    [5000, "EGP", "USD", 100],
    [7, "EGP", "EGP", 7],
  ])("%s %s → %s %s", (amount, from, to, expected) => {
    expect(convert(amount, from, to, rate)).toBeCloseTo(expected, 9);
  });

  it.each<[number, string, string, number]>([
    [100, "USD", "EGP", 5000],
    [31, "KWD", "EGP", 5000],
    [31, "KWD", "USD", 100],
    [100, "USD", "KWD", 31],
  ])("to base: %s %s in %s = %s", (amount, code, base, expected) => {
    expect(toBase(amount, code, rate, base)).toBeCloseTo(expected, 9);
  });

  it.each([
    ["SAR", "EGP"],
    ["EGP", "SAR"],
  ])("an unpriced currency (%s → %s) converts to none", (from, to) => {
    expect(convert(10, from, to, rate)).toBeNull();
    expect(toBase(10, from, rate, to)).toBeNull();
  });

  it("converts without any record only between dollars", () => {
    expect(convert(5, "USD", "USD", null)).toBe(5);
    expect(toBase(5, "EGP", null, "USD")).toBeNull();
  });
});

describe("latest rate", () => {
  it("is the newest record that prices anything", () => {
    const onlyKwd = rec(0, 0.3);
    const records = [rec(50, 0.31), onlyKwd, rec(0, 0), rec(0, 0, { SAR: 0 })];
    const latest = latestRate(records);
    expect(latest).toBe(onlyKwd);
    expect(convert(100, "USD", "EGP", latest)).toBeNull();
    expect(convert(31, "KWD", "EGP", latest)).toBeNull();
    expect(toBase(100, "USD", latest, "EGP")).toBeNull();
    expect(convert(100, "USD", "KWD", latest)).toBeCloseTo(30, 9);
  });

  it.each<[RateRecord[], RateRecord | null]>([
    [[], null],
    [[rec(0, 0)], null],
    [[rec(0, 0, { SAR: 3.75 })], rec(0, 0, { SAR: 3.75 })],
  ])("of %j", (records, expected) => {
    expect(latestRate(records)).toEqual(expected);
  });

  it.each([
    ["USD", 1],
    ["EGP", 50],
    ["KWD", 0.31],
    ["SAR", 3.75],
    ["AED", 0],
  ])("units per dollar of %s", (code, units) => {
    expect(unitsPerDollar(code, rec(50, 0.31, { SAR: 3.75 }))).toBe(units);
  });
});

describe("rate records", () => {
  it("keep at most 400, dropping the oldest", () => {
    let records: RateRecord[] = [];
    for (let i = 1; i <= MAX_RATE_RECORDS + 3; i++) records = appendRate(records, rec(i, 0));
    expect(records).toHaveLength(400);
    expect(records[0]?.EGP).toBe(4);
    expect(records.at(-1)?.EGP).toBe(403);
  });

  it("build a manual record from typed values and the latest record", () => {
    const latest = rec(50, 0.31, { SAR: 3.75, AED: 3.67 });
    const form = { d: " 5/3/2026 ", EGP: "٥١٫٢", KWD: "", x: { SAR: "3.8", AED: "0", QAR: "" } };
    expect(canSaveManualRate(form)).toBe(true);
    expect(manualRateRecord(form, latest)).toEqual({
      d: "5/3/2026",
      EGP: 51.2,
      KWD: 0.31,
      x: { SAR: 3.8, AED: 3.67 },
    });
    expect(manualRateRecord({ ...form, x: {} }, null)).toEqual({
      d: "5/3/2026",
      EGP: 51.2,
      KWD: 0,
    });
  });

  it("cannot save a manual form with only zeros", () => {
    expect(canSaveManualRate({ d: "5/3", EGP: "0", KWD: "abc", x: { SAR: "" } })).toBe(false);
  });

  it("build the confirmed online record with its rounding", () => {
    const time = Date.UTC(2026, 2, 5, 12) / 1000;
    const online = { rates: { EGP: 50.123456, KWD: 0.3071234, SAR: 3.7500049, GBP: 0.79 }, time };
    const latest = rec(49, 0.3, { SAR: 3.7, AED: 3.67 });
    expect(onlineRateRecord(online, latest, ["SAR", "AED"])).toEqual({
      d: "5/3/2026",
      EGP: 50.1235,
      KWD: 0.30712,
      x: { SAR: 3.75, AED: 3.67 },
    });
  });

  it("keeps the latest KWD and uses today when the reply lacks them", () => {
    const online = { rates: { EGP: 48 }, time: 0 };
    expect(onlineRateRecord(online, rec(47, 0.305), [], new Date(2026, 6, 9, 12))).toEqual({
      d: "9/7/2026",
      EGP: 48,
      KWD: 0.305,
    });
    expect(onlineRateRecord(online, null, [], new Date(2026, 6, 9, 12)).KWD).toBe(0);
  });
});
