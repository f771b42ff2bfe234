// One entry point for every tabular file a user may hand over: the first bytes decide the
// container, not the file's extension, so an ".xls" that is really XML, HTML or CSV still
// reads. Errors are thrown as short codes for the caller to turn into its own messages:
// "zip" (no ZIP directory), "type" (a compound file without a workbook).
import { decodeText, readDelimited } from "./delimited";
import { isHtmlTable, isSpreadsheetXml, readHtmlTables, readSpreadsheetXml } from "./markup";
import type { Sheet } from "./sheet";
import { readXls } from "./xls";
import { readXlsx } from "./xlsx";

export type { Sheet } from "./sheet";

function startsWith(bytes: Uint8Array, magic: readonly number[]): boolean {
  return magic.every((b, i) => bytes[i] === b);
}

/** The kind of file, from its first bytes, as shown in import diagnostics. */
export function formatLabel(bytes: Uint8Array): string {
  if (startsWith(bytes, [0x50, 0x4b])) return "xlsx/zip";
  if (startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0])) return "xls قديم (BIFF)";
  if (startsWith(bytes, [0x25, 0x50])) return "PDF";
  if (startsWith(bytes, [0xff, 0xd8])) return "صورة jpg";
  if (startsWith(bytes, [0x89, 0x50])) return "صورة png";
  return "نص/HTML/XML/csv";
}

/** The sheets of a text file: 2003 XML workbook, else HTML tables, else delimited text. */
export function textSheets(text: string, fileName: string): Sheet[] {
  if (isSpreadsheetXml(text)) return readSpreadsheetXml(text);
  if (isHtmlTable(text)) return readHtmlTables(text, fileName);
  const rows = readDelimited(text);
  return rows.length ? [{ name: fileName, rows }] : [];
}

/** The sheets of a workbook, table or delimited text file, each with its rows of cell texts. */
export async function readTables(bytes: Uint8Array, fileName: string): Promise<Sheet[]> {
  if (startsWith(bytes, [0x50, 0x4b])) return readXlsx(bytes);
  if (startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0])) return readXls(bytes);
  return textSheets(decodeText(bytes), fileName);
}
