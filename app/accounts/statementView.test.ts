import { describe, expect, it } from "vitest";
import type { Entry, Party } from "./records";
import { buildStatement } from "./statement";
import {
  contactLines,
  finalFigure,
  flippedMode,
  isQuickPeriodOn,
  movementLine,
  pageLabel,
  pageRows,
  quickPeriods,
  rowsOfKind,
  safetyLabel,
  settingsBranches,
  statementFigures,
  toggledValuation,
  withGoodsMode,
} from "./statementView";

function entry(id: number, fields: Partial<Entry>): Entry {
  return { id: "e-" + id, d: "", t: "حركة " + id, db: 0, cr: 0, qi: 0, qo: 0, p: 0, ...fields };
}
const customer = (e: Entry[], extra: Partial<Party> = {}): Party => ({
  id: "c-1",
  name: "حسن",
  cur: "EGP",
  e,
  ...extra,
});

describe("quick periods", () => {
  it.each([
    [
      new Date(2026, 5, 20),
      [
        ["الكل", "", ""],
        ["الشهر ده", "1/6/2026", ""],
        ["الشهر اللي فات", "1/5/2026", "31/5/2026"],
        ["آخر 3 شهور", "20/3/2026", ""],
        ["السنة دي", "1/1/2026", ""],
      ],
    ],
    [
      new Date(2026, 0, 5),
      [
        ["الكل", "", ""],
        ["الشهر ده", "1/1/2026", ""],
        ["الشهر اللي فات", "1/12/2025", "31/12/2025"],
        ["آخر 3 شهور", "5/10/2025", ""],
        ["السنة دي", "1/1/2026", ""],
      ],
    ],
    [
      new Date(2026, 4, 31),
      [
        ["الكل", "", ""],
        ["الشهر ده", "1/5/2026", ""],
        ["الشهر اللي فات", "1/4/2026", "30/4/2026"],
        ["آخر 3 شهور", "28/2/2026", ""],
        ["السنة دي", "1/1/2026", ""],
      ],
    ],
  ])("on %s", (now, expected) => {
    expect(quickPeriods(now).map((p) => [p.label, p.from, p.to])).toEqual(expected);
  });

  it("lights a quick period only when both fields equal its values", () => {
    const [all, thisMonth] = quickPeriods(new Date(2026, 5, 20));
    expect(isQuickPeriodOn(all!, "", "")).toBe(true);
    expect(isQuickPeriodOn(thisMonth!, "1/6/2026", "")).toBe(true);
    expect(isQuickPeriodOn(thisMonth!, "1/6", "")).toBe(false);
    expect(isQuickPeriodOn(thisMonth!, "1/6/2026", "30/6/2026")).toBe(false);
  });
});

describe("kinds and pages", () => {
  const st = buildStatement({
    party: customer([
      entry(1, { db: 100 }),
      entry(2, { cr: 40 }),
      entry(3, { qi: 5, cr: 50 }),
      entry(4, { qo: 2 }),
    ]),
  });
  it.each([
    ["all", [1, 2, 3, 4]],
    ["db", [1]],
    ["cr", [2, 3]],
    ["goods", [3, 4]],
  ] as const)("kind %s keeps the rows' own positions", (kind, positions) => {
    expect(rowsOfKind(st.rows, kind).map((r) => r.pos)).toEqual(positions);
  });

  const hundredAndOne = Array.from({ length: 101 }, (_, i) => i + 1);
  it.each([
    [0, 1, 50, "صفحة 1 من 3"],
    [2, 101, 101, "صفحة 3 من 3"],
    [7, 101, 101, "صفحة 3 من 3"],
    [-1, 1, 50, "صفحة 1 من 3"],
  ])("page %i shows rows %i to %i", (page, first, last, label) => {
    const rows = pageRows(hundredAndOne, page);
    expect([rows[0], rows.at(-1)]).toEqual([first, last]);
    expect(pageLabel(page, hundredAndOne.length)).toBe(label);
  });

  it("has one page without rows", () => {
    expect(pageLabel(0, 0)).toBe("صفحة 1 من 1");
    expect(pageRows([], 3)).toEqual([]);
  });
});

