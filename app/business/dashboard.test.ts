import { describe, expect, it } from "vitest";
import { dayOf, dayText } from "../accounts/dates";
import type { RateRecord } from "../accounts/rates";
import type { Entry, Party } from "../accounts/records";
import type { CashBox } from "../money/cash";
import type { Item } from "../stock/items";
import {
  branchLines,
  dashboardTiles,
  egpNeedsRate,
  movedTile,
  tileLabels,
  withTile,
  lowStock,
  lowStockText,
  netPosition,
  overdueAlert,
  overdueOf,
  perCurrencyText,
  position,
  rateLine,
  topDebts,
} from "./dashboard";

const NOW = new Date(2026, 4, 10, 10, 0);
const ago = (n: number) => dayText(dayOf(NOW) - n);
let seq = 0;
const entry = (d: string, db: number, cr = 0): Entry => ({
  id: "e-" + ++seq,
  d,
  t: "",
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});
const customer = (name: string, cur: string, e: Entry[]): Party => ({ id: name, name, cur, e });
const supplier = (name: string, cur: string, e: Entry[]): Party => ({
  id: name,
  name,
  cur,
  e,
  k: "s",
});
const box = (cur: string, amounts: number[], br?: string): CashBox => ({
  id: "b-" + ++seq,
  name: "خزنة",
  cur,
  e: amounts.map((a) => ({
    id: "c-" + ++seq,
    d: "",
    t: "",
    inn: Math.max(a, 0),
    out: Math.max(-a, 0),
  })),
  ...(br ? { br } : {}),
});
const RATE: RateRecord = { d: "9/5/2026", EGP: 50, KWD: 0 };

describe("the net position", () => {
  it("adds what customers owe and the cash, less what is owed to suppliers", () => {
    const parties = [
      customer("أ", "EGP", [entry("", 1000)]),
      customer("له", "EGP", [entry("", 0, 70)]), // we owe a customer: not a receivable
      supplier("ب", "EGP", [entry("", 0, 300)]),
      supplier("عليه", "EGP", [entry("", 40)]), // a supplier who owes us: not a payable
    ];
    const net = netPosition(position(parties, [box("EGP", [250, -50])]), RATE, "EGP");
    expect(net).toEqual({
      rec: 1000,
      cash: 200,
      pay: 300,
      net: 900,
      missing: false,
      shares: [67, 13, 20],
    });
  });

  it("leaves out a currency without a rate and says so", () => {
    const parties = [customer("أ", "EGP", [entry("", 100)]), customer("ك", "KWD", [entry("", 9)])];
    const net = netPosition(position(parties, [box("USD", [2])]), RATE, "EGP");
    expect([net.rec, net.cash, net.net, net.missing]).toEqual([100, 100, 200, true]);
  });

  it("shows each currency's own sums and a negative cash balance", () => {
    const pos = position([customer("أ", "USD", [entry("", 5)])], [box("EGP", [-20])]);
    expect([perCurrencyText(pos.rec), perCurrencyText(pos.pay), perCurrencyText(pos.cash)]).toEqual(
      ["5 $", "-", "-20 ج"],
    );
  });
});

describe("the alerts and the largest debts", () => {
  const parties = [
    customer("قديم", "EGP", [entry(ago(50), 500), entry(ago(5), 100)]),
    customer("جديد", "USD", [entry(ago(2), 30)]),
    customer("كويتي", "KWD", [entry(ago(90), 1_000_000)]),
    supplier("مورد", "EGP", [entry("", 0, 80)]),
  ];

  it("sums the overdue parts in the base currency with their count", () => {
    const customers = overdueOf(parties, false, 30, NOW);
    // 500 EGP overdue and a KWD debt that cannot be converted: counted, worth 0.
    expect(overdueAlert(customers, RATE, "EGP")).toEqual({ total: 500, count: 2 });
    expect(overdueAlert(overdueOf(parties, true, 30, NOW), RATE, "EGP")).toEqual({
      total: 80,
      count: 1,
    });
    expect(overdueAlert(overdueOf(parties.slice(1, 2), false, 30, NOW), RATE, "EGP")).toBeNull();
  });

  it("lists the largest open amounts in the base currency, leaving out what cannot convert", () => {
    const top = topDebts(overdueOf(parties, false, 30, NOW), RATE, "EGP");
    expect(top.map((t) => [t.party.name, t.open, t.over, t.converted])).toEqual([
      ["جديد", 30, 0, 1500],
      ["قديم", 600, 500, 600],
    ]);
  });

  it("names the items at or below their low-stock threshold", () => {
    const item = (name: string, min: number | undefined, qi: number): Item => ({
      id: name,
      name,
      unit: "",
      m: [{ id: "m-" + name, d: "", t: "", qi, qo: 0 }],
      ...(min !== undefined ? { min } : {}),
    });
    const low = lowStock([
      item("رز", 10, 10),
      item("سكر", 10, 11),
      item("زيت", 0, 0),
      item("شاي", 5, 2.5),
    ]);
    expect(lowStockText(low)).toBe("رز (10)، شاي (2.5)");
  });
});

