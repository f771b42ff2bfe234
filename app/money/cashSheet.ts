// The statement sheet of one box: the filtered rows with their own running balance, and the
// same rows as a workbook and as a painted document. Running balances are always taken over
// all of the box's entries, so a filtered row still shows the balance the box had after it.
import type { PaintableDocument } from "../export/document-painter";
import type { Row } from "../export/cells";
import { fileDate, utcFileDate } from "../export/file-date";
import { pdfFileName } from "../export/pdf";
import {
  dayNumber,
  dayParts,
  moneyText,
  readEntryDate,
  round2,
  signedMoneyText,
} from "../core/values";
import { type CashBox, type CashEntry, boxRunningBalances } from "./cash";

export interface SheetFilter {
  /** Plain substring of the description; "" for none. */
  readonly search: string;
  /** Calendar day numbers; null for an open end. */
  readonly from: number | null;
  readonly to: number | null;
}

export interface SheetView {
  readonly rows: readonly { readonly entry: CashEntry; readonly bal: number }[];
  readonly inn: number;
  readonly out: number;
  /** Running balance after the last listed row, 0 without rows. */
  readonly last: number;
}

/** The calendar day of a date field's value ("2026-03-05"), or null when empty. */
export function dayOfInput(value: string): number | null {
  const [y, m, d] = value.split("-").map(Number);
  if (!y || !m || !d) return null;
  return dayNumber(y, m, d);
}

/** A date field's value as DD/MM/YYYY. */
export function inputDateText(value: string): string {
  const day = dayOfInput(value);
  if (day === null) return "";
  const p = dayParts(day);
  return `${String(p.day).padStart(2, "0")}/${String(p.month).padStart(2, "0")}/${p.year}`;
}

/** An entry whose date does not read passes the date range. */
export function sheetView(box: CashBox, filter: SheetFilter, now: Date = new Date()): SheetView {
  const running = boxRunningBalances(box);
  const rows = box.e
    .map((entry, i) => ({ entry, bal: running[i]! }))
    .filter(({ entry }) => {
      if (filter.search && !entry.t.includes(filter.search)) return false;
      const day = readEntryDate(entry.d, now);
      if (day === null) return true;
      if (filter.from !== null && day < filter.from) return false;
      if (filter.to !== null && day > filter.to) return false;
      return true;
    });
  let inn = 0;
  let out = 0;
  for (const { entry } of rows) {
    inn = round2(inn + entry.inn);
    out = round2(out + entry.out);
  }
  return { rows, inn, out, last: rows.length ? rows[rows.length - 1]!.bal : 0 };
}

export const SHEET_HEAD = ["التاريخ", "بيان المعاملة", "وارد", "صادر", "الرصيد"] as const;

export function sheetTitle(box: CashBox, curName: string): string {
  return box.name + " (" + curName + ")";
}

export function sheetWorkbookName(box: CashBox): string {
  return "كشف " + box.name;
}

export function sheetWorkbookFile(box: CashBox, now: Date = new Date()): string {
  return "كشف-" + box.name + "-" + utcFileDate(now) + ".xls";
}

/** The rows of the exported workbook; amounts are number cells, a zero amount an empty one. */
export function sheetWorkbookRows(box: CashBox, view: SheetView, curName: string): Row[] {
  return [
    [sheetTitle(box, curName)],
    ["إجمالي وارد", view.inn, "إجمالي صادر", view.out, "الرصيد", view.last],
    [],
    [...SHEET_HEAD],
    ...view.rows.map(({ entry, bal }) => [entry.d, entry.t, entry.inn || "", entry.out || "", bal]),
  ];
}

export const PDF_TITLE = "كشف الخزينة";
export const PDF_FAILED = "تعذر تجهيز الـ PDF.";

export function sheetPdfFile(box: CashBox, now: Date = new Date()): string {
  return pdfFileName("كشف-الخزينة", box.name, fileDate(now));
}

export function sheetDocument(
  box: CashBox,
  view: SheetView,
  curName: string,
  filters: { search: string; from: string; to: string },
  now: Date = new Date(),
): PaintableDocument {
  const set = [
    filters.from && "من " + inputDateText(filters.from),
    filters.to && "إلى " + inputDateText(filters.to),
    filters.search && "بحث: " + filters.search,
  ].filter(Boolean);
  const meta = [sheetTitle(box, curName), "التاريخ: " + fileDate(now).replace(/-/g, "/")];
  if (set.length) meta.push(set.join(" · "));
  return {
    title: PDF_TITLE,
    meta,
    blocks: [
      {
        k: "kv",
        strong: true,
        items: [
          ["إجمالي وارد", moneyText(view.inn)],
          ["إجمالي صادر", moneyText(view.out)],
          ["الرصيد", signedMoneyText(view.last)],
        ],
      },
      {
        k: "table",
        head: [...SHEET_HEAD],
        w: [0.14, 0.36, 0.16, 0.16, 0.18],
        tc: 1,
        rows: view.rows.map(({ entry, bal }) => [
          entry.d,
          (entry.hl ? "★ " : "") + entry.t,
          entry.inn ? moneyText(entry.inn) : "",
          entry.out ? moneyText(entry.out) : "",
          signedMoneyText(bal),
        ]),
        foot: [
          "",
          "الإجمالي",
          moneyText(view.inn),
          moneyText(view.out),
          signedMoneyText(view.last),
        ],
      },
    ],
  };
}