describe("figures", () => {
  it("draws the balance from the opening, with the peak never below 0", () => {
    const st = buildStatement({
      party: customer([
        entry(1, { d: "1/1/2026", cr: 500 }),
        entry(2, { d: "2/6/2026", db: 100 }),
        entry(3, { d: "", cr: 50 }),
        entry(4, { d: "5/6/2026", db: 20 }),
      ]),
      from: "1/6/2026",
      now: new Date(2026, 5, 20),
    });
    const figures = statementFigures(st);
    expect(figures.chart).toEqual([-500, -400, -450, -430]);
    expect(figures.peak).toBe(0);
    expect([figures.debitRows, figures.creditRows]).toEqual([2, 1]);
    expect(movementLine(figures)).toBe("3 حركة · آخر حركة 5/6/2026");
  });

  it.each([
    [[entry(1, { cr: 1000 })], "1,000 له (دائن)"],
    [[entry(1, { db: 1250.5 })], "1,250.5 عليه (مدين)"],
    [[], "0 متزن"],
  ])("the final figure carries no sign; the words tell the way (%#)", (rows, text) => {
    expect(finalFigure(buildStatement({ party: customer(rows) }))).toBe(text);
  });

  it.each([
    [0, []],
    [1, []],
    [2, [0, 10, 30]],
  ])("with %i rows the chart has %j", (count, chart) => {
    const rows = [entry(1, { db: 10 }), entry(2, { db: 20 })].slice(0, count);
    expect(statementFigures(buildStatement({ party: customer(rows) })).chart).toEqual(chart);
  });
});

describe("contact and safety lines", () => {
  it.each([
    [{}, []],
    [{ biz: "تاجر أرز", ph: "0100" }, ["النشاط: تاجر أرز", "التليفون: 0100"]],
    [{ bk: "بنك مصر" }, ["البنك: بنك مصر"]],
    [
      { bk: "بنك مصر", bank: "EG12 3456", swift: "BMISEGCX" },
      ["البنك: بنك مصر - حساب EG12 3456 - SWIFT BMISEGCX"],
    ],
    [{ bank: "123", swift: "X" }, ["البنك:  - حساب 123 - SWIFT X"]],
    [{ swift: "BMISEGCX" }, []],
  ])("party %j", (fields, lines) => {
    expect(contactLines(customer([], fields))).toEqual(lines);
  });

  it.each([
    [{}, ""],
    [{ trust: "w" as const }, "قائمة بيضاء (موثوق)"],
    [{ trust: "w" as const, blk: true }, "قائمة حمراء"],
    [{ warn: "بيأخر", wlv: "y" }, "تحت المراقبة"],
  ])("safety of %j", (fields, label) => {
    expect(safetyLabel(customer([], fields))).toBe(label);
  });
});

describe("goods valuation mode", () => {
  it.each([
    ["", "r", "x"],
    ["r", "", "x"],
    ["x", "x", ""],
  ] as const)("mode %j flips to %j and toggles to %j", (mode, flipped, toggled) => {
    expect(flippedMode(mode)).toBe(flipped);
    expect(toggledValuation(mode)).toBe(toggled);
  });

  it("stores the mode on a new party object and leaves the usual mode out", () => {
    const party = customer([], { gm: "r" });
    const usual = withGoodsMode(party, "");
    expect(usual).not.toHaveProperty("gm");
    expect(party.gm).toBe("r");
    expect(withGoodsMode(usual, "x")).toMatchObject({ gm: "x", name: "حسن" });
  });
});

describe("branches from the settings", () => {
  it("keeps well-formed branch records only", () => {
    const settings = {
      br: [
        { id: "b1", name: "المنصورة" },
        { id: "", name: "x" },
        null,
        "b2",
        { id: "b3", name: "طنطا" },
      ],
    };
    expect(settingsBranches(settings)).toEqual([
      { id: "b1", name: "المنصورة" },
      { id: "b3", name: "طنطا" },
    ]);
    expect(settingsBranches({})).toEqual([]);
  });
});
