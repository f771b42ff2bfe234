import { describe, expect, it } from "vitest";
import {
  DEFAULT_RATE_SERVICE,
  DEFAULT_SETTINGS,
  OVERDUE_RANGE_TEXT,
  VAT_RANGE_TEXT,
  companyLine,
  companyNote,
  effectiveBaseCurrency,
  normaliseSettings,
  overdueDays,
  rateServiceBase,
  withCompany,
  withOverdueDays,
  withVat,
} from "./settings";

describe("settings normaliser", () => {
  it.each([null, undefined, "text", 42, [], [1, 2]])("gives the defaults for %j", (stored) => {
    expect(normaliseSettings(stored)).toEqual(DEFAULT_SETTINGS);
  });

  it("resets base and marketing currency once for a record without m26", () => {
    const old = { bc: "USD", dc: "KWD", od: 45, co: { name: "الأمل" } };
    const first = normaliseSettings(old);
    expect(first).toMatchObject({ bc: "EGP", dc: "EGP", m26: true, od: 45 });
    expect(first.co).toEqual({ name: "الأمل", phone: "", addr: "", tax: "", note: "" });
    // Once reset, a later choice of base currency is kept.
    const chosen = normaliseSettings({ ...first, bc: "USD", dc: "USD" });
    expect(chosen).toMatchObject({ bc: "USD", dc: "USD", m26: true });
  });

  it.each([false, "true", 1])("treats m26 %j as not reset", (m26) => {
    expect(normaliseSettings({ bc: "USD", m26 }).bc).toBe("EGP");
  });

  it("keeps other modules' sections and replaces a broken cur", () => {
    const stored = { m26: true, bc: "KWD", wh: [{ id: "w1" }], cur: "bad", co: "bad" };
    const settings = normaliseSettings(stored);
    expect(settings.wh).toEqual([{ id: "w1" }]);
    expect(settings.cur).toEqual({});
    expect(settings.co).toEqual(DEFAULT_SETTINGS.co);
    expect(settings.bc).toBe("KWD");
  });
});

describe("effective base currency", () => {
  it.each([
    [{ bc: "USD", m26: true }, "USD"],
    [{ bc: "SAR", m26: true, cur: { SAR: { n: "ريال" } } }, "SAR"],
    [{ bc: "SAR", m26: true }, "EGP"],
    [{ bc: 5, m26: true }, "EGP"],
  ])("%j → %s", (stored, base) => {
    expect(effectiveBaseCurrency(normaliseSettings(stored))).toBe(base);
  });
});

describe("company line and note", () => {
  it.each([
    [{}, ""],
    [{ name: "الأمل للتجارة" }, "الأمل للتجارة"],
    [
      { name: "الأمل", phone: "0100", addr: "طنطا", tax: "123-456", note: " شكرا " },
      "الأمل — 0100 — طنطا — رقم ضريبي/سجل: 123-456",
    ],
    [{ phone: "  ", tax: "99" }, "رقم ضريبي/سجل: 99"],
  ])("%j → %j", (co, line) => {
    const settings = withCompany(DEFAULT_SETTINGS, co);
    expect(companyLine(settings)).toBe(line);
  });

  it("reads the note trimmed", () => {
    expect(companyNote(withCompany(DEFAULT_SETTINGS, { note: " البضاعة لا ترد " }))).toBe(
      "البضاعة لا ترد",
    );
  });
});

describe("general settings", () => {
  it.each([
    ["١٤", "", 14],
    ["0", "", 0],
    ["100", "", 100],
    ["101", VAT_RANGE_TEXT, 14],
    ["-1", VAT_RANGE_TEXT, 14],
  ])("VAT %j", (typed, err, vat) => {
    const result = withVat(DEFAULT_SETTINGS, typed);
    expect(result.err).toBe(err);
    expect(result.settings.vat).toBe(vat);
  });

  it.each([
    ["45.4", "", 45],
    ["365", "", 365],
    ["0.4", OVERDUE_RANGE_TEXT, 30],
    ["366", OVERDUE_RANGE_TEXT, 30],
  ])("overdue days %j", (typed, err, od) => {
    const result = withOverdueDays(DEFAULT_SETTINGS, typed);
    expect(result.err).toBe(err);
    expect(overdueDays(result.settings)).toBe(od);
  });
});

describe("rate service address", () => {
  it.each([
    [undefined, DEFAULT_RATE_SERVICE],
    ["", DEFAULT_RATE_SERVICE],
    ["https://rates.example.net/", "https://rates.example.net"],
    ["http://127.0.0.1:8080", "http://127.0.0.1:8080"],
    ["javascript:alert(1)", DEFAULT_RATE_SERVICE],
    ["not a url", DEFAULT_RATE_SERVICE],
  ])("%j → %s", (rurl, base) => {
    expect(rateServiceBase(normaliseSettings({ m26: true, rurl }))).toBe(base);
  });

  it("defaults to HTTPS", () => {
    expect(DEFAULT_RATE_SERVICE.startsWith("https://")).toBe(true);
  });
});
