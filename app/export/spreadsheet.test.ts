import { describe, expect, it } from "vitest";
import { csvText, sheetName, spreadsheetXml } from "./spreadsheet";

const HEAD =
  '<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n' +
  '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">';

describe("spreadsheetXml", () => {
  it("writes the workbook byte for byte", () => {
    const xml = spreadsheetXml("كشف حساب", [["البيان", 1234.5], [], ["A&B <C>"]]);
    expect(xml).toBe(
      HEAD +
        '<Worksheet ss:Name="كشف حساب" ss:RightToLeft="1"><Table>' +
        '<Row><Cell><Data ss:Type="String">البيان</Data></Cell><Cell><Data ss:Type="Number">1234.5</Data></Cell></Row>' +
        "<Row></Row>" +
        '<Row><Cell><Data ss:Type="String">A&amp;B &lt;C&gt;</Data></Cell></Row>' +
        "</Table></Worksheet></Workbook>",
    );
  });

  it.each([
    [0.1 + 0.2, "0.30000000000000004"],
    [1e21, "1e+21"],
    [-7, "-7"],
    [0.1, "0.1"],
  ])("writes the number %s in its shortest exact form", (value, text) => {
    expect(spreadsheetXml("s", [[value]])).toContain(`<Data ss:Type="Number">${text}</Data>`);
  });

  it.each([
    [NaN, "NaN"],
    [Infinity, "Infinity"],
    [true, "true"],
    [null, "null"],
  ])("writes %s, which is no finite number, as a text cell", (value, text) => {
    expect(spreadsheetXml("s", [[value]])).toContain(`<Data ss:Type="String">${text}</Data>`);
  });

  it("drops control characters that would make the file unreadable", () => {
    const xml = spreadsheetXml("a\u0007b", [["x\u0000y\u001Bz"]]);
    expect(xml).toContain('ss:Name="ab"');
    expect(xml).toContain('<Data ss:Type="String">xyz</Data>');
  });
});

describe("sheetName", () => {
  it.each([
    ["كشف/حساب:2026", "كشف حساب 2026"],
    ["a//b", "a  b"],
    ["[]*?\\", "     "],
    ["x".repeat(40), "x".repeat(30)],
    ["", "Sheet1"],
    ["   ", "   "],
  ])("%j → %j", (input, expected) => {
    expect(sheetName(input)).toBe(expected);
  });

  it("escapes a double quote inside the name attribute", () => {
    expect(spreadsheetXml('ق"ب', [])).toContain('ss:Name="ق&quot;ب"');
  });
});

describe("csvText", () => {
  it("quotes every cell, doubles quotes, joins rows by CRLF after a byte-order mark", () => {
    expect(csvText([["عميل", 12.5], ['قال "تمام"'], []])).toBe(
      '\uFEFF"عميل","12.5"\r\n"قال ""تمام"""\r\n',
    );
  });

  it("neutralises formula texts but keeps negative amounts as numbers", () => {
    expect(csvText([["=1+1", "-250", -3, "@x"]])).toBe('\uFEFF"\'=1+1","-250","-3","\'@x"');
  });

  it("keeps its byte-order mark when encoded as UTF-8", () => {
    const bytes = new TextEncoder().encode(csvText([["محمد", 5]]));
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  });
});
