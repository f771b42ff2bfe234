import { describe, expect, it } from "vitest";
import type { Item } from "../stock/items";
import {
  type CartLine,
  type SaleLogEntry,
  countLine,
  daySummary,
  enterPick,
  nextSaleNo,
  paidAmount,
  qrText,
  quickAmounts,
  receiptShareText,
  saleDateText,
  saleTotals,
  searchTiles,
  sectionGroups,
  stepQty,
  unitPrice,
  withItem,
} from "./sale";

const item = (id: string, name: string, extra: Partial<Item> = {}): Item => ({
  id,
  name,
  unit: "",
  m: [],
  ...extra,
});

const line = (qty: string, price: string): CartLine => ({ name: "صنف", qty, price });

describe("totals", () => {
  it.each<[string, CartLine[], string, "a" | "p", number, boolean, object]>([
    [
      "VAT 14% on a net of 99.99 is 14",
      [line("1", "99.99")],
      "",
      "a",
      14,
      true,
      { vat: 14, total: 113.99 },
    ],
    [
      "without VAT nothing is added",
      [line("1", "99.99")],
      "",
      "a",
      14,
      false,
      { vat: 0, total: 99.99 },
    ],
    [
      "a percent above 100 counts as 100",
      [line("2", "50")],
      "150",
      "p",
      14,
      true,
      { disc: 100, net: 0, total: 0 },
    ],
    [
      "an amount above the subtotal is cut to it",
      [line("2", "50")],
      "500",
      "a",
      0,
      true,
      { disc: 100, total: 0 },
    ],
    [
      "a negative discount counts as 0",
      [line("2", "50")],
      "-20",
      "a",
      0,
      true,
      { disc: 0, total: 100 },
    ],
    [
      "a percent discount before VAT",
      [line("3", "33.33")],
      "10",
      "p",
      14,
      true,
      { sub: 99.99, disc: 10, net: 89.99, vat: 12.6, total: 102.59 },
    ],
    ["typed Arabic digits read", [line("٢", "١٠٫٥")], "", "a", 0, true, { sub: 21, total: 21 }],
  ])("%s", (_case, cart, disc, dtype, rate, vat, expected) => {
    expect(saleTotals(cart, disc, dtype, rate, vat)).toMatchObject(expected);
  });

  it.each<[string, string, number, boolean, number]>([
    ["empty field on a cash sale pays the total", "", 100, false, 100],
    ["empty field on account pays nothing", "", 100, true, 0],
    ["a typed amount counts as typed", "120", 100, false, 120],
  ])("paid: %s", (_case, typed, total, onAccount, paid) => {
    expect(paidAmount(typed, total, onAccount)).toBe(paid);
  });

  it.each<[number, number[]]>([
    [37, [37, 40, 50, 100]],
    [100, [100, 500, 1000]],
    [0, []],
  ])("quick amounts for %d", (total, amounts) => {
    expect(quickAmounts(total)).toEqual(amounts);
  });
});

describe("search and tiles", () => {
  const items = [
    item("a", "سكر أبيض", { sec: "بقالة", bc: "111" }),
    item("b", "أرز مصري", { sec: "بقالة" }),
    item("c", "سكر بني", { bc: "222" }),
    item("d", "مكرونة بالسكر", { sec: "حلويات" }),
    item("e", "شاي", { bc: "سكر" }),
    item("f", "زيت سكرين"),
  ];

  it("scores a name start over a word start over a contained word, barcode first", () => {
    const found = searchTiles(items, "سكر").map((s) => [s.item.id, s.score]);
    expect(found).toEqual([
      ["e", 100],
      ["a", 3],
      ["c", 3],
      ["f", 2],
      ["d", 1],
    ]);
  });

  it("hides items that miss a word and matches the section's words", () => {
    expect(searchTiles(items, "بقاله ارز").map((s) => s.item.id)).toEqual(["b"]);
    expect(
      searchTiles(items, "سكر", { section: "بقالة", available: false }).map((s) => s.item.id),
    ).toEqual(["a"]);
  });

  it("groups by section with the items without one last", () => {
    expect(sectionGroups(searchTiles(items, "")).map((g) => [g.name, g.items.length])).toEqual([
      ["بقالة", 2],
      ["حلويات", 1],
      ["بدون قسم", 3],
    ]);
  });

  it("Enter adds the barcode's item even when other items match the text", () => {
    const shelf = [item("x", "علبة 5000"), item("y", "كرتونة", { bc: "5000" })];
    expect(searchTiles(shelf, "5000")).toHaveLength(2);
    expect(enterPick(shelf, " 5000 ")).toEqual({ item: shelf[1], byBarcode: true });
    expect(enterPick(shelf, "علبه")).toEqual({ item: shelf[0], byBarcode: false });
    expect(enterPick(items, "ارز مصري")?.item.id).toBe("b");
    expect(enterPick(items, "بقاله")).toBeNull();
  });

  it.each<[number, string]>([
    [0, "مفيش صنف مطابق"],
    [1, "1 نتيجة (اضغط Enter للإضافة)"],
    [61, "61 نتيجة (أول 60 معروضين، ضيّق البحث)"],
  ])("count line for %d", (n, text) => {
    expect(countLine(n)).toBe(text);
  });

  it("takes the price list's price when the list has the item, else the item's own", () => {
    const lists = { lists: [{ id: "pl1", name: "جملة" }], px: { pl1: { a: 8 } } };
    const sugar = item("a", "سكر", { sp: 10 });
    expect(unitPrice(sugar, lists, "pl1")).toBe(8);
    expect(unitPrice(item("b", "أرز", { sp: 12 }), lists, "pl1")).toBe(12);
    expect(unitPrice(sugar, lists, "gone")).toBe(10);
    expect(unitPrice(item("z", "بدون"), lists, "")).toBeNull();
  });
});

