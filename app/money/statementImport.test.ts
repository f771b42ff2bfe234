import { describe, expect, it } from "vitest";
import type { CashBox } from "./cash";
import {
  FILE_EMPTY,
  NO_DATE_OR_TEXT,
  NO_HEADER,
  NO_ROWS,
  importDate,
  importedText,
  previewImport,
  readStatementRows,
} from "./statementImport";

describe("importDate", () => {
  it.each([
    ["46086", "5/3/2026"],
    ["46086.5", "5/3/2026"],
    ["05/03/2026", "5/03/2026"],
    [" 12/1 ", "12/1"],
  ])("%j → %j", (cell, date) => {
    expect(importDate(cell)).toBe(date);
  });
});

describe("readStatementRows", () => {
  const header = ["التاريخ", "بيان المعاملة", "وارد", "صادر"];

  it("finds the header in the first sheet that has one and reads the rows after it", () => {
    const sheets = [
      [],
      [["كشف بنك"], ["ملاحظة"]],
      [
        ["بنك مصر"],
        header,
        ["46086", " إيداع ", "1,000.00", ""],
        ["6/3/2026", "رسوم", "", "15 ج"],
        ["", "بدون تاريخ", "5", ""],
        ["7/3/2026", "بدون مبلغ", "", ""],
      ],
    ];
    expect(readStatementRows(sheets)).toEqual([
      { d: "5/3/2026", t: "إيداع", inn: 1000, out: 0 },
      { d: "6/3/2026", t: "رسوم", inn: 0, out: 15 },
    ]);
  });

  it("matches other header words by substring", () => {
    const rows = readStatementRows([
      [
        ["تاريخ الحركة", "البيان", "مدين", "دائن عليه"],
        ["1/1", "x", "", "9"],
      ],
    ]);
    expect(rows).toEqual([{ d: "1/1", t: "x", inn: 0, out: 9 }]);
  });

  it.each([
    ["no sheet with rows", [[]], FILE_EMPTY],
    [
      "no header row",
      [
        [
          ["a", "b"],
          ["1", "2"],
        ],
      ],
      NO_HEADER,
    ],
    [
      "no description column",
      [
        [
          ["التاريخ", "وارد", "صادر"],
          ["1/1", "5", ""],
        ],
      ],
      NO_DATE_OR_TEXT,
    ],
    ["no usable row", [[header, ["1/1", "", "5", ""]]], NO_ROWS],
  ])("refuses %s", (_, sheets, message) => {
    expect(readStatementRows(sheets)).toBe(message);
  });
});

describe("previewImport", () => {
  it("skips rows the box already has, so a second import adds nothing", () => {
    const rows = [
      { d: "5/3/2026", t: "إيداع", inn: 1000, out: 0 },
      { d: "6/3/2026", t: "رسوم", inn: 0, out: 15 },
    ];
    const box: CashBox = { id: "k1", name: "بنك", cur: "EGP", e: [{ id: "e1", ...rows[0]! }] };
    const first = previewImport(box, rows);
    expect(first.fresh).toEqual([rows[1]]);
    expect(first).toMatchObject({ duplicates: 1, inn: 0, out: 15 });
    const again = previewImport({ ...box, e: [...box.e, { id: "e2", ...rows[1]! }] }, rows);
    expect(again.fresh).toEqual([]);
    expect(again.duplicates).toBe(2);
  });

  it("reports what was added", () => {
    expect(importedText(3, "بنك مصر", 0)).toBe("اتضافت 3 حركة في «بنك مصر».");
    expect(importedText(1, "بنك مصر", 2)).toBe("اتضافت 1 حركة في «بنك مصر» وتم تخطي 2 مكررة.");
  });
});
