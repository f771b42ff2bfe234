import { describe, expect, it } from "vitest";
import { cleanFileName, neutraliseFormula, stripXmlIllegal, tableCellText } from "./cells";

describe("neutraliseFormula", () => {
  it.each([
    ['=HYPERLINK("http://x","اضغط")', '\'=HYPERLINK("http://x","اضغط")'],
    ["+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"],
    ["-2+3", "'-2+3"],
    ["@SUM(A1:A9)", "'@SUM(A1:A9)"],
    ["-cmd", "'-cmd"],
    ["=1", "'=1"],
  ])("prefixes a formula-looking text %s", (input, expected) => {
    expect(neutraliseFormula(input)).toBe(expected);
  });

  it.each([
    "-12.5",
    "-1,250.50",
    "+7",
    "-0.75",
    "-.5",
    "-1e-7",
    "-١٢٣",
    "-",
    "عميل - نقدي",
    "12-3",
    "",
  ])("keeps %j as it is", (input) => {
    expect(neutraliseFormula(input)).toBe(input);
  });

  it("never touches number cells, whatever their sign", () => {
    expect(tableCellText(-42.5)).toBe("-42.5");
    expect(tableCellText("=A1")).toBe("'=A1");
  });
});

describe("cleanFileName", () => {
  it.each([
    ["كشف-أحمد/محمود", "كشف-أحمد-محمود"],
    ['a\\b:c*d?e"f<g>h|i', "a-b-c-d-e-f-g-h-i"],
    ["سطر\nجديد\tوتاب\u0000", "سطر-جديد-وتاب-"],
    ["شركة النور 2026.xls", "شركة النور 2026.xls"],
  ])("%j → %j", (input, expected) => {
    expect(cleanFileName(input)).toBe(expected);
  });
});

describe("stripXmlIllegal", () => {
  it("drops controls, non-characters and broken surrogates but keeps tab, line breaks and emoji", () => {
    expect(stripXmlIllegal("a\u0001b\u0008c\u000Bd\u001Fe\uFFFEf\uD800g\uDC00h")).toBe("abcdefgh");
    expect(stripXmlIllegal("س\tص\nع\r😀")).toBe("س\tص\nع\r😀");
  });
});
