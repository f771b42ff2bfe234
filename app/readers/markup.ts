// Readers of the two markup forms a ".xls" file is often made of: the 2003 XML workbook
// (what this application's own export writes) and an HTML table saved under that name.
import { MAX_ROWS, type Sheet } from "./sheet";
import { xmlText } from "./xlsx";

/** Merged and spanned cells add at most this many empty cells. */
const MAX_SPAN = 30;

function attributeOf(attrs: string, name: string): string | undefined {
  return new RegExp(`(?:^|\\s)(?:[\\w-]+:)?${name}\\s*=\\s*"([^"]*)"`, "i").exec(attrs)?.[1];
}

function keptRows(rows: string[][]): string[][] {
  return rows.filter((row) => row.some((cell) => cell !== "")).slice(0, MAX_ROWS);
}

export function isSpreadsheetXml(text: string): boolean {
  const head = text.slice(0, 4000).toLowerCase();
  return (
    /<(?:[\w-]+:)?workbook[\s>]/.test(head) ||
    head.includes("urn:schemas-microsoft-com:office:spreadsheet")
  );
}

/** Every worksheet of a 2003 XML workbook, whatever namespace prefix its elements carry. */
export function readSpreadsheetXml(text: string): Sheet[] {
  const sheets: Sheet[] = [];
  const worksheets = text.matchAll(
    /<(?:[\w-]+:)?Worksheet\b([^>]*)>([\s\S]*?)<\/(?:[\w-]+:)?Worksheet>/g,
  );
  let n = 0;
  for (const sheet of worksheets) {
    n++;
    const rows: string[][] = [];
    for (const row of sheet[2]!.matchAll(
      /<(?:[\w-]+:)?Row\b[^>]*?(?:\/>|>([\s\S]*?)<\/(?:[\w-]+:)?Row>)/g,
    )) {
      const cells: string[] = [];
      for (const cell of (row[1] ?? "").matchAll(
        /<(?:[\w-]+:)?Cell\b([^>]*?)(?:\/>|>([\s\S]*?)<\/(?:[\w-]+:)?Cell>)/g,
      )) {
        const attrs = cell[1] ?? "";
        const index = Number(attributeOf(attrs, "Index") ?? 0);
        while (index > 0 && cells.length < index - 1) cells.push("");
        const data = /<(?:[\w-]+:)?Data\b([^>]*)>([\s\S]*?)<\/(?:[\w-]+:)?Data>/.exec(
          cell[2] ?? "",
        );
        let value = data ? xmlText(data[2]!.replace(/<[^>]*>/g, "")) : "";
        const date = /^(\d{4})-(\d{2})-(\d{2})/.exec(value);
        if (data && attributeOf(data[1]!, "Type") === "DateTime" && date) {
          value = `${Number(date[3])}/${Number(date[2])}/${date[1]}`;
        }
        cells.push(value);
        const across = Math.min(Number(attributeOf(attrs, "MergeAcross") ?? 0) || 0, MAX_SPAN);
        for (let i = 0; i < across; i++) cells.push("");
      }
      rows.push(cells);
    }
    const kept = keptRows(rows);
    if (kept.length) {
      const name = attributeOf(sheet[1]!, "Name");
      sheets.push({ name: name ? xmlText(name) : "ورقة " + n, rows: kept });
    }
  }
  return sheets;
}

export function isHtmlTable(text: string): boolean {
  return (
    text.slice(0, 4000).toLowerCase().includes("<table") || /<table/i.test(text.slice(0, 200_000))
  );
}

function htmlText(html: string): string {
  return xmlText(html.replace(/<[^>]*>/g, " ").replace(/&nbsp;/gi, " "))
    .replace(/\s+/g, " ")
    .trim();
}

/** Every table that holds no other table, as one sheet each. */
export function readHtmlTables(text: string, fileName: string): Sheet[] {
  const sheets: Sheet[] = [];
  for (const table of text.matchAll(/<table\b[^>]*>((?:(?!<table\b)[\s\S])*?)<\/table>/gi)) {
    const rows: string[][] = [];
    for (const part of table[1]!.split(/<tr\b[^>]*>/i).slice(1)) {
      const cells: string[] = [];
      for (const cell of part.matchAll(
        /<t[dh]\b([^>]*)>([\s\S]*?)(?=<\/t[dh]\s*>|<t[dh]\b|<\/tr\s*>|$)/gi,
      )) {
        cells.push(htmlText(cell[2]!));
        const span = Number(/colspan\s*=\s*["']?(\d+)/i.exec(cell[1]!)?.[1] ?? 1);
        for (let i = 1; i < Math.min(span, MAX_SPAN); i++) cells.push("");
      }
      rows.push(cells);
    }
    const kept = keptRows(rows);
    if (kept.length) {
      sheets.push({ name: sheets.length ? "جدول " + (sheets.length + 1) : fileName, rows: kept });
    }
  }
  return sheets;
}
