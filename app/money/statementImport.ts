// Importing a bank or cash statement from a spreadsheet into one box: find the header row,
// read each row as date, description, in and out, and leave out rows the box already has.
import { type CashBox, type CashEntry, lenientAmount } from "./cash";
import { dayText, recordId, round2 } from "../core/values";

export type Sheet = readonly (readonly string[])[];

export const FILE_EMPTY = "الملف فاضي.";
export const NO_HEADER =
  "مش لاقي عناوين الأعمدة (التاريخ، بيان المعاملة، وارد، صادر). اتأكد إن الصف الأول فيه العناوين دي.";
export const NO_DATE_OR_TEXT = "مش لاقي عمود التاريخ أو بيان المعاملة.";
export const NO_ROWS = "مفيش صفوف مفهومة (تاريخ + بيان + مبلغ).";
export const READ_FAILED = "تعذرت قراءة الملف. جرّب xlsx أو xls أو csv.";

const DATE_WORDS = ["التاريخ", "تاريخ"];
const TEXT_WORDS = ["بيان", "المعاملة", "البيان"];
const IN_WORDS = ["وارد", "داخل", "مدين", "له"];
const OUT_WORDS = ["صادر", "خارج", "منصرف", "عليه"];

function matches(cell: string, words: readonly string[]): boolean {
  return words.some((word) => cell.includes(word));
}

function column(header: readonly string[], words: readonly string[]): number {
  return header.findIndex((cell) => matches(String(cell ?? ""), words));
}

export interface ImportRow {
  readonly d: string;
  readonly t: string;
  readonly inn: number;
  readonly out: number;
}

/** A spreadsheet day number (five digits) as day/month/year; other text without a leading 0. */
export function importDate(cell: string): string {
  const text = cell.trim();
  if (/^\d{5}(\.\d+)?$/.test(text)) {
    // Day 25569 of the spreadsheet calendar is 1 January 1970, day 0 of the calendar here.
    return dayText(Math.floor(Number(text)) - 25569);
  }
  return text.replace(/^0(?=\d)/, "");
}

/** The rows of the first sheet that has a header row, or the message. */
export function readStatementRows(sheets: readonly Sheet[]): ImportRow[] | string {
  const filled = sheets.filter((sheet) => sheet.length > 0);
  if (!filled.length) return FILE_EMPTY;
  for (const sheet of filled) {
    const headerAt = sheet.findIndex(
      (row) =>
        column(row, DATE_WORDS) >= 0 && column(row, IN_WORDS) >= 0 && column(row, OUT_WORDS) >= 0,
    );
    if (headerAt < 0) continue;
    const header = sheet[headerAt]!;
    const dateCol = column(header, DATE_WORDS);
    const textCol = column(header, TEXT_WORDS);
    if (dateCol < 0 || textCol < 0) return NO_DATE_OR_TEXT;
    const inCol = column(header, IN_WORDS);
    const outCol = column(header, OUT_WORDS);
    const rows: ImportRow[] = [];
    for (const row of sheet.slice(headerAt + 1)) {
      const d = importDate(String(row[dateCol] ?? ""));
      const t = String(row[textCol] ?? "").trim();
      const inn = lenientAmount(String(row[inCol] ?? ""));
      const out = lenientAmount(String(row[outCol] ?? ""));
      if (!d || !t || !(inn > 0 || out > 0)) continue;
      rows.push({ d, t, inn, out });
    }
    return rows.length ? rows : NO_ROWS;
  }
  return NO_HEADER;
}

export interface ImportPreview {
  readonly rows: readonly { row: ImportRow; duplicate: boolean }[];
  readonly fresh: readonly ImportRow[];
  readonly duplicates: number;
  readonly inn: number;
  readonly out: number;
}

function rowKey(row: ImportRow): string {
  return [row.d, row.t, row.inn, row.out].join("\u0000");
}

/** Marks the rows the box already holds (same date text, description, in and out). */
export function previewImport(box: CashBox, rows: readonly ImportRow[]): ImportPreview {
  const existing = new Set(box.e.map((e) => rowKey({ d: e.d, t: e.t, inn: e.inn, out: e.out })));
  let inn = 0;
  let out = 0;
  const marked = rows.map((row) => {
    const duplicate = existing.has(rowKey(row));
    if (!duplicate) {
      inn = round2(inn + row.inn);
      out = round2(out + row.out);
    }
    return { row, duplicate };
  });
  const fresh = marked.filter((m) => !m.duplicate).map((m) => m.row);
  return { rows: marked, fresh, duplicates: rows.length - fresh.length, inn, out };
}

export function importEntries(rows: readonly ImportRow[], now: number = Date.now()): CashEntry[] {
  return rows.map((row) => ({ id: recordId("e", now), ...row }));
}

export function importedText(count: number, box: string, skipped: number): string {
  return (
    "اتضافت " +
    count +
    " حركة في «" +
    box +
    "»" +
    (skipped > 0 ? " وتم تخطي " + skipped + " مكررة" : "") +
    "."
  );
}
