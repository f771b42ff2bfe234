import { describe, expect, it } from "vitest";
import { type Item, itemBalance, warehouseBalance } from "./items";
import {
  TRANSIT,
  WAREHOUSE_NAME_TAKEN,
  branchGroups,
  branchIsEmpty,
  overdrawn,
  transfer,
  transferText,
  warehouseCards,
  warehouses,
  withBranch,
  withTransit,
  withWarehouse,
  withWarehouseBranch,
} from "./warehouses";

const stock: Item[] = [
  {
    id: "i-1",
    name: "أرز",
    unit: "كيلو",
    m: [{ id: "m-1", d: "1/3", t: "رصيد", qi: 10, qo: 0, c: 20, cc: "EGP" }],
  },
  { id: "i-2", name: "سكر", unit: "كيلو", m: [{ id: "m-2", d: "1/3", t: "رصيد", qi: 4, qo: 0 }] },
];

describe("warehouses in the settings", () => {
  it("main is implicit, names are unique, transit is added once", () => {
    const one = withWarehouse({ wh: [] }, "مخزن المصنع");
    expect(typeof one).toBe("object");
    const settings = one as { wh: unknown[] };
    expect(warehouses(settings).map((w) => w.name)).toEqual(["المخزن الرئيسي", "مخزن المصنع"]);
    expect(withWarehouse(settings, " مخزن المصنع ")).toBe(WAREHOUSE_NAME_TAKEN);
    expect(withWarehouse(settings, "المخزن الرئيسي")).toBe(WAREHOUSE_NAME_TAKEN);
    const transit = withTransit(settings);
    expect(warehouses(transit).map((w) => w.id)).toContain(TRANSIT);
    expect(withTransit(transit)).toBe(transit);
  });

  it("a branch is empty only when no warehouse and no cash box carries it", () => {
    const withB = withBranch(
      withWarehouse({}, "فرع مخزن") as { wh: { id: string }[] },
      "فرع أكتوبر",
    );
    const branchId = (withB as unknown as { br: { id: string }[] }).br[0]!.id;
    expect(branchIsEmpty(withB, [], branchId)).toBe(true);
    expect(branchIsEmpty(withB, [{ id: "k-1", br: branchId }], branchId)).toBe(false);
    const placed = withWarehouseBranch(withB, withB.wh[0]!.id, branchId);
    expect(branchIsEmpty(placed, [], branchId)).toBe(false);
  });
});

describe("branches view", () => {
  it("groups warehouses and cash boxes per branch with cash per currency", () => {
    const settings = {
      br: [{ id: "b-1", name: "فرع أكتوبر" }],
      wh: [
        { id: "w-a", name: "مخزن أكتوبر", br: "b-1" },
        { id: "w-b", name: "مخزن قديم", br: "b-gone" },
      ],
    };
    const boxes = [
      { id: "k-1", name: "خزنة", cur: "EGP" },
      { id: "k-2", name: "خزنة أكتوبر", cur: "EGP", br: "b-1" },
      { id: "k-3", name: "بنك أكتوبر", cur: "EGP", br: "b-1" },
      { id: "k-4", name: "دولار أكتوبر", cur: "USD", br: "b-1" },
    ];
    const cash: Record<string, number> = { "k-1": 100, "k-2": 0.1, "k-3": 0.2, "k-4": -5 };
    const groups = branchGroups(settings, boxes, (box) => cash[box.id]!);
    expect(
      groups.map((g) => [g.name, g.warehouses.map((w) => w.id), g.boxes.map((b) => b.id), g.cash]),
    ).toEqual([
      ["الفرع الرئيسي", ["main", "w-b"], ["k-1"], { EGP: 100 }],
      ["فرع أكتوبر", ["w-a"], ["k-2", "k-3", "k-4"], { EGP: 0.3, USD: -5 }],
    ]);
  });
});

describe("transfers", () => {
  it("a transfer through transit gives the right balance in each warehouse", () => {
    const sent = transfer(
      stock,
      "main",
      TRANSIT,
      [{ itemId: "i-1", qty: 6 }],
      transferText("send", "الرئيسي", "ب"),
      1,
    );
    const got = transfer(
      sent,
      TRANSIT,
      "w-b",
      [{ itemId: "i-1", qty: 4 }],
      transferText("receive", "", "ب"),
      2,
    );
    const rice = got[0]!;
    expect([
      warehouseBalance(rice, "main"),
      warehouseBalance(rice, TRANSIT),
      warehouseBalance(rice, "w-b"),
    ]).toEqual([4, 2, 4]);
    expect(itemBalance(rice)).toBe(10);
    const [out, into] = rice.m.slice(1);
    expect(out).toMatchObject({ qo: 6 });
    expect(out).not.toHaveProperty("w");
    expect(into).toMatchObject({ qi: 6, w: TRANSIT, t: "إرسال (في الطريق): من الرئيسي إلى ب" });
    expect(out!.id.replace(/-o$/, "")).toBe(into!.id.replace(/-i$/, ""));
    expect(got[1]).toBe(stock[1]);
  });

  it("several items carry the item id in their stamps; zero lines and same warehouses move nothing", () => {
    const moved = transfer(
      stock,
      "main",
      "w-b",
      [
        { itemId: "i-1", qty: 1 },
        { itemId: "i-2", qty: 0 },
      ],
      "نقل",
      1,
    );
    expect(moved[0]!.m[1]!.id).toMatch(/^tr-.*-i-1-o$/);
    expect(moved[1]).toBe(stock[1]);
    expect(transfer(stock, "main", "main", [{ itemId: "i-1", qty: 1 }], "نقل")).toBe(stock);
    expect(overdrawn(stock, "main", [{ itemId: "i-2", qty: 5 }])).toBe(true);
    expect(overdrawn(stock, "main", [{ itemId: "i-2", qty: 4 }])).toBe(false);
  });

  it("warehouse cards value what is there at the last cost, fullest first", () => {
    const moved = transfer(stock, "main", "w-b", [{ itemId: "i-1", qty: 4 }], "نقل", 5);
    const cards = warehouseCards(moved, [
      { id: "w-c", name: "فاضي" },
      { id: "main", name: "الرئيسي" },
      { id: "w-b", name: "ب" },
    ]);
    expect(cards.map((c) => [c.warehouse.id, c.count, c.value.EGP ?? 0])).toEqual([
      ["main", 2, 120],
      ["w-b", 1, 80],
      ["w-c", 0, 0],
    ]);
  });
});
