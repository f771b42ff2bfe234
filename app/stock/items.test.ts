import { describe, expect, it } from "vitest";
import {
  type Item,
  type Move,
  BARCODE_TAKEN,
  NAME_TAKEN_ON_EDIT,
  addItem,
  countDifference,
  editOf,
  editRefusal,
  editedItem,
  itemBalance,
  itemStatus,
  manualMove,
  movementReport,
  overview,
  postCount,
  postItemLines,
  purchaseSuggestion,
  readCount,
  removeMoves,
  runningBalances,
  todaysMoves,
  warehouseBalance,
  withPriceBarcode,
  withThreshold,
} from "./items";

const NOW = new Date(2026, 2, 5, 12, 0); // 5 March 2026, local time
const move = (id: string, qi: number, qo: number, extra: Partial<Move> = {}): Move => ({
  id,
  d: "1/3/2026",
  t: "حركة",
  qi,
  qo,
  ...extra,
});
const item = (id: string, moves: Move[], extra: Partial<Item> = {}): Item => ({
  id,
  name: "صنف " + id,
  unit: "كيلو",
  m: moves,
  ...extra,
});

describe("balances", () => {
  it("ten purchases of 1.234 give 12.34 in the item and in its warehouse", () => {
    const moves = Array.from({ length: 10 }, (_, i) => move("m-" + i, 1.234, 0, { w: "w-a" }));
    const it10 = item("i-1", moves);
    expect(itemBalance(it10)).toBe(12.34);
    expect(warehouseBalance(it10, "w-a")).toBe(12.34);
    expect(runningBalances(it10)[2]).toBe(3.702);
  });

  it("a move without a warehouse counts in main; a transfer keeps the total", () => {
    const moved = item("i-1", [
      move("m-1", 10, 0),
      move("tr-x-o", 0, 4),
      move("tr-x-i", 4, 0, { w: "w-b" }),
    ]);
    expect([
      itemBalance(moved),
      warehouseBalance(moved, "main"),
      warehouseBalance(moved, "w-b"),
    ]).toEqual([10, 6, 4]);
  });

  it.each([
    ["no moves", [], undefined, "out"],
    ["negative", [move("m", 0, 2)], undefined, "out"],
    ["at the threshold", [move("m", 5, 0)], 5, "low"],
    ["above it", [move("m", 6, 0)], 5, "ok"],
  ] as const)("status with %s", (_, moves, min, status) => {
    expect(itemStatus(item("i", [...moves], min ? { min } : {}))).toBe(status);
  });
});

describe("adding and editing items", () => {
  const stock = [item("i-1", [], { name: "أرز مصري", bc: "123" })];

  it("a name that matches by name key opens the existing item", () => {
    const result = addItem(stock, { name: " ارز  مصرى ", unit: "" });
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.existing?.id).toBe("i-1");
  });

  it("a barcode of another item is refused", () => {
    expect(addItem(stock, { name: "سكر", unit: "", barcode: "123 " })).toMatchObject({
      ok: false,
      err: BARCODE_TAKEN,
    });
  });

  it("an opening quantity becomes the first move", () => {
    const result = addItem(stock, { name: "سكر", unit: " كيلو ", opening: "٢٥", price: "0" }, 1e12);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.item).toMatchObject({
      name: "سكر",
      unit: "كيلو",
      m: [{ t: "رصيد أول المدة", qi: 25, qo: 0 }],
    });
    expect(result.item).not.toHaveProperty("sp");
    expect(result.items).toHaveLength(2);
    expect(stock).toHaveLength(1);
  });

  it("an edit drops empty fields and refuses another item's name or barcode", () => {
    const two = [...stock, item("i-2", [], { name: "سكر", sp: 5, min: 2 })];
    const edit = { ...editOf(two[1]!), sp: "", min: "0", nt: " ملاحظة " };
    const saved = editedItem(two[1]!, edit, 7);
    expect(saved).not.toHaveProperty("sp");
    expect(saved).not.toHaveProperty("min");
    expect(saved.nt).toBe("ملاحظة");
    expect(editRefusal(two, "i-2", { ...edit, name: "أرز مصري" })).toBe(NAME_TAKEN_ON_EDIT);
    expect(editRefusal(two, "i-2", { ...edit, bc: "123" })).toBe(BARCODE_TAKEN);
    expect(editRefusal(two, "i-1", editOf(two[0]!))).toBe("");
  });

  it("the quick forms: a threshold of 0 removes it; price and barcode keep barcodes unique", () => {
    const two = [...stock, item("i-2", [], { name: "سكر", min: 4, sp: 5 })];
    expect(withThreshold(two[1]!, "٧", 1).min).toBe(7);
    expect(withThreshold(two[1]!, "0", 1)).not.toHaveProperty("min");
    expect(withPriceBarcode(two, "i-2", "6", " 123 ")).toBe(BARCODE_TAKEN);
    const saved = withPriceBarcode(two, "i-2", "", " 999 ", 1);
    expect(typeof saved).toBe("object");
    const sugar = (saved as readonly Item[])[1]!;
    expect(sugar.bc).toBe("999");
    expect(sugar).not.toHaveProperty("sp");
    expect(two[1]!.sp).toBe(5);
  });

  it("a manual move needs a description and a quantity; costs only inbound", () => {
    const base = { date: "", text: "توريد", qty: 3, price: 10, warehouse: "main" } as const;
    expect(manualMove({ ...base, dir: "in", text: " " })).toBeNull();
    expect(manualMove({ ...base, dir: "in", qty: 0 })).toBeNull();
    expect(manualMove({ ...base, dir: "in" })).toMatchObject({ qi: 3, qo: 0, c: 10, cc: "EGP" });
    const out = manualMove({ ...base, dir: "out", warehouse: "w-b" })!;
    expect(out).toMatchObject({ qi: 0, qo: 3, w: "w-b" });
    expect(out).not.toHaveProperty("c");
  });
});

