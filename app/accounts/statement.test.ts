import { describe, expect, it } from "vitest";
import type { Entry, Party } from "./records";
import {
  MAIN_BRANCH,
  buildStatement,
  periodLabel,
  stateText,
  valueGoods,
  type GoodsMode,
} from "./statement";

const NOW = new Date(2026, 5, 20, 10, 0); // 20/6/2026

let seq = 0;
function entry(fields: Partial<Entry>): Entry {
  seq += 1;
  return { id: "e-" + seq, d: "", t: "حركة " + seq, db: 0, cr: 0, qi: 0, qo: 0, p: 0, ...fields };
}

function party(entries: Entry[], gm?: GoodsMode): Party {
  return {
    id: "c-1",
    name: "محمد علي",
    cur: "EGP",
    e: entries,
    ...(gm !== undefined ? { gm } : {}),
  };
}

const sale = entry({ d: "3/6/2026", t: "بيع أرز", qo: 10, p: 25 });
const purchase = entry({ d: "4/6/2026", t: "شراء سكر", qi: 4, p: 12.5 });
const invoice = entry({ d: "5/6/2026", t: "فاتورة", db: 300 });

describe("goods valuation", () => {
  it.each([
    ["", { db: 250, cr: 0 }, { db: 0, cr: 50 }],
    ["r", { db: 0, cr: 250 }, { db: 50, cr: 0 }],
  ] as const)("mode %j values goods-only rows", (mode, saleAmounts, purchaseAmounts) => {
    const [s, p, i] = valueGoods([sale, purchase, invoice], mode);
    expect(s).toMatchObject({ ...saleAmounts, gv: 250 });
    expect(p).toMatchObject({ ...purchaseAmounts, gv: 50 });
    expect(i).toBe(invoice);
  });

  it("leaves goods unvalued in mode x, and rows with an amount or without a price alone", () => {
    const priced = entry({ qo: 3, p: 10, db: 20 });
    const free = entry({ qo: 3 });
    expect(valueGoods([sale, purchase], "x")).toEqual([sale, purchase]);
    expect(valueGoods([priced, free], "")).toEqual([priced, free]);
  });

  it("shows a sale as a credit in mode r while the stored entries keep no amount", () => {
    const stored = party([sale, invoice], "r");
    const frozen = JSON.stringify(stored);
    const st = buildStatement({ party: stored, now: NOW });
    expect(st.rows.map((r) => [r.t, r.db, r.cr, r.bal])).toEqual([
      ["بيع أرز", 0, 250, -250],
      ["فاتورة", 300, 0, 50],
    ]);
    expect(st.derived).toBe(true);
    expect(JSON.stringify(stored)).toBe(frozen);
    expect(stored.e[0]).toMatchObject({ db: 0, cr: 0 });
  });
});

describe("statement period", () => {
  const ledger = [
    entry({ d: "15/5/2026", t: "فاتورة مايو", db: 1000 }),
    entry({ d: "", t: "رصيد منقول", db: 200 }),
    entry({ d: "2/6/2026", t: "دفعة", cr: 400 }),
    entry({ d: "25/6/2025", t: "فاتورة السنة اللي فاتت", db: 50 }),
    entry({ d: "18/6/2026", t: "فاتورة يونيو", db: 120.5 }),
  ];
  const texts = (from: string, to: string) =>
    buildStatement({ party: party(ledger), from, to, now: NOW }).rows.map((r) => r.t);

  it("puts an entry before the from-date only into the opening balance", () => {
    const st = buildStatement({ party: party(ledger), from: "1/6", now: NOW });
    expect(st.opening).toBe(1050);
    expect(st.rows.map((r) => [r.pos, r.t, r.bal])).toEqual([
      [1, "رصيد منقول", 1250],
      [2, "دفعة", 850],
      [3, "فاتورة يونيو", 970.5],
    ]);
    expect([st.tdb, st.tcr, st.last, st.state]).toEqual([320.5, 400, 970.5, "عليه (مدين)"]);
  });

  it.each([
    ["", "", ["فاتورة مايو", "رصيد منقول", "دفعة", "فاتورة السنة اللي فاتت", "فاتورة يونيو"]],
    ["1/6/2026", "10/6/2026", ["رصيد منقول", "دفعة"]],
    ["", "31/5/2026", ["فاتورة مايو", "رصيد منقول", "فاتورة السنة اللي فاتت"]],
    ["19/6/2026", "", ["رصيد منقول"]],
    ["١٨/٦/٢٠٢٦", "18-6-2026", ["رصيد منقول", "فاتورة يونيو"]],
    [
      "أول الشهر",
      "بكرة",
      ["فاتورة مايو", "رصيد منقول", "دفعة", "فاتورة السنة اللي فاتت", "فاتورة يونيو"],
    ],
  ])("from %j to %j keeps the undated entry in the period", (from, to, expected) => {
    expect(texts(from, to)).toEqual(expected);
  });

  it("has an opening balance only with a readable from-date", () => {
    expect(buildStatement({ party: party(ledger), now: NOW })).not.toHaveProperty("opening");
    expect(buildStatement({ party: party(ledger), from: "مش تاريخ", now: NOW })).not.toHaveProperty(
      "opening",
    );
    expect(buildStatement({ party: party(ledger), from: "1/1/2020", now: NOW }).opening).toBe(0);
  });

  it("shows the opening balance as the final balance of an empty period", () => {
    const dated = ledger.filter((e) => e.d !== "");
    const st = buildStatement({ party: party(dated), from: "19/6/2026", now: NOW });
    expect(st.rows).toEqual([]);
    expect([st.opening, st.last, st.tdb, st.tcr, st.state]).toEqual([
      770.5,
      770.5,
      0,
      0,
      "عليه (مدين)",
    ]);
  });

  it("restarts balances at zero over the rows when only a to-date is given", () => {
    const st = buildStatement({ party: party(ledger), to: "31/5/2026", now: NOW });
    expect(st.rows.map((r) => r.bal)).toEqual([1000, 1200, 1250]);
    expect(st.last).toBe(1250);
    expect(st.overall).toBe(970.5);
  });

  it("rounds every step", () => {
    const tenths = Array.from({ length: 10 }, () => entry({ d: "1/6/2026", db: 0.1 }));
    const st = buildStatement({ party: party(tenths), now: NOW });
    expect([st.tdb, st.last]).toEqual([1, 1]);
  });
});

