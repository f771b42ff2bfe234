import { describe, expect, it } from "vitest";
import { compareNames } from "../core/values";
import { type Item, type Move } from "./items";
import { NO_FILTER, itemList, letters, warehouseItems } from "./lists";

const mv = (qi: number, qo: number, w?: string): Move => ({
  id: "m",
  d: "1/3/2026",
  t: "حركة",
  qi,
  qo,
  ...(w ? { w } : {}),
});
const item = (name: string, moves: Move[], extra: Partial<Item> = {}): Item => ({
  id: name,
  name,
  unit: "كيلو",
  m: moves,
  ...extra,
});

const stock = [
  item("سكر", [mv(10, 0)], { min: 12, ts: 3 }),
  item("أرز", [mv(50, 0), mv(0, 20, "w-b")], { ts: 1, bc: "622100" }),
  item("عدس", [], { unit: "شيكارة", ts: 2 }),
  item("ارز بسمتي", [mv(5, 0, "w-b")], { ts: 4 }),
];
const names = (f: Partial<typeof NO_FILTER>) =>
  itemList(stock, { ...NO_FILTER, ...f }, compareNames).rows.map((r) => r.item.name);

describe("the items list", () => {
  it.each([
    ["by name", { sort: "name" }, ["أرز", "ارز بسمتي", "سكر", "عدس"]],
    ["highest balance first", { sort: "high" }, ["أرز", "سكر", "ارز بسمتي", "عدس"]],
    ["lowest balance first", { sort: "low" }, ["عدس", "ارز بسمتي", "سكر", "أرز"]],
    ["newest change first", { sort: "new" }, ["ارز بسمتي", "سكر", "عدس", "أرز"]],
    ["search by name key", { query: "ارز" }, ["أرز", "ارز بسمتي"]],
    ["search by barcode", { query: "2210" }, ["أرز"]],
    ["unit", { unit: "شيكارة" }, ["عدس"]],
    ["first letter", { letter: "ا" }, ["أرز", "ارز بسمتي"]],
    ["status low", { status: "low" }, ["سكر"]],
    ["status out", { status: "out" }, ["عدس"]],
    // In warehouse b, rice is at −20: out.
    ["warehouse balance decides the status", { wh: "w-b", status: "out" }, ["أرز", "سكر", "عدس"]],
  ] as const)("%s", (_, filter, expected) => {
    expect(names(filter)).toEqual(expected);
  });

  it("counts each status before the status filter, lists the units and the filters set", () => {
    const view = itemList(stock, { ...NO_FILTER, status: "ok", unit: "كيلو" }, compareNames);
    expect(view.counts).toEqual({ "": 3, ok: 2, low: 1, out: 0 });
    expect(view.units).toEqual(["شيكارة", "كيلو"]);
    expect(view.active).toBe(2);
    expect(itemList(stock, { ...NO_FILTER, query: "x", sort: "low" }, compareNames).active).toBe(0);
  });
});

describe("letter bar and warehouse lists", () => {
  it("a list gets letters only past 12 names; alef forms are one letter", () => {
    const twelve = Array.from({ length: 12 }, (_, i) => `أ${i}`);
    expect(letters(twelve, compareNames)).toEqual([]);
    expect(letters([...twelve, "ارز", "بن"], compareNames)).toEqual(["ا", "ب"]);
  });

  it("a warehouse lists non-zero balances, or every item moved there when zeros show", () => {
    const moved = [...stock, item("فول", [mv(3, 0, "w-b"), mv(0, 3, "w-b")])];
    const ids = (zero: boolean, sort: "name" | "bal") =>
      warehouseItems(moved, "w-b", zero, sort, compareNames).map((r) => r.item.name);
    expect(ids(false, "name")).toEqual(["أرز", "ارز بسمتي"]);
    expect(ids(false, "bal")).toEqual(["ارز بسمتي", "أرز"]);
    expect(ids(true, "name")).toEqual(["أرز", "ارز بسمتي", "فول"]);
  });
});
