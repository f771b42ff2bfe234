// The section report that the report screens produce, and its CSV, text and workbook forms.
import { type Cell, type Row, tableCellText } from "./cells";
import { BOM, csvLine, csvQuote } from "./spreadsheet";

export interface ReportSection {
  /** Heading. */
  readonly h: string;
  readonly head: readonly string[];
  readonly rows: readonly (readonly Cell[])[];
  readonly foot?: readonly Cell[];
  /** Relative column widths, used only by the PDF painter. */
  readonly w?: readonly number[];
}

export interface SectionReport {
  readonly title: string;
  /** Subtitle, such as the period. */
  readonly sub: string;
  readonly secs: readonly ReportSection[];
  readonly notes: readonly string[];
}

export function reportCsv(report: SectionReport): string {
  const lines: string[] = [
    csvQuote(tableCellText(report.title)),
    csvQuote(tableCellText(report.sub)),
    "",
  ];
  for (const sec of report.secs) {
    lines.push(csvQuote(tableCellText(sec.h)), csvLine(sec.head));
    for (const row of sec.rows) lines.push(csvLine(row));
    if (sec.foot) lines.push(csvLine(sec.foot));
    lines.push("");
  }
  for (const note of report.notes) lines.push(csvQuote(tableCellText(note)));
  return BOM + lines.join("\r\n");
}

function tabLine(row: Row): string {
  return row.map(tableCellText).join("\t");
}

/** Tab-separated text for the clipboard, to paste into a spreadsheet. */
export function reportText(report: SectionReport): string {
  const lines: string[] = [tableCellText(report.title), tableCellText(report.sub), ""];
  for (const sec of report.secs) {
    lines.push(tableCellText(sec.h), tabLine(sec.head));
    for (const row of sec.rows) lines.push(tabLine(row));
    if (sec.foot) lines.push(tabLine(sec.foot));
    lines.push("");
  }
  return lines.join("\n");
}

/** Rows of the report's workbook; pass the result to `spreadsheetXml` with the report title. */
export function reportWorkbookRows(
  report: SectionReport,
  businessName: string,
  companyLine: string,
): Row[] {
  const rows: Row[] = [[businessName]];
  if (companyLine) rows.push([companyLine]);
  rows.push([report.title], [report.sub], []);
  for (const sec of report.secs) {
    rows.push([sec.h], sec.head, ...sec.rows);
    if (sec.foot) rows.push(sec.foot);
    rows.push([]);
  }
  for (const note of report.notes) rows.push([note]);
  return rows;
}
