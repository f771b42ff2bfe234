import { describe, expect, it } from "vitest";
import { phoneForLinks } from "./phone";
import { compareNames, matchKey, nameKey, searchKey } from "./textKeys";

describe("Arabic text keys", () => {
  // name, nameKey, searchKey, matchKey
  it.each([
    ["أحمد", "احمد", "احمد", "احمد"],
    ["إسلام", "اسلام", "اسلام", "اسلام"],
    ["آمنة", "امنه", "امنه", "امنه"],
    ["ٱلرحمن", "ٱلرحمن", "الرحمن", "الرحمن"],
    ["مصطفى", "مصطفي", "مصطفي", "مصطفي"],
    ["شركة", "شركه", "شركه", "شركه"],
    ["مُحَمَّد", "محمد", "محمد", "محمد"],
    ["مـــحمد", "محمد", "محمد", "محمد"],
    ["مؤمن", "مؤمن", "مومن", "مؤمن"],
    ["هانئ", "هانئ", "هاني", "هانئ"],
    ["هٰذا", "هٰذا", "هٰذا", "هذا"],
    ["  Ahmed   ALI ", "ahmed ali", "ahmed ali", "ahmed   ali"],
    ["محل ٣", "محل ٣", "محل 3", "محل 3"],
  ])("%j → name %j, search %j, match %j", (text, name, search, match) => {
    expect(nameKey(text)).toBe(name);
    expect(searchKey(text)).toBe(search);
    expect(matchKey(text)).toBe(match);
  });

  it("makes spellings of one name meet", () => {
    const spellings = ["أسامة مصطفى", "اسامه مصطفي", "أُسامة  مصطفـى"];
    expect(new Set(spellings.map(nameKey)).size).toBe(1);
    expect(new Set(spellings.map(searchKey)).size).toBe(1);
  });
});

describe("name order", () => {
  it("sorts Arabic names alphabetically and digit runs as numbers", () => {
    const names = ["محل 10", "بكر", "محل 2", "أحمد", "ثابت"];
    expect([...names].sort(compareNames)).toEqual(["أحمد", "بكر", "ثابت", "محل 2", "محل 10"]);
  });

  it("treats case and marks as the same base letters", () => {
    expect(compareNames("Ali", "ali")).toBe(0);
    expect(compareNames("مُحمد", "محمد")).toBe(0);
  });
});

describe("phone for links", () => {
  it.each([
    ["01012345678", "201012345678"],
    ["00966501234567", "966501234567"],
    ["+20 10 1234 5678", "201012345678"],
    ["٠١٠١٢٣٤٥٦٧٨", "201012345678"],
    ["۰۱۰-۱۲۳۴-۵۶۷۸", "201012345678"],
    ["(010) 1234 5678", "201012345678"],
    ["", ""],
    [undefined, ""],
  ])("%j → %j", (typed, expected) => {
    expect(phoneForLinks(typed)).toBe(expected);
  });
});