describe("posting and removing moves for other records", () => {
  const stock = [item("i-1", [], { name: "قرفة" })];

  it("lines find items by id or name key, create the rest, and leave the input alone", () => {
    const { items, created } = postItemLines(stock, [
      { name: "قرفه", qi: 0, qo: 2, mid: "mv-d1-0", t: "بيع", d: "1/3/2026" },
      {
        name: "لوز",
        qi: 5,
        qo: 0,
        mid: "mv-d1-1",
        t: "شراء",
        d: "1/3/2026",
        c: 40,
        cc: "USD",
        w: "w-b",
        sp: 60,
      },
      { name: "لوز", qi: 0, qo: 1, mid: "mv-d1-2", t: "بيع", d: "1/3/2026", c: 99 },
    ]);
    expect(stock[0]!.m).toEqual([]);
    expect(created).toHaveLength(1);
    expect(items[0]!.m.map((m) => m.id)).toEqual(["mv-d1-0"]);
    const almonds = items[1]!;
    expect(almonds).toMatchObject({ name: "لوز", unit: "", sp: 60 });
    expect(almonds.m[0]).toMatchObject({ qi: 5, c: 40, cc: "USD", w: "w-b" });
    expect(almonds.m[1]).not.toHaveProperty("c");
    expect(almonds.m[1]).not.toHaveProperty("w");
  });

  const ids = (items: readonly Item[]) => items.flatMap((i) => i.m.map((m) => m.id));
  const many = [
    item("i-1", [move("mv-e1", 0, 1), move("mv-e10", 0, 1), move("mv-e1-0", 0, 1)]),
    item("i-2", [move("mv-d1-0", 0, 1), move("mv-d10-0", 0, 1), move("mv-d1-1", 0, 1)]),
  ];

  it.each([
    ["mv-e1", ["mv-e10", "mv-d1-0", "mv-d10-0", "mv-d1-1"]],
    ["mv-d1-", ["mv-e1", "mv-e10", "mv-e1-0", "mv-d10-0"]],
  ])("removing %s leaves the other records' moves", (key, left) => {
    expect(ids(removeMoves(many, key))).toEqual(left);
  });

  it("items created for the record go when their last move goes; nothing to remove is no write", () => {
    const posted = postItemLines(many, [
      { name: "جديد", qi: 1, qo: 0, mid: "mv-d7-0", t: "شراء", d: "1/3" },
    ]);
    const back = removeMoves(posted.items, "mv-d7-", posted.created);
    expect(back.map((i) => i.id)).toEqual(["i-1", "i-2"]);
    expect(removeMoves(many, "mv-x9-")).toBe(many);
  });
});