describe("the rest of the dashboard", () => {
  it.each<[string, RateRecord | null, boolean, string]>([
    ["a dated record", RATE, true, "آخر سعر صرف مسجل (9/5/2026): 1 $ = 50 جنيه، و- دينار."],
    [
      "an undated record",
      { d: "", EGP: 0, KWD: 0.3 },
      false,
      "آخر سعر صرف مسجل (بدون تاريخ): 1 $ = - جنيه، و0.3 دينار.",
    ],
    ["no record while EGP needs one", null, true, "لسه ما سجلتش أسعار صرف."],
    ["no record and no need", null, false, ""],
  ])("rate line: %s", (_name, rate, needsEgp, text) => {
    expect(rateLine(rate, needsEgp)).toBe(text);
  });

  it("shows the main branch and each branch with its boxes, only when branches exist", () => {
    const boxes = [
      box("EGP", [100]),
      box("EGP", [20], "b1"),
      box("USD", [3], "b1"),
      box("EGP", [7], "gone"),
    ];
    expect(branchLines([], boxes)).toEqual([]);
    const lines = branchLines([{ id: "b1", name: "إسكندرية" }], boxes);
    expect(lines.map((l) => [l.name, l.boxes, perCurrencyText(l.sums)])).toEqual([
      ["الفرع الرئيسي", 2, "107 ج"],
      ["إسكندرية", 2, "20 ج · 3 $"],
    ]);
  });

  it("offers the first eleven tiles, or the chosen ones, whose screens may open", () => {
    const open = new Set(["home", "inv", "find", "cash", "rep", "dst"]);
    const allowed = (id: string) => open.has(id);
    expect(dashboardTiles(undefined, allowed).map((t) => t.label)).toEqual([
      "العملاء",
      "المخزن",
      "بحث",
    ]);
    expect(
      dashboardTiles(["كشف المستحقات", "الشيكات", "الخزينة"], allowed).map((t) => t.label),
    ).toEqual(["كشف المستحقات", "الخزينة"]);
  });

  it("adds, removes and moves tiles in the user's list, starting from the default eleven", () => {
    const open = new Set(["home", "inv", "find", "cash", "rep", "dst"]);
    const allowed = (id: string) => open.has(id);
    const shown = (list: string[]) => dashboardTiles(list, allowed).map((t) => t.label);
    const added = withTile(undefined, "الخزينة", true);
    expect(added).toHaveLength(12);
    expect(shown(added)).toEqual(["العملاء", "المخزن", "بحث", "الخزينة"]);
    // Moving skips the tiles this user does not see.
    const moved = movedTile(added, "الخزينة", -1, allowed);
    expect(shown(moved)).toEqual(["العملاء", "المخزن", "الخزينة", "بحث"]);
    expect(movedTile(moved, "العملاء", -1, allowed)).toEqual(moved);
    expect(shown(withTile(moved, "المخزن", false))).toEqual(["العملاء", "الخزينة", "بحث"]);
    expect(tileLabels(["بحث", "مش موجود", "بحث"])).toEqual(["بحث"]);
    expect(tileLabels([])).toHaveLength(11);
  });
});

describe("a shop that keeps only its base currency", () => {
  it("needs no rate record for its own currency", () => {
    const parties = [
      customer("أ", "EGP", [entry("", 1000)]),
      supplier("ب", "EGP", [entry("", 0, 300)]),
    ];
    const net = netPosition(position(parties, [box("EGP", [200])]), null, "EGP");
    expect([net.net, net.missing]).toEqual([900, false]);
  });
});

describe("whether pounds need a rate", () => {
  it.each<[string, string[], string, boolean]>([
    ["only pounds with pounds as base", ["EGP"], "EGP", false],
    ["dollars held, pounds as base", ["EGP", "USD"], "EGP", true],
    ["pounds held, dollars as base", ["EGP"], "USD", true],
    ["only dollars with dollars as base", ["USD"], "USD", false],
    ["dinars held, dollars as base", ["KWD"], "USD", false],
  ])("%s", (_name, curs, base, needs) => {
    const pos = position(
      curs.map((cur) => customer(cur, cur, [entry("", 1)])),
      [],
    );
    expect(egpNeedsRate(pos, base)).toBe(needs);
  });
});
