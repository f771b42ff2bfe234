import { describe, expect, it } from "vitest";
import { type Item } from "./items";
import { existingMatches, nameSuggestions } from "./itemNames";
import { catalogueNames } from "./sections";

const item = (id: string, name: string, qi = 0, extra: Partial<Item> = {}): Item => ({
  id,
  name,
  unit: "كيلو",
  m: qi ? [{ id: "m-" + id, d: "1/3/2026", t: "رصيد", qi, qo: 0 }] : [],
  ...extra,
});

describe("item-name suggestions", () => {
  const cat = catalogueNames([
    {
      id: "s",
      name: "مكسرات",
      unit: "كيلو",
      items: Array.from({ length: 16 }, (_, i) => `لوز ${i + 1}`).concat(["لوز محمص"]),
    },
  ]);

  it("items first (at most 6), then the caller's names (at most 4), then the catalogue (at most 8)", () => {
    const items = Array.from({ length: 7 }, (_, i) => item(`i-${i}`, `لوز ${i + 1}`));
    const extras = [
      "لوز اضافي أ",
      "لوز اضافي ب",
      "لوز اضافي ج",
      "لوز اضافي د",
      "لوز اضافي ه",
      "سكر",
    ];
    const got = nameSuggestions(items, "لوز", extras, cat);
    expect(got.map((s) => s.kind)).toEqual([
      ...Array(6).fill("item"),
      ...Array(4).fill("extra"),
      ...Array(8).fill("cat"),
    ]);
    // A catalogue name already offered as an item is not offered again.
    const names = got.map((s) => s.name);
    expect(new Set(names).size).toBe(names.length);
    expect(names.filter((n) => n === "لوز 1")).toHaveLength(1);
  });

  it("an item shows its balance, unit and section; a catalogue name its section", () => {
    const got = nameSuggestions([item("i-1", "لوز 1", 12.5, { sec: "مكسرات" })], "لوز 1", [], cat);
    expect(got[0]).toMatchObject({ kind: "item", info: "الرصيد 12.5 كيلو · مكسرات" });
    expect(got.find((s) => s.kind === "cat")).toMatchObject({ name: "لوز 10", info: "مكسرات" });
    expect(nameSuggestions([item("i-1", "لوز")], "  ", ["لوز"], cat)).toEqual([]);
  });
});

describe("the new-item form's existing items", () => {
  it("lists up to 5 by name key and marks an exact match", () => {
    const items = Array.from({ length: 6 }, (_, i) => item(`i-${i}`, `أرز ${i}`, i));
    const near = existingMatches(items, "ارز");
    expect(near.rows).toHaveLength(5);
    expect(near.exact).toBe(false);
    expect(near.rows[3]!.text).toBe("موجود عندك · الرصيد 3 كيلو · اضغط لفتحه");
    expect(existingMatches(items, " ارز  2 ").exact).toBe(true);
  });
});