describe("stock count", () => {
  it.each([
    ["1,250", 1250],
    ["12,5", 12.5],
    ["12,50", 12.5],
    ["١٢٫٥", 12.5],
    ["1,250,5", 12505],
    ["0", 0],
    ["", null],
    ["كتير", null],
  ])("reads %j as %j", (typed, value) => {
    expect(readCount(typed)).toBe(value);
  });

  it("posts exactly the difference, nothing for a matching count", () => {
    const stock = [
      item("i-1", [move("m-1", 1250, 0)]),
      item("i-2", [move("m-2", 10, 0, { w: "w-b" })]),
    ];
    expect(countDifference(1250, "1,250")).toBe(0);
    const none = postCount(stock, "main", "المخزن الرئيسي", { "i-1": "1,250" });
    expect(none.n).toBe(0);
    expect(none.items).toBe(stock);
    const b = postCount(stock, "w-b", "مخزن ب", { "i-2": "12,5" }, 1e12);
    expect(b.n).toBe(1);
    const added = b.items[1]!.m[1]!;
    expect(added).toMatchObject({
      qi: 2.5,
      qo: 0,
      w: "w-b",
      t: "تسوية جرد في مخزن ب: العد 12.5 والرصيد 10",
    });
    expect(added.id).toMatch(new RegExp(`^tk-${(1e12).toString(36)}[0-9a-z]+-i-2$`));
    expect(warehouseBalance(b.items[1]!, "w-b")).toBe(12.5);
  });
});

describe("dates of moves", () => {
  it("today's moves compare days: 5/3 and 5/03 are today, last year's 5/3 is not", () => {
    const thisYear = NOW.getTime();
    const lastYear = new Date(2025, 2, 5).getTime();
    const stock = [
      item("i-1", [
        move("a", 1, 0, { d: "5/3", ts: thisYear }),
        move("b", 1, 0, { d: "5/03/2026", ts: thisYear + 1 }),
        move("c", 1, 0, { d: "5/3", ts: lastYear }),
        move("d", 1, 0, { d: "4/3/2026", ts: thisYear }),
      ]),
    ];
    expect(todaysMoves(stock, NOW).map((r) => r.move.id)).toEqual(["b", "a"]);
  });

  it("the report filters by period, direction and text and orders newest first", () => {
    const stock = [
      item(
        "i-1",
        [
          move("old", 5, 0, { d: "1/1/2026" }),
          move("week", 0, 2, { d: "1/3/2026" }),
          move("now", 3, 0, { d: "5/3/2026" }),
          move("bad", 1, 0, { d: "امبارح" }),
        ],
        { name: "فول" },
      ),
    ];
    const ids = (f: Parameters<typeof movementReport>[1]) =>
      movementReport(stock, f, NOW).rows.map((r) => r.move.id);
    expect(ids({ period: "w" })).toEqual(["now", "week"]);
    expect(ids({ period: "t" })).toEqual(["now"]);
    expect(ids({ period: "a", dir: "in" })).toEqual(["now", "old", "bad"]);
    expect(ids({ period: "m", text: "عدس" })).toEqual([]);
  });
});

describe("overview and purchase suggestion", () => {
  it("values stock at the last purchase price per currency and counts the unpriced", () => {
    const stock = [
      item("i-1", [
        move("m1", 10, 0, { c: 5, cc: "EGP" }),
        move("m2", 10, 0, { c: 6, cc: "EGP" }),
        move("m3", 0, 5),
      ]),
      item("i-2", [move("m4", 2, 0)], { min: 3 }),
      item("i-3", []),
    ];
    const view = overview(stock);
    expect(view).toMatchObject({ items: 3, out: 1, unpriced: 1, value: { EGP: 90 } });
    expect(view.low.map((i) => i.id)).toEqual(["i-2"]);
  });

  it("suggests what lasts the cover period, ignoring transfers and counts", () => {
    const stock = [
      item("i-1", [
        move("m1", 100, 0, { d: "1/1/2026" }),
        move("m2", 0, 30, { d: "1/3/2026", t: "بيع" }),
        move("tr-1-o", 0, 50, { d: "2/3/2026", t: "نقل بين المخازن: من أ إلى ب" }),
        move("tr-1-i", 50, 0, { d: "2/3/2026", t: "نقل بين المخازن: من أ إلى ب" }),
      ]),
      item("i-2", [move("m3", 5, 0, { d: "1/3/2026" })]),
    ];
    const rows = purchaseSuggestion(stock, 30, 60, NOW);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ balance: 70, out: 30, buy: 0 });
    expect(rows[0]!.cover).toBe(70);
    expect(purchaseSuggestion(stock, 30, 90, NOW)[0]!.buy).toBe(20);
  });
});
