import { describe, expect, it } from "vitest";
import {
  type DrugCatalogue,
  drugLetters,
  drugSectionRows,
  drugSuggestions,
  drugsEnabled,
  prepareCatalogue,
} from "./drugs";

// A small catalogue in the shipped format; the rows' order is the file order.
const catalogue: DrugCatalogue = {
  v: "t1",
  src: "test",
  c: ["مسكنات", "مضادات حيوية"],
  r: [
    ["Cetal 500mg", "سيتال", "Paracetamol", 0],
    ["Panadol Extra", "بانادول اكسترا", "Paracetamol + Caffeine", 0],
    ["Augmentin 1g", "أوجمنتين", "Amoxicillin + Clavulanic Acid", 1],
    ["Paramol", "بارامول", "Paracetamol", 0],
    ["Amoxil", "اموكسيل", "Amoxicillin", 1],
  ],
};

describe("drug suggestions", () => {
  const prepared = prepareCatalogue(catalogue);

  it.each([
    // Rows whose key starts with the first word come first, then file order.
    ["para", ["Paramol", "Cetal 500mg", "Panadol Extra"]],
    ["amox", ["Amoxil", "Augmentin 1g"]],
    ["paracetamol caffeine", ["Panadol Extra"]],
    ["اوجمنتين", ["Augmentin 1g"]],
    ["   ", []],
  ])("%j offers %j", (query, names) => {
    expect(drugSuggestions(prepared, query).map((s) => s.name)).toEqual(names);
  });

  it("shows the ingredients lower-cased with the category, cut to 70 characters", () => {
    expect(drugSuggestions(prepared, "augmentin")[0]?.info).toBe(
      "amoxicillin + clavulanic acid · مضادات حيوية",
    );
    const long = prepareCatalogue({ ...catalogue, r: [["X", "x", "A".repeat(90), 0]] });
    expect(drugSuggestions(long, "x")[0]?.info).toHaveLength(70);
  });

  it("is on only when the setting holds 1", () => {
    expect(drugsEnabled({ getItem: () => "1" })).toBe(true);
    expect(drugsEnabled({ getItem: () => null })).toBe(false);
  });
});

describe("the drug section", () => {
  const prepared = prepareCatalogue({
    ...catalogue,
    r: [
      ...catalogue.r,
      ["amoxicillin generic", "اموكسيسيلين", "Amoxicillin", 1],
      ["3TC", "", "x", 0],
    ],
  });

  it("lists by trade name, narrowed by a first letter in any case and by words", () => {
    const names = (letter: string, query: string) =>
      drugSectionRows(prepared, letter, query).map((r) => r.name);
    expect(names("", "")).toEqual([
      "3TC",
      "amoxicillin generic",
      "Amoxil",
      "Augmentin 1g",
      "Cetal 500mg",
      "Panadol Extra",
      "Paramol",
    ]);
    expect(names("A", "")).toEqual(["amoxicillin generic", "Amoxil", "Augmentin 1g"]);
    expect(names("P", "paracetamol")).toEqual(["Panadol Extra", "Paramol"]);
    expect(drugLetters(prepared)).toEqual(["A", "C", "P"]);
  });
});
