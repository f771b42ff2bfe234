import { describe, expect, it } from "vitest";
import {
  PICKER_MATCHES,
  amountLine,
  currencyTotals,
  enterChoice,
  entryTypes,
  hasGoods,
  ledgerTotals,
  moreMatchesText,
  netLabel,
  partySummary,
  pickerLabel,
  pickerView,
  safetyBadge,
  searchParties,
  warningBox,
} from "./partyViews";
import type { Entry, Party } from "./records";

const entry = (db: number, cr = 0, extra: Partial<Entry> = {}): Entry => ({
  id: "e-" + Math.random().toString(36).slice(2),
  d: "1/1/2026",
  t: "حركة",
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
  ...extra,
});

const party = (name: string, extra: Partial<Party> = {}): Party => ({
  id: "c-" + name,
  name,
  cur: "EGP",
  e: [],
  ...extra,
});

describe("customer totals per currency", () => {
  it("sums positives and negated negatives per currency, netting with round2", () => {
    const parties = [
      party("a", { e: [entry(0.1), entry(0.2)] }),
      party("b", { e: [entry(0, 100.05)] }),
      party("c", { e: [entry(50)] }),
      party("d", { cur: "USD", e: [entry(0, 20)] }),
      party("z", { e: [entry(10, 10)] }),
    ];
    expect(currencyTotals(parties)).toEqual([
      { cur: "EGP", ours: 50.3, theirs: 100.05, net: -49.75 },
      { cur: "USD", ours: 0, theirs: 20, net: -20 },
    ]);
  });

  it.each([
    [0, "الصافي لنا"],
    [12.5, "الصافي لنا"],
    [-0.01, "الصافي علينا"],
  ])("net %s is labelled %s", (net, label) => {
    expect(netLabel(net)).toBe(label);
  });
});

describe("party search", () => {
  const parties = [
    party("أحمد الصاوي", { ph: "01001234567" }),
    party("مكتبة النور", { biz: "أدوات مكتبية" }),
    party("سامي", { ph: "٠١١٢٢٣٣٤٤٥٥" }),
  ];
  it.each([
    ["part of a name with folded alef", "احمد", ["أحمد الصاوي"]],
    ["ta marbuta folded", "مكتبه", ["مكتبة النور"]],
    ["the activity", "ادوات", ["مكتبة النور"]],
    ["phone digits", "1234", ["أحمد الصاوي"]],
    ["Arabic-Indic digits typed for a Latin phone", "١٢٣٤", ["أحمد الصاوي"]],
    ["Latin digits for an Arabic-Indic phone", "0112233", ["سامي"]],
    ["nothing", "خالد", []],
  ])("%s", (_, query, names) => {
    expect(searchParties(parties, query).map((p) => p.name)).toEqual(names);
  });
});

describe("list rows", () => {
  it.each<[string, Partial<Party>, string]>([
    ["blocked is red whatever the class", { blk: true, trust: "w" }, "⚠ قائمة حمراء"],
    ["watch class", { trust: "y" }, "⚠ مراقبة"],
    ["trusted", { trust: "w" }, "✓ موثوق"],
    ["bare warning at watch level", { warn: "بيأخر", wlv: "y" }, "⚠ مراقبة"],
    ["bare warning defaults to red", { warn: "نصاب" }, "⚠ قائمة حمراء"],
    ["unclassified", {}, ""],
  ])("badge: %s", (_, extra, badge) => {
    expect(safetyBadge(party("x", extra))).toBe(badge);
  });

  it("summarises entry count and the currency name", () => {
    expect(partySummary(party("x", { cur: "USD", e: [entry(1), entry(2)] }))).toBe(
      "2 حركة، حساب بالدولار",
    );
  });
});

