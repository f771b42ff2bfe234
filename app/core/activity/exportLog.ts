// The activity screen's exports: the filtered records as a spreadsheet and as a report PDF.
import type { Row } from "../../export/cells";
import type { PaintableDocument } from "../../export/document-painter";
import { fileDate } from "../../export/file-date";
import { type LogFilter, type LogRow, categoryLabel, timeText } from "./view";

export const EXPORT_LIMIT = 1500;
export const EXPORT_TITLE = "سجل النشاط";
export const EXPORT_EXCEL = "تصدير Excel";
export const EXPORT_PDF = "تصدير PDF";

/** "2026-03-05" from the date field as "5/3/2026"; other text as it is. */
function shownDate(date: string): string {
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(date.trim());
  return match ? `${Number(match[3])}/${Number(match[2])}/${match[1]}` : date.trim();
}

/** "من F إلى T" with "..." for an open end, or "كل الفترات". */
export function periodLabel(filter: Pick<LogFilter, "from" | "to">): string {
  if (!filter.from.trim() && !filter.to.trim()) return "كل الفترات";
  return `من ${shownDate(filter.from) || "..."} إلى ${shownDate(filter.to) || "..."}`;
}

function dateText(t: number): string {
  const d = new Date(t);
  return `${d.getDate()}/${d.getMonth() + 1}/${d.getFullYear()}`;
}

export function exportFileName(extension: "xls" | "pdf", now: Date = new Date()): string {
  return `سجل-النشاط-${fileDate(now)}.${extension}`;
}

/** The workbook rows of at most the first 1500 filtered records. */
export function exportSheetRows(
  rows: readonly LogRow[],
  filter: LogFilter,
  product: string,
): Row[] {
  const kept = rows.slice(0, EXPORT_LIMIT);
  return [
    [product],
    [EXPORT_TITLE],
    [`الفترة: ${periodLabel(filter)}`, `عدد السجلات: ${kept.length}`],
    [],
    ["م", "التاريخ", "الوقت", "المستخدم", "النوع", "العملية", "السبب"],
    ...kept.map((r, i) => [
      i + 1,
      dateText(r.t),
      timeText(r.t),
      r.who,
      categoryLabel(r.category),
      r.text,
      r.why,
    ]),
  ];
}

/** The report PDF of at most the first 1500 filtered records. */
export function exportDocument(rows: readonly LogRow[], filter: LogFilter): PaintableDocument {
  const kept = rows.slice(0, EXPORT_LIMIT);
  const count =
    `عدد السجلات: ${kept.length}` + (kept.length < rows.length ? ` من ${rows.length}` : "");
  return {
    title: EXPORT_TITLE,
    meta: [`الفترة: ${periodLabel(filter)}`, count],
    blocks: [
      {
        k: "table",
        title: "العمليات من الأحدث للأقدم",
        head: ["م", "التاريخ", "المستخدم", "النوع", "العملية"],
        w: [0.06, 0.22, 0.17, 0.13, 0.42],
        rows: kept.map((r, i) => [
          i + 1,
          `${dateText(r.t)} ${timeText(r.t)}`,
          r.who,
          categoryLabel(r.category),
          r.why ? `${r.text} (السبب: ${r.why})` : r.text,
        ]),
        tc: 4,
      },
    ],
  };
}
