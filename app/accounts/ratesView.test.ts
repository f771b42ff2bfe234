import { describe, expect, it } from "vitest";
import type { RateRecord } from "./rates";
import {
  HISTORY_SHOWN,
  NO_DATE_TEXT,
  historyLines,
  onlineFigures,
  rateFigure,
  readRateRecords,
  referenceNote,
  sourceName,
  sourceTimeText,
} from "./ratesView";

const symbols: Record<string, string> = { SAR: "ر.س", AED: "د.إ" };
const symbolOf = (code: string) => symbols[code] ?? code;

describe("history lines", () => {
  it.each<[string, RateRecord, string, string]>([
    ["both rates", { d: "5/11/2025", EGP: 50.5, KWD: 0.31 }, "5/11/2025", "50.5 ج، 0.31 د.ك"],
    ["no date, no dinar", { d: "  ", EGP: 48, KWD: 0 }, NO_DATE_TEXT, "48 ج، - د.ك"],
    [
      "other currencies in stored order, unknown code as itself",
      { d: "1/1", EGP: 0, KWD: 0.3, x: { SAR: 3.75, XYZ: 2, AED: 0 } },
      "1/1",
      "- ج، 0.3 د.ك ، 3.75 ر.س ، 2 XYZ ، - د.إ",
    ],
  ])("%s", (_case, record, date, figures) => {
    expect(historyLines([record], symbolOf)).toEqual([{ at: 0, date, figures }]);
  });

  it("lists the newest first and stops at 30", () => {
    const records = Array.from({ length: 45 }, (_, i) => ({
      d: `${i + 1}/1`,
      EGP: 40 + i,
      KWD: 0,
    }));
    const lines = historyLines(records, symbolOf);
    expect(lines).toHaveLength(HISTORY_SHOWN);
    expect(lines[0]).toMatchObject({ at: 44, date: "45/1" });
    expect(lines.at(-1)).toMatchObject({ at: 15, date: "16/1" });
  });

  it("keeps the fixed pound and dinar labels whatever their symbols are now", () => {
    const renamed = (code: string) => (code === "EGP" ? "جم" : code === "KWD" ? "KD" : code);
    expect(historyLines([{ d: "", EGP: 50, KWD: 0.31 }], renamed)[0]?.figures).toBe(
      "50 ج، 0.31 د.ك",
    );
  });
});

describe("stored set and figures", () => {
  it("keeps only records from whatever was stored", () => {
    const good = { d: "", EGP: 50, KWD: 0 };
    expect(readRateRecords([good, null, 3, "x", [1], good])).toEqual([good, good]);
    expect(readRateRecords({ d: "" })).toEqual([]);
  });

  it.each<[unknown, string]>([
    [50.25, "50.25"],
    [0, "-"],
    [-3, "-"],
    [Number.NaN, "-"],
    ["50", "-"],
    [undefined, "-"],
  ])("rate %j shows as %s", (value, shown) => {
    expect(rateFigure(value)).toBe(shown);
  });

  it.each<[Record<string, number>, string, string]>([
    [{ EGP: 50.456, KWD: 0.30712 }, "50.46", "0.3071"],
    [{ EGP: 49 }, "49.00", "-"],
  ])("online figures of %j", (rates, egp, kwd) => {
    expect(onlineFigures({ rates, time: 0 })).toEqual({ egp, kwd });
  });
});

describe("source note", () => {
  it("gives the source's local update time", () => {
    const seconds = new Date(2025, 10, 5, 3, 7).getTime() / 1000;
    expect(sourceTimeText(seconds)).toBe("5/11/2025 03:07");
    expect(referenceNote(seconds)).toBe(
      "سعر مرجعي يومي، مش سعر بنك أو سوق. آخر تحديث عند المصدر: 5/11/2025 03:07.",
    );
  });

  it("shows a dash when the reply gave no time", () => {
    expect(sourceTimeText(0)).toBe("-");
  });

  it.each([
    ["https://rates.example.com", "rates.example.com"],
    ["http://127.0.0.1:4100/ok", "127.0.0.1:4100"],
    ["not an address", "not an address"],
  ])("names the source %s as %s", (base, name) => {
    expect(sourceName(base)).toBe(name);
  });
});
