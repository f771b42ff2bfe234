import { describe, expect, it } from "vitest";
import { type Item } from "./items";
import {
  NO_ROOM,
  type Section,
  catalogue,
  catalogueNames,
  mergeSections,
  readUserSections,
  saveUserSections,
  suggestNames,
  withSectionItems,
} from "./sections";
import { BASE_SECTIONS } from "./sectionsData";

const sec = (id: string, name: string, items: string[], unit = "كيلو"): Section => ({
  id,
  name,
  unit,
  items,
});

describe("merging sections into the saved list", () => {
  it("matches by id or name, adds only missing names, appends unknown sections whole", () => {
    const saved = [sec("a", "مكسرات", ["لوز", "كاجو"]), sec("b", "توابل", ["كمون"])];
    const merged = mergeSections(saved, [
      sec("a", "اسم تاني", [" لوز ", "فستق"]),
      sec("x", "توابل", ["كمون", "شطة"]),
      sec("c", "ألبان", ["جبنة"]),
    ]);
    expect(merged.map((s) => [s.id, s.name, s.items])).toEqual([
      ["a", "مكسرات", ["لوز", "كاجو", "فستق"]],
      ["b", "توابل", ["كمون", "شطة"]],
      ["c", "ألبان", ["جبنة"]],
    ]);
    expect(saved[0]!.items).toEqual(["لوز", "كاجو"]);
  });
});

describe("the catalogue", () => {
  it("the user's sections replace the general ones; a name stays in its first section, sorted", () => {
    const mine = [sec("m1", "قسمي", ["زيت", "أرز", "عدس أصفر"]), sec("m2", "تاني", ["أرز", "ملح"])];
    const cat = catalogue(mine);
    expect(cat.slice(0, 2).map((s) => [s.name, s.items])).toEqual([
      ["قسمي", ["أرز", "زيت", "عدس أصفر"]],
      ["تاني", ["ملح"]],
    ]);
    expect(cat.some((s) => s.id === BASE_SECTIONS[0]!.id)).toBe(false);
    expect(
      catalogue([])
        .slice(0, BASE_SECTIONS.length)
        .map((s) => s.id),
    ).toEqual(BASE_SECTIONS.map((s) => s.id));
    // "عدس أصفر" of the ready-made sections stays under the user's section only.
    const lentils = cat.filter((s) => s.items.includes("عدس أصفر"));
    expect(lentils.map((s) => s.name)).toEqual(["قسمي"]);
  });

  it.each([
    // The whole query at the start, then a word starting with the first query word, then
    // the rest; shorter names first within a rank.
    ["لوز", ["لوز", "لوز مقشر", "لوز بقشره", "كاجو باللوز"]],
    ["مقشر لوز", ["لوز مقشر"]],
    ["أرز", ["ارز", "أرز بسمتي", "بسمتي ارز"]],
    [" ", []],
  ])("%j suggests %j", (query, names) => {
    const cat = [
      sec("s", "ق", ["كاجو باللوز", "لوز بقشره", "لوز مقشر", "لوز"]),
      sec("t", "ر", ["بسمتي ارز", "أرز بسمتي", "ارز"]),
    ];
    expect(suggestNames(catalogueNames(cat), query).map((n) => n.name)).toEqual(names);
  });

  it("offers at most 8 names", () => {
    const many = sec(
      "s",
      "ق",
      Array.from({ length: 12 }, (_, i) => `صنف ${i}`),
    );
    expect(suggestNames(catalogueNames([many]), "صنف")).toHaveLength(8);
  });
});

describe("a section's names as items", () => {
  it("opens only the names not yet items, with the section's unit and name", () => {
    const items: Item[] = [{ id: "i-1", name: "لوز ", unit: "كيلو", m: [] }];
    const section = sec("a", "مكسرات", ["لوز", "كاجو", " فستق "], "علبة");
    const { items: next, n } = withSectionItems(items, section, 1);
    expect(n).toBe(2);
    expect(next.slice(1).map((i) => [i.name, i.unit, i.sec, i.m.length])).toEqual([
      ["كاجو", "علبة", "مكسرات", 0],
      ["فستق", "علبة", "مكسرات", 0],
    ]);
    const again = withSectionItems(next, section, 2);
    expect(again).toEqual({ items: next, n: 0 });
  });
});

describe("the saved list", () => {
  it("reads back what was saved; a full storage says so; unreadable text is no list", () => {
    const data = new Map<string, string>();
    const storage = {
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
    };
    expect(saveUserSections([sec("a", "مكسرات", ["لوز"])], storage)).toBe("");
    expect(readUserSections(storage)).toEqual([sec("a", "مكسرات", ["لوز"])]);
    const full = {
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    };
    expect(saveUserSections([sec("b", "ب", [])], full)).toBe(NO_ROOM);
    data.set("acct.secx.v1", "{not json");
    expect(readUserSections(storage)).toEqual([]);
  });
});
