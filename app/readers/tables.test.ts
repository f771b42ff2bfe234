import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import type { CashBox } from "../money/cash";
import { sheetView, sheetWorkbookName, sheetWorkbookRows } from "../money/cashSheet";
import { importEntries, previewImport, readStatementRows } from "../money/statementImport";
import { spreadsheetXml } from "../export/spreadsheet";
import { formatLabel, readTables, textSheets } from "./tables";

const fixture = (name: string) =>
  new Uint8Array(readFileSync(new URL("./fixtures/" + name, import.meta.url)));

const emptyBox: CashBox = { id: "k1", name: "بنك مصر", cur: "EGP", ty: "bank", e: [] };

/** Reads a file as the statement import does, then imports it twice into one box. */
async function importTwice(name: string, bytes: Uint8Array) {
  const rows = readStatementRows((await readTables(bytes, name)).map((s) => s.rows));
  if (typeof rows === "string") throw new Error(rows);
  const first = previewImport(emptyBox, rows);
  const box = { ...emptyBox, e: importEntries(first.fresh) };
  return { rows, first, second: previewImport(box, rows) };
}

// bank.fods has a notes sheet first, then a title row, a header of other words than the
// usual ones ("تاريخ العملية", "البيان", "داخل", "منصرف"), real date cells, a formula
// summing 0.1 and 0.2, and a last row without an amount. make-fixtures.sh writes the rest.
const serialDates = [
  { d: "5/3/2026", t: "إيداع نقدي", inn: 1000.5, out: 0 },
  { d: "6/3/2026", t: "رسوم & عمولة", inn: 0, out: 15 },
  { d: "7/3/2026", t: "تحويل من الخزينة", inn: 250, out: 0 },
  { d: "8/3/2026", t: "فوايد", inn: 0.3, out: 0 },
];
// Text formats carry the date as shown (05/03/2026); only the day's leading zero goes.
const shownDates = serialDates.map((r) => ({ ...r, d: r.d.replace(/\/(\d)\//, "/0$1/") }));

describe("statement files written by LibreOffice", () => {
  it.each([
    ["bank.xlsx", "xlsx/zip", serialDates],
    ["bank.xlsm", "xlsx/zip", serialDates],
    ["bank.xls", "xls قديم (BIFF)", serialDates],
    ["bank-html.xls", "نص/HTML/XML/csv", shownDates],
    ["bank.csv", "نص/HTML/XML/csv", shownDates],
  ])(
    "%s (%s): header found by its words, dates read, a second import all duplicates",
    async (name, label, expected) => {
      const bytes = fixture(name);
      expect(formatLabel(bytes)).toBe(label);
      const { rows, first, second } = await importTwice(name, bytes);
      expect(rows).toEqual(expected);
      expect(first.fresh).toHaveLength(4);
      expect(second.fresh).toEqual([]);
      expect(second.duplicates).toBe(4);
    },
  );

  it("keeps the sheet names, and drops the sheets and rows that hold nothing", async () => {
    const sheets = await readTables(fixture("bank.xls"), "bank.xls");
    expect(sheets.map((s) => s.name)).toEqual(["ملاحظات", "كشف بنك مصر"]);
    expect(sheets[1]!.rows[0]).toEqual(["كشف حساب بنك مصر - مارس"]);
  });
});

describe("the application's own statement export", () => {
  const box: CashBox = {
    ...emptyBox,
    e: [
      { id: "e1", d: "5/3/2026", t: "رصيد افتتاحي", inn: 5000, out: 0 },
      { id: "e2", d: "6/3/2026", t: "رسوم & <عمولة>", inn: 0, out: 15.5 },
      { id: "e3", d: "7/3/2026", t: "تحويل من الخزينة", inn: 250, out: 0, hl: true },
    ],
  };
  const xml = spreadsheetXml(
    sheetWorkbookName(box),
    sheetWorkbookRows(box, sheetView(box, { search: "", from: null, to: null }), "جنيه مصري"),
  );

  it("is the committed fixture, and imports back into an empty box as the same entries", async () => {
    expect(new TextDecoder().decode(fixture("app-export.xls"))).toBe(xml);
    const { rows, second } = await importTwice("app-export.xls", fixture("app-export.xls"));
    expect(rows).toEqual(box.e.map(({ d, t, inn, out }) => ({ d, t, inn, out })));
    expect(second.duplicates).toBe(3);
  });

  it("into the box it came from adds nothing", async () => {
    const rows = readStatementRows(
      (await readTables(fixture("app-export.xls"), "x.xls")).map((s) => s.rows),
    );
    expect(typeof rows !== "string" && previewImport(box, rows).fresh).toEqual([]);
  });
});

describe("text tables", () => {
  it.each([
    [
      "2003 XML with a prefix, Index, MergeAcross, a DateTime and markup inside Data",
      '<?xml version="1.0"?><ss:Workbook xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">' +
        '<ss:Worksheet ss:Name="A &amp; B"><ss:Table><ss:Row><ss:Cell ss:Index="2"><ss:Data ss:Type="String">x</ss:Data></ss:Cell>' +
        '<ss:Cell ss:MergeAcross="2"><ss:Data ss:Type="DateTime">2026-03-05T00:00:00.000</ss:Data></ss:Cell>' +
        '<ss:Cell><ss:Data ss:Type="String"><B>a</B>&lt;b</ss:Data></ss:Cell></ss:Row><ss:Row></ss:Row></ss:Table></ss:Worksheet>' +
        "<ss:Worksheet><ss:Table><ss:Row><ss:Cell><ss:Data>1</ss:Data></ss:Cell></ss:Row></ss:Table></ss:Worksheet></ss:Workbook>",
      [
        { name: "A & B", rows: [["", "x", "5/3/2026", "", "", "a<b"]] },
        { name: "ورقة 2", rows: [["1"]] },
      ],
    ],
    [
      "HTML: the inner table only, colspan, entities and white space",
      '<html><body><table><tr><td><table><tr><th>التاريخ</th><th colspan="3">البيان</th></tr>' +
        "<tr><td> 5/3 </td><td>رسوم&nbsp;&amp;\n  عمولة</td></tr><tr><td></td></tr></table></td></tr></table>" +
        "<table><tr><td>ثاني</td></tr></table></body></html>",
      [
        {
          name: "f.xls",
          rows: [
            ["التاريخ", "البيان", "", ""],
            ["5/3", "رسوم & عمولة"],
          ],
        },
        { name: "جدول 2", rows: [["ثاني"]] },
      ],
    ],
    [
      "delimited text",
      "a;b\n\n1;2",
      [
        {
          name: "f.xls",
          rows: [
            ["a", "b"],
            ["1", "2"],
          ],
        },
      ],
    ],
    ["nothing", "\n \n", []],
  ])("%s", (_, text, sheets) => {
    expect(textSheets(text, "f.xls")).toEqual(sheets);
  });

  it("reads UTF-16 text by its byte-order mark", async () => {
    const units = [..."التاريخ,وارد"].flatMap((ch) => [
      ch.charCodeAt(0) & 0xff,
      ch.charCodeAt(0) >> 8,
    ]);
    const sheets = await readTables(Uint8Array.from([0xff, 0xfe, ...units]), "u.csv");
    expect(sheets).toEqual([{ name: "u.csv", rows: [["التاريخ", "وارد"]] }]);
  });
});
