// One-sheet SpreadsheetML 2003 workbook (opened as ".xls") and CSV text.
import { type Row, cellText, tableCellText, xmlAttribute, xmlText } from "./cells";

const XML_HEAD =
  '<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n' +
  '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" ' +
  'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">';

/** The sheet name as written: forbidden characters blanked, 30 units at most, never empty. */
export function sheetName(name: string): string {
  const cut = name.replace(/[\\/?*[\]:]/g, " ").slice(0, 30);
  return cut === "" ? "Sheet1" : cut;
}

function xmlCell(value: Row[number]): string {
  // A non-finite number is not a valid Number cell and would make the file unreadable.
  if (typeof value === "number" && Number.isFinite(value)) {
    return `<Cell><Data ss:Type="Number">${String(value)}</Data></Cell>`;
  }
  return `<Cell><Data ss:Type="String">${xmlText(cellText(value))}</Data></Cell>`;
}

export function spreadsheetXml(name: string, rows: readonly Row[]): string {
  const body = rows.map((row) => "<Row>" + row.map(xmlCell).join("") + "</Row>").join("");
  return (
    XML_HEAD +
    `<Worksheet ss:Name="${xmlAttribute(sheetName(name))}" ss:RightToLeft="1"><Table>` +
    body +
    "</Table></Worksheet></Workbook>"
  );
}

export const BOM = "\uFEFF";

export function csvQuote(text: string): string {
  return '"' + text.replace(/"/g, '""') + '"';
}

export function csvLine(row: Row): string {
  return row.map((value) => csvQuote(tableCellText(value))).join(",");
}

/** CSV with a byte-order mark, so spreadsheet programs read the Arabic text as UTF-8. */
export function csvText(rows: readonly Row[]): string {
  return BOM + rows.map(csvLine).join("\r\n");
}
