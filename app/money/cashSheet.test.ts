import { describe, expect, it } from "vitest";
import { dayNumber } from "../core/values";
import type { CashBox } from "./cash";
import {
  sheetDocument,
  sheetPdfFile,
  sheetView,
  sheetWorkbookFile,
  sheetWorkbookRows,
} from "./cashSheet";

const box: CashBox = {
  id: "k1",
  name: "بنك/مصر",
  cur: "EGP",
  ty: "bank",
  e: [
    { id: "e1", d: "1/3/2026", t: "رصيد افتتاحي", inn: 1000, out: 0 },
    { id: "e2", d: "5/3/2026", t: "رسوم بنك", inn: 0, out: 1200.5 },
    { id: "e3", d: "أول الشهر", t: "رسوم قديمة", inn: 0, out: 10 },
    { id: "e4", d: "9/3/2026", t: "إيداع", inn: 300.25, out: 0, hl: true },
  ],
};
const now = new Date(2026, 2, 10, 12);

describe("statement sheet", () => {
  it.each([
    ["no filter", "", null, null, ["e1", "e2", "e3", "e4"], 1300.25, 1210.5, 89.75],
    ["search in the description", "رسوم", null, null, ["e2", "e3"], 0, 1210.5, -210.5],
    [
      "a range keeps the unreadable date",
      "",
      dayNumber(2026, 3, 2),
      dayNumber(2026, 3, 5),
      ["e2", "e3"],
      0,
      1210.5,
      -210.5,
    ],
    ["nothing listed", "غير موجود", null, null, [], 0, 0, 0],
  ] as const)("%s", (_, search, from, to, ids, inn, out, last) => {
    const view = sheetView(box, { search, from, to }, now);
    expect(view.rows.map((r) => r.entry.id)).toEqual(ids);
    expect([view.inn, view.out, view.last]).toEqual([inn, out, last]);
  });

  it("exports the filtered rows with their running balance over the whole box", () => {
    const view = sheetView(box, { search: "", from: dayNumber(2026, 3, 9), to: null }, now);
    expect(sheetWorkbookRows(box, view, "جنيه مصري")).toEqual([
      ["بنك/مصر (جنيه مصري)"],
      ["إجمالي وارد", 300.25, "إجمالي صادر", 10, "الرصيد", 89.75],
      [],
      ["التاريخ", "بيان المعاملة", "وارد", "صادر", "الرصيد"],
      ["أول الشهر", "رسوم قديمة", "", 10, -210.5],
      ["9/3/2026", "إيداع", 300.25, "", 89.75],
    ]);
    expect(sheetWorkbookFile(box, new Date(Date.UTC(2026, 2, 5, 23)))).toBe(
      "كشف-بنك/مصر-2026-03-05.xls",
    );
    expect(sheetPdfFile(box, now)).toBe("كشف-الخزينة-بنك-مصر-10-03-2026.pdf");
  });

  it("paints totals, starred rows, a footer and the filters that are set", () => {
    const view = sheetView(box, { search: "رسوم", from: null, to: null }, now);
    const doc = sheetDocument(
      box,
      view,
      "جنيه مصري",
      { search: "رسوم", from: "2026-03-02", to: "" },
      now,
    );
    expect(doc.title).toBe("كشف الخزينة");
    expect(doc.meta).toEqual([
      "بنك/مصر (جنيه مصري)",
      "التاريخ: 10/03/2026",
      "من 02/03/2026 · بحث: رسوم",
    ]);
    expect(doc.blocks[0]).toEqual({
      k: "kv",
      strong: true,
      items: [
        ["إجمالي وارد", "0"],
        ["إجمالي صادر", "1,210.5"],
        ["الرصيد", "-210.5"],
      ],
    });
    const all = sheetDocument(
      box,
      sheetView(box, { search: "", from: null, to: null }, now),
      "جنيه مصري",
      { search: "", from: "", to: "" },
      now,
    );
    expect(all.meta).toHaveLength(2);
    const table = all.blocks[1]!;
    expect(table.k === "table" && [table.rows[3], table.foot, table.w, table.tc]).toEqual([
      ["9/3/2026", "★ إيداع", "300.25", "", "89.75"],
      ["", "الإجمالي", "1,300.25", "1,210.5", "89.75"],
      [0.14, 0.36, 0.16, 0.16, 0.18],
      1,
    ]);
  });
});
