import { describe, expect, it } from "vitest";
import { dayNumber } from "../core/values";
import type { CashBox, CashEntry } from "./cash";
import {
  type MovementFilter,
  balanceSheet,
  expenseSummary,
  movementReport,
  movementsHeading,
  todaysMovements,
  totalsByCurrency,
} from "./cashReports";

// 5 March 2026, mid-morning local time.
const NOW = new Date(2026, 2, 5, 10, 0, 0);

let seq = 0;
const e = (d: string, inn: number, out = 0, extra: Partial<CashEntry> = {}): CashEntry => ({
  id: "e" + ++seq,
  d,
  t: extra.t ?? "حركة " + seq,
  inn,
  out,
  ...extra,
});

const till: CashBox = {
  id: "k1",
  name: "الخزينة",
  cur: "EGP",
  e: [
    e("5/03", 5000, 0, { t: "رصيد افتتاحي" }),
    e("1/2/2026", 0, 200, { cat: "إيجار" }),
    e("28/2/2026", 300),
    e("5/3", 1000, 0, { t: "قبض من عميل" }),
    e("بكرة", 50),
  ],
};
const bank: CashBox = {
  id: "k2",
  name: "بنك مصر",
  cur: "USD",
  ty: "bank",
  e: [e("4/3/2026", 100), e("5/3/2026", 0, 30, { cat: "رسوم بنكية" })],
};

describe("overview", () => {
  it("totals each currency with today's in and out, whatever form today's date has", () => {
    expect(totalsByCurrency([till, bank], NOW)).toEqual([
      { cur: "EGP", boxes: 1, balance: 6150, todayIn: 6000, todayOut: 0 },
      { cur: "USD", boxes: 1, balance: 70, todayIn: 0, todayOut: 30 },
    ]);
  });

  it("keeps the opening balance apart from the other inflows", () => {
    const [row] = balanceSheet([till]);
    expect(row).toMatchObject({ opening: 5000, inn: 1350, out: 200, balance: 6150 });
  });

  it("lists today's movements newest first with the balances before and after", () => {
    const moves = todaysMovements([till, bank], NOW);
    expect(moves.map((m) => [m.entry.d, m.before, m.after])).toEqual([
      ["5/3/2026", 100, 70],
      ["5/3", 5100, 6100],
      ["5/03", 0, 5000],
    ]);
  });
});

describe("movements report", () => {
  const filter: MovementFilter = {
    box: "",
    dir: "all",
    period: "m",
    from: null,
    to: null,
    search: "",
  };

  it("the last 7 days: opening from older entries, unreadable dates left out", () => {
    const report = movementReport([till], { ...filter, period: "w" }, NOW);
    expect(report.rows.map((m) => m.entry.d)).toEqual(["5/3", "5/03", "28/2/2026"]);
    expect(report.summary).toEqual([
      { cur: "EGP", opening: -200, inn: 6300, out: 0, closing: 6100 },
    ]);
  });

  it("a range counts calendar days inclusively at both ends", () => {
    const from = dayNumber(2026, 2, 1);
    const to = dayNumber(2026, 2, 28);
    const report = movementReport([till, bank], { ...filter, period: "r", from, to }, NOW);
    expect(report.rows.map((m) => m.entry.d)).toEqual(["28/2/2026", "1/2/2026"]);
  });

  it("everything, with a direction and a search over text, box name and category", () => {
    const all = movementReport([till, bank], { ...filter, period: "a" }, NOW);
    expect(all.count).toBe(7);
    // Unreadable dates come last.
    expect(all.rows[all.rows.length - 1]!.entry.d).toBe("بكرة");
    const out = movementReport([till, bank], { ...filter, period: "a", dir: "out" }, NOW);
    expect(out.rows.map((m) => m.entry.out)).toEqual([30, 200]);
    const search = movementReport([till, bank], { ...filter, period: "a", search: "بنك" }, NOW);
    expect(search.count).toBe(2);
    const cat = movementReport([till, bank], { ...filter, period: "a", search: "إيجار" }, NOW);
    expect(cat.count).toBe(1);
  });

  it.each([
    [{ period: "m" }, "تقرير حركة الخزينة", "آخر 31 يوم"],
    [{ period: "t", box: "k2", dir: "in" }, "كشف حساب: بنك مصر", "النهارده • داخل بس"],
    [{ period: "a", dir: "out" }, "تقرير حركة الخزينة", "كل الفترات • خارج بس"],
    [
      { period: "r", from: dayNumber(2026, 2, 1) },
      "تقرير حركة الخزينة",
      "من 01/02/2026 إلى النهارده",
    ],
    [{ period: "r", to: dayNumber(2026, 3, 5) }, "تقرير حركة الخزينة", "من البداية إلى 05/03/2026"],
  ] as const)("printed heading for %j", (change, title, period) => {
    expect(movementsHeading([till, bank], { ...filter, ...change })).toEqual({ title, period });
  });

  it("lists at most 400 rows but counts them all", () => {
    const big: CashBox = { ...till, e: Array.from({ length: 450 }, () => e("5/3/2026", 1)) };
    const report = movementReport([big], filter, NOW);
    expect(report.rows).toHaveLength(400);
    expect(report.count).toBe(450);
  });
});

describe("expenses summary", () => {
  it("takes categorised outflows of every box, by month", () => {
    const all = expenseSummary([till, bank], 0, NOW);
    expect(all.totals).toEqual([
      { cur: "EGP", total: 200 },
      { cur: "USD", total: 30 },
    ]);
    expect(all.byCategory.map((c) => c.cat)).toEqual(["إيجار", "رسوم بنكية"]);
    expect(all.recent.map((r) => r.entry.d)).toEqual(["5/3/2026", "1/2/2026"]);
    expect(expenseSummary([till, bank], 3, NOW).totals).toEqual([{ cur: "USD", total: 30 }]);
  });
});