describe("the cart", () => {
  it("adds one to an existing line, drops a line stepped to 0", () => {
    const sugar = item("a", "سكر");
    let cart = withItem([], sugar, 10);
    cart = withItem(cart, sugar, 10);
    expect(cart).toEqual([{ id: "a", name: "سكر", qty: "2", price: "10" }]);
    expect(stepQty(stepQty(cart, 0, -1), 0, -1)).toEqual([]);
    expect(withItem([], item("b", "أرز"), null)[0]!.price).toBe("");
  });
});

describe("the log and the day", () => {
  const now = new Date(2026, 2, 5, 18, 0);
  const at = (h: number) => new Date(2026, 2, 5, h, 30).getTime();
  const sale = (no: number, extra: Partial<SaleLogEntry> = {}): SaleLogEntry => ({
    no,
    at: at(10),
    who: "نقدي",
    cur: "EGP",
    sub: 100,
    disc: 0,
    vat: 0,
    total: 100,
    paid: 100,
    n: 1,
    ...extra,
  });

  it("numbers after the largest kept number, voided ones included", () => {
    expect(nextSaleNo([])).toBe(1);
    expect(nextSaleNo([sale(7, { void: 1 }), sale(3)])).toBe(8);
  });

  it("sums today's sales per currency and leaves voided and older sales out", () => {
    const log = [
      sale(4, { total: 114, paid: 50, vat: 14, disc: 10, who: "حسن" }),
      sale(3, { void: at(12), total: 1000, paid: 1000 }),
      sale(2, { cur: "USD", total: 20, paid: 20 }),
      sale(1, { at: new Date(2026, 2, 4, 10).getTime() }),
    ];
    const summary = daySummary(log, now);
    expect(summary.count).toBe(2);
    expect(summary.rows.map((s) => s.no)).toEqual([4, 3, 2]);
    expect(summary.sums).toEqual([
      { cur: "EGP", sales: 114, paid: 50, credit: 64, disc: 10, vat: 14 },
      { cur: "USD", sales: 20, paid: 20, credit: 0, disc: 0, vat: 0 },
    ]);
  });
});

describe("receipt texts", () => {
  const receipt = {
    no: 12,
    title: "فاتورة بيع",
    who: "حسن",
    date: saleDateText(new Date(2026, 2, 5, 18, 30).getTime()),
    cur: "EGP",
    lines: [{ id: "a", name: "سكر", qty: 2, price: 12.5 }],
    sub: 25,
    disc: 0,
    vat: 0,
    rate: 14,
    total: 25,
    paid: 10,
  };

  it("puts business, number, date and total in the QR text, leaving empty parts out", () => {
    expect(qrText("محل النور", receipt)).toBe("محل النور | #12 | 05/03/2026 | 25 EGP");
    expect(qrText(" ", { ...receipt, no: 0 })).toBe("05/03/2026 | 25 EGP");
  });

  it("shares a text with every line and what remains", () => {
    expect(receiptShareText("محل النور", receipt, "ج")).toBe(
      [
        "محل النور - فاتورة بيع رقم 12",
        "حسن - 05/03/2026 18:30",
        "",
        "سكر: 2 × 12.5 = 25",
        "",
        "الإجمالي: 25 ج",
        "المدفوع: 10 ج",
        "المتبقي: 15 ج",
      ].join("\n"),
    );
  });
});
