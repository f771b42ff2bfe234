import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { readStatementRows } from "../money/statementImport";
import { readXlsx, xmlText } from "./xlsx";

const fixture = (name: string) =>
  new Uint8Array(readFileSync(new URL("./fixtures/" + name, import.meta.url)));

describe("readXlsx", () => {
  it("reads a workbook written by LibreOffice into the statement's rows", async () => {
    const sheets = await readXlsx(fixture("statement.xlsx"));
    expect(sheets).toHaveLength(1);
    expect(sheets[0]!.rows[1]).toEqual(["التاريخ", "بيان المعاملة", "وارد", "صادر"]);
    expect(readStatementRows(sheets.map((s) => s.rows))).toEqual([
      { d: "5/3/2026", t: "إيداع نقدي", inn: 1000.5, out: 0 },
      { d: "6/3/2026", t: "رسوم & عمولة", inn: 0, out: 15 },
    ]);
  });

  it("refuses what is not a workbook", async () => {
    await expect(readXlsx(fixture("statement.csv"))).rejects.toThrow("zip");
  });

  it("decodes entities", () => {
    expect(xmlText("a &amp; b &#1608; &#x627;")).toBe("a & b و ا");
  });
});
