import { describe, expect, it } from "vitest";
import { fuzzyScore, topByScore } from "./fuzzy";

describe("fuzzy score", () => {
  it.each([
    ["empty query", "", "محمد", 0],
    ["empty name", "محمد", "  ", 0],
    ["name starts with the query", "محم", "محمد علي", 100],
    ["diacritics and hamza folded", "احمد", "أَحْمَد", 100],
    ["taa marbuta folded", "شركه النور", "شركة النور للتجارة", 100],
    ["contained", "محمد", "أحمد محمد", 90],
    ["every word, other order", "علي محمد", "محمد حسن علي", 80],
    // Query pairs مح حم مد دد: three of four in "محمد" gives 0.75.
    ["misspelling above the share", "محمدد", "محمد", 45],
    // Pairs مح حم مو ود: two of four is below 0.6.
    ["misspelling below the share", "محمود", "محمد", 0],
    ["one letter is never compared by pairs", "ز", "محمد", 0],
    ["one letter contained", "م", "أحمد", 90],
    ["every word, even single letters", "ا ب", "جاب", 80],
    // Pairs of "ابوبكري" without the space: five of six are in the name.
    ["pairs are taken with spaces removed", "ابو بكرى", "ابوبكر", 50],
  ])("%s", (_name, query, name, score) => {
    expect(fuzzyScore(query, name)).toBe(score);
  });

  it("ranks best first, is asymmetric, and drops names that do not match", () => {
    const names = ["أحمد محمد", "سعيد", "مُحمّد", "محمود"];
    expect(topByScore("محمد", names, (n) => n, 6)).toEqual([
      { record: "مُحمّد", score: 100 },
      { record: "أحمد محمد", score: 90 },
      // Query pairs مح حم مد: two of three are in the name.
      { record: "محمود", score: 40 },
    ]);
    expect(topByScore("محمد", names, (n) => n, 1)).toHaveLength(1);
  });
});