describe("party picker", () => {
  const many = (n: number): Party[] =>
    Array.from({ length: n }, (_, i) => party(`تاجر ${i + 1}`, { e: [entry(i * 10)] }));

  it("is a plain list of every party up to six, whatever is typed", () => {
    const view = pickerView(many(6), "لا شيء");
    expect(view.mode).toBe("list");
    expect(view.options).toHaveLength(6);
  });

  it("searches from seven parties, shows eight matches and counts the rest", () => {
    const view = pickerView(many(20), "تاجر");
    expect(view.mode).toBe("search");
    expect(view.options).toHaveLength(PICKER_MATCHES);
    expect(view.more).toBe(12);
    expect(moreMatchesText(view.more)).toBe("فيه 12 كمان. اكتب أكتر عشان تضيّق.");
  });

  it("shows nothing before anything is typed", () => {
    expect(pickerView(many(7), " ").options).toEqual([]);
  });

  it("shows balances as the picker words them", () => {
    const view = pickerView(
      [...many(6), party("دائن", { e: [entry(0, 1500)] }), party("صافي", { e: [entry(5, 5)] })],
      "",
    );
    expect(view.options).toEqual([]);
    const found = pickerView(
      [...many(6), party("دائن", { e: [entry(0, 1500)] }), party("صافي", { e: [entry(5, 5)] })],
      "ا",
    ).options.map((o) => [o.label, o.balance]);
    expect(found).toContainEqual(["دائن", "1,500 ج له"]);
    expect(found).toContainEqual(["صافي", "صفر"]);
    expect(found).toContainEqual(["تاجر 2", "10 ج عليه"]);
  });

  it.each<[string, Partial<Party>, string]>([
    ["red", { trust: "r" }, "⚠ س"],
    ["watch", { warn: "x", wlv: "y" }, "⚠ س"],
    ["trusted", { trust: "w" }, "✓ س"],
    ["supplier", { k: "s" }, "س (مورد)"],
    ["trusted supplier", { k: "s", trust: "w" }, "✓ س (مورد)"],
  ])("labels a %s party", (_, extra, label) => {
    expect(pickerLabel(party("س", extra))).toBe(label);
  });

  it.each([
    ["the only match", "تاجر 15", "c-تاجر 15"],
    ["several matches", "تاجر 1", null],
  ])("Enter takes %s", (_, query, chosen) => {
    expect(enterChoice(pickerView(many(20), query))).toBe(chosen);
  });
});

describe("ledger header and table", () => {
  it("totals debit and credit with round2 at every step", () => {
    const p = party("x", { e: [entry(0.1), entry(0.2), entry(0, 0.7), entry(1000)] });
    expect(ledgerTotals(p)).toEqual({ db: 1000.3, cr: 0.7 });
  });

  it.each([
    ["no quantities", [entry(5)], false],
    ["goods in", [entry(5), entry(0, 5, { qi: 2 })], true],
    ["goods out", [entry(5, 0, { qo: 1 })], true],
  ])("goods columns with %s: %s", (_, entries, shown) => {
    expect(hasGoods(entries)).toBe(shown);
  });
});

describe("warning box", () => {
  it.each<[string, Partial<Party>, { title: string; note: string; recorded: string } | null]>([
    [
      "red with note, date and source",
      { trust: "r", warn: "شيكات مرتجعة", wdt: "3/2/2026", wsrc: "السوق" },
      {
        title: "⚠ تحذير خطر قبل التعامل: ن",
        note: "شيكات مرتجعة",
        recorded:
          "تصنيف سجلته أنت بتاريخ 3/2/2026 · المصدر: السوق. التطبيق مش بيتحقق منها من نفسه.",
      },
    ],
    [
      "watch without a note",
      { trust: "y" },
      {
        title: "⚠ تنبيه قبل التعامل: ن",
        note: "الحساب ده تحت المراقبة عندك.",
        recorded: "تصنيف سجلته أنت. التطبيق مش بيتحقق منها من نفسه.",
      },
    ],
    [
      "blocked without a note",
      { blk: true },
      {
        title: "⚠ تحذير خطر قبل التعامل: ن",
        note: "الحساب ده في القائمة الحمراء عندك.",
        recorded: "تصنيف سجلته أنت. التطبيق مش بيتحقق منها من نفسه.",
      },
    ],
    ["trusted", { trust: "w" }, null],
  ])("%s", (_, extra, box) => {
    expect(warningBox(party("ن", extra))).toEqual(box);
  });
});

describe("entry form", () => {
  it.each<[string, Partial<Party>, string[]]>([
    ["customer", {}, ["sale", "buy", "pay", "exp"]],
    ["supplier", { k: "s" }, ["buy", "exp", "pay", "sale"]],
  ])("offers the %s types with the default first", (_, extra, types) => {
    expect(entryTypes(party("x", extra)).map((t) => t.type)).toEqual(types);
  });

  it.each([
    ["sale", 50, "الإجمالي (الكمية × السعر): 50 ج، يُسجّل مدين (عليه)"],
    ["buy", 1000, "الإجمالي (الكمية × السعر): 1,000 ج، يُسجّل دائن (له)"],
    ["pay", 12.5, "المبلغ: 12.5 ج، يُسجّل دائن (له)"],
    ["exp", 3, "المبلغ: 3 ج، يُسجّل مدين (عليه)"],
  ] as const)("amount line of %s", (type, amount, text) => {
    expect(amountLine(type, amount, "EGP")).toBe(text);
  });
});
