import { describe, expect, it } from "vitest";
import type { TableBlock } from "../../export/document-painter";
import { exportDocument, exportFileName, exportSheetRows, periodLabel } from "./exportLog";
import { type LogRow, NO_FILTER, logRows } from "./view";

describe("periodLabel", () => {
  it.each([
    ["", "", "كل الفترات"],
    ["2026-03-01", "2026-03-15", "من 1/3/2026 إلى 15/3/2026"],
    ["2026-03-01", "", "من 1/3/2026 إلى ..."],
    ["", "2026-12-31", "من ... إلى 31/12/2026"],
  ])("from %j to %j", (from, to, label) => {
    expect(periodLabel({ from, to })).toBe(label);
  });
});

const T = new Date(2026, 2, 5, 14, 30).getTime();

function manyRows(n: number): LogRow[] {
  return logRows(
    Array.from({ length: n }, (_, i) => ({
      id: "a-" + i,
      t: T + i,
      uid: "",
      un: "",
      a: "إضافة عميل: " + i,
    })),
    [{ id: "au1", at: T + n, kind: "ledger", what: "سعيد: رصيد", why: "مكررة", by: "منى" }],
  );
}

describe("exports", () => {
  it("writes the heading rows, then one row per record with the reason", () => {
    const sheet = exportSheetRows(manyRows(2), { ...NO_FILTER, from: "2026-03-05" }, "كلفورا");
    expect(sheet.slice(0, 6)).toEqual([
      ["كلفورا"],
      ["سجل النشاط"],
      ["الفترة: من 5/3/2026 إلى ...", "عدد السجلات: 3"],
      [],
      ["م", "التاريخ", "الوقت", "المستخدم", "النوع", "العملية", "السبب"],
      [1, "5/3/2026", "02:30 م", "منى", "حذف", "سعيد: رصيد", "مكررة"],
    ]);
    expect(sheet).toHaveLength(8);
  });

  it.each([
    [10, 11, "عدد السجلات: 11"],
    [1500, 1500, "عدد السجلات: 1500 من 1501"],
  ])("a list of %i sentences keeps %i rows", (n, kept, countLine) => {
    const rows = manyRows(n);
    expect(exportSheetRows(rows, NO_FILTER, "كلفورا")).toHaveLength(5 + kept);
    const doc = exportDocument(rows, NO_FILTER);
    expect(doc.meta).toEqual(["الفترة: كل الفترات", countLine]);
    const table = doc.blocks[0] as TableBlock;
    expect(table.rows).toHaveLength(kept);
    expect(table.rows[0]).toEqual([
      1,
      "5/3/2026 02:30 م",
      "منى",
      "حذف",
      "سعيد: رصيد (السبب: مكررة)",
    ]);
  });

  it("names the files by today's date", () => {
    expect(exportFileName("xls", new Date(2026, 2, 5))).toBe("سجل-النشاط-05-03-2026.xls");
    expect(exportFileName("pdf", new Date(2026, 11, 25))).toBe("سجل-النشاط-25-12-2026.pdf");
  });
});
