// The quick-entry batch: rows typed or pasted for one box, reviewed, then posted all at once.
// Pending rows live in their own small key so a half-typed batch survives a restart.
import { latinDigits, readNumber, recordId, round2 } from "../core/values";
import { type CashBox, type CashEntry, boxBalance } from "./cash";

export interface BatchRow {
  readonly id: string;
  readonly k: "in" | "out";
  readonly d: string;
  readonly t: string;
  readonly a: number;
  readonly cat: string;
}

export type Batches = Readonly<Record<string, readonly BatchRow[]>>;

export const PASTE_NOTHING = "مفيش سطور مفهومة. اكتب كل حركة في سطر: البيان ثم المبلغ.";

export function pasteAddedText(count: number): string {
  return "اتضافت " + count + " حركة للدفعة. راجعها وبعدين رحّلها.";
}

export function postedText(count: number): string {
  return "اتسجلت " + count + " حركة مرة واحدة";
}

export function readBatches(value: unknown): Batches {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Batches) : {};
}

export function batchOf(batches: Batches, boxId: string): readonly BatchRow[] {
  const rows = batches[boxId];
  return Array.isArray(rows) ? rows : [];
}

export interface BatchFixed {
  readonly k: "in" | "out";
  readonly d: string;
  readonly cat: string;
}

export function batchRow(
  fixed: BatchFixed,
  t: string,
  amount: number,
  now: number = Date.now(),
): BatchRow {
  return {
    id: recordId("b", now),
    k: fixed.k,
    d: fixed.d.trim(),
    t: t.trim(),
    a: amount,
    cat: fixed.k === "out" ? fixed.cat : "",
  };
}

// A description, separators (white space, ":", "-", "–"), then an amount that starts with a
// digit and holds only digits, "." and ",".
const PASTED_LINE = /^(.*?)[\s:\-–]+(\d[\d.,]*)\s*$/;

/** The usable lines of a pasted block as description and amount. */
export function parsePasted(block: string): { t: string; a: number }[] {
  const rows: { t: string; a: number }[] = [];
  for (const raw of block.split(/\r\n|\r|\n/)) {
    const line = latinDigits(raw).trim();
    const match = PASTED_LINE.exec(line);
    if (!match) continue;
    const t = match[1]!.trim();
    const a = readNumber(match[2]!);
    if (!t || !(a > 0)) continue;
    rows.push({ t, a });
  }
  return rows;
}

export function withRows(batches: Batches, boxId: string, rows: readonly BatchRow[]): Batches {
  return { ...batches, [boxId]: [...batchOf(batches, boxId), ...rows] };
}

export function withoutRow(batches: Batches, boxId: string, rowId: string): Batches {
  return { ...batches, [boxId]: batchOf(batches, boxId).filter((row) => row.id !== rowId) };
}

export function withoutBatch(batches: Batches, boxId: string): Batches {
  if (!(boxId in batches)) return batches;
  const next: Record<string, readonly BatchRow[]> = { ...batches };
  delete next[boxId];
  return next;
}

export interface BatchTotals {
  readonly inn: number;
  readonly out: number;
  readonly after: number;
}

export function batchTotals(box: CashBox, rows: readonly BatchRow[]): BatchTotals {
  let inn = 0;
  let out = 0;
  for (const row of rows) {
    if (row.k === "in") inn = round2(inn + row.a);
    else out = round2(out + row.a);
  }
  return { inn, out, after: round2(round2(boxBalance(box) + inn) - out) };
}

export function batchEntries(rows: readonly BatchRow[], now: number = Date.now()): CashEntry[] {
  return rows.map((row) => {
    const entry: CashEntry = {
      id: recordId("e", now),
      d: row.d,
      t: row.t,
      inn: row.k === "in" ? row.a : 0,
      out: row.k === "out" ? row.a : 0,
    };
    return row.k === "out" && row.cat ? { ...entry, cat: row.cat } : entry;
  });
}