describe("branch filter", () => {
  const ledger = [
    entry({ t: "رئيسي", db: 100 }),
    entry({ t: "فرع 1", db: 50, br: "b1" }),
    entry({ t: "رئيسي فاضي", cr: 30, br: "" }),
    entry({ t: "فرع 2", cr: 10, br: "b2" }),
  ];
  it.each([
    ["", ["رئيسي", "فرع 1", "رئيسي فاضي", "فرع 2"], 110],
    [MAIN_BRANCH, ["رئيسي", "رئيسي فاضي"], 70],
    ["b1", ["فرع 1"], 50],
    ["b9", [], 0],
  ])("branch %j keeps its own entries", (branch, expected, last) => {
    const st = buildStatement({ party: party(ledger), branch, now: NOW });
    expect(st.rows.map((r) => r.t)).toEqual(expected);
    expect(st.last).toBe(last);
  });
});

describe("statement texts", () => {
  it.each([
    [0.004, "متزن"],
    [0.005, "عليه (مدين)"],
    [-0.01, "له (دائن)"],
    [0, "متزن"],
  ])("state of %s is %s", (value, text) => {
    expect(stateText(value)).toBe(text);
  });

  const branches = [{ id: "b1", name: "فرع المنصورة" }];
  it.each([
    ["", "", "", "كل الحركات"],
    ["1/6", "", "", "الفترة: 1/6 إلى اليوم"],
    ["", "30/6", "", "الفترة: من البداية إلى 30/6"],
    ["1/6", "30/6", MAIN_BRANCH, "الفترة: 1/6 إلى 30/6 — الفرع: الرئيسي"],
    ["", "", "b1", "كل الحركات — الفرع: فرع المنصورة"],
  ])("label of %j to %j in branch %j", (from, to, branch, label) => {
    expect(periodLabel(from, to, branch, branches)).toBe(label);
  });
});

describe("statement ageing", () => {
  it("ages the whole filtered account, not the period", () => {
    const ledger = [
      entry({ d: "1/3/2026", db: 500 }),
      entry({ d: "10/6/2026", db: 200 }),
      entry({ d: "15/6/2026", cr: 300 }),
    ];
    const st = buildStatement({ party: party(ledger), from: "1/6/2026", now: NOW });
    expect(st.ageing).toEqual({ b0: 200, b1: 0, b2: 200, und: 0, tot: 400 });
  });

  it.each([
    ["a settled account", [entry({ d: "1/3/2026", db: 500 }), entry({ cr: 500 })]],
    ["an account in the party's favour", [entry({ d: "1/3/2026", cr: 500 })]],
  ])("has none for %s", (_name, ledger) => {
    expect(buildStatement({ party: party(ledger), now: NOW }).ageing).toBeNull();
  });

  it("ages derived goods amounts and only the chosen branch", () => {
    const ledger = [
      entry({ d: "1/5/2026", qo: 2, p: 100 }),
      entry({ d: "1/3/2026", db: 900, br: "b1" }),
    ];
    const st = buildStatement({ party: party(ledger), branch: MAIN_BRANCH, now: NOW });
    expect(st.ageing).toEqual({ b0: 0, b1: 200, b2: 0, und: 0, tot: 200 });
  });
});
