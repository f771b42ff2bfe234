// Dates are stored as the text the user typed. Readers turn them into calendar day numbers
// (whole days since 1 January 1970 on the calendar, independent of time zone and daylight
// saving), so the difference of two day numbers is an exact count of calendar days.
import { latinDigits } from "./values";

const MS_PER_DAY = 86_400_000;

/** Calendar day number of a year, month (1–12) and day; out-of-range parts roll over. */
export function dayNumber(year: number, month: number, day: number): number {
  const date = new Date(0);
  // setUTCFullYear keeps years below 100 as they are (Date.UTC would move them to 19xx).
  date.setUTCFullYear(year, month - 1, day);
  return Math.floor(date.getTime() / MS_PER_DAY);
}

/** Day number of the local calendar date of a moment. */
export function dayOf(moment: Date): number {
  return dayNumber(moment.getFullYear(), moment.getMonth() + 1, moment.getDate());
}

export interface DayParts {
  readonly year: number;
  readonly month: number;
  readonly day: number;
}

export function dayParts(dayNum: number): DayParts {
  const date = new Date(dayNum * MS_PER_DAY);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() };
}

/** Calendar days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: number, to: number): number {
  return to - from;
}

/** "5/3/2026": day/month/four-digit year without leading zeros. */
export function dayText(dayNum: number): string {
  const { year, month, day } = dayParts(dayNum);
  return `${day}/${month}/${year}`;
}

/** Full date text of a moment's local date, e.g. "5/3/2026". */
export function fullDateText(moment: Date): string {
  return `${moment.getDate()}/${moment.getMonth() + 1}/${moment.getFullYear()}`;
}

/**
 * The date the application writes into a new record. It carries the year so that ages and
 * overdue figures stay right after the ledger's first year.
 */
export function todayDate(now: Date = new Date()): string {
  return fullDateText(now);
}

/** Short form for display only ("5/03"): day without, month with a leading zero. */
export function shortDateText(moment: Date): string {
  return `${moment.getDate()}/${String(moment.getMonth() + 1).padStart(2, "0")}`;
}

function fullYear(yearText: string): number {
  const year = Number(yearText);
  return yearText.length === 2 ? year + 2000 : year;
}

const ENTRY_DATE = /^\s*(\d{1,2})[/.-](\d{1,2})(?:[/.-](\d{2,4}))?\s*$/;

/**
 * Entry date reader (statements, ageing, reports): the whole text is d/m, d/m/yy or d/m/yyyy
 * with "/", "." or "-". Without a year the current year is meant, unless that date is still
 * to come, in which case it is last year's. Returns a day number, or null when unreadable.
 */
export function readEntryDate(
  text: string | null | undefined,
  now: Date = new Date(),
): number | null {
  if (!text) return null;
  const match = ENTRY_DATE.exec(latinDigits(text));
  if (!match) return null;
  const day = Number(match[1]);
  const month = Number(match[2]);
  if (match[3] !== undefined) return dayNumber(fullYear(match[3]), month, day);
  const year = now.getFullYear();
  const thisYear = dayNumber(year, month, day);
  return thisYear > dayOf(now) ? dayNumber(year - 1, month, day) : thisYear;
}

/** When the entry was recorded, if it says; otherwise the given moment. */
function recordedAt(ts: unknown, now: Date): Date {
  if (typeof ts !== "number" || !Number.isFinite(ts)) return now;
  const at = new Date(ts);
  return Number.isNaN(at.getTime()) ? now : at;
}

/**
 * The day of a ledger entry: its date text read by the entry date reader against the time the
 * entry was recorded, so a date typed without a year keeps the year it meant when typed ("28/12"
 * typed on 2 January is last year's, also when read a year later).
 */
export function readLedgerDate(
  entry: { readonly d?: string | null; readonly ts?: number },
  now: Date = new Date(),
): number | null {
  return readEntryDate(entry.d, recordedAt(entry.ts, now));
}

/**
 * The date text an edit stores when it moves the entry's time stamp from `before` to `after`:
 * a date typed without a year gets the year it had, when reading it at the new time would
 * change it; every other text is kept as typed.
 */
export function dateTextKeptOverEdit(
  text: string,
  before: number | undefined,
  after: number,
): string {
  const match = ENTRY_DATE.exec(latinDigits(text));
  if (!match || match[3] !== undefined || before === undefined) return text;
  const was = readLedgerDate({ d: text, ts: before });
  const would = readLedgerDate({ d: text, ts: after });
  if (was === null || was === would) return text;
  return text + "/" + dayParts(was).year;
}

const DUE_DATE = /(?<!\d)(\d{1,2})\s*[/.-]\s*(\d{1,2})(?:\s*[/.-]\s*(\d{2,4}))?/;

/**
 * Due date reader (dues, cheques): the first d/m or d/m/y found anywhere in the text, spaces
 * allowed around separators. A missing year is the current year (due dates look ahead).
 */
export function readDueDate(
  text: string | null | undefined,
  now: Date = new Date(),
): number | null {
  if (!text) return null;
  const match = DUE_DATE.exec(latinDigits(text));
  if (!match) return null;
  const day = Number(match[1]);
  const month = Number(match[2]);
  let year = now.getFullYear();
  if (match[3] !== undefined) {
    year = Number(match[3]);
    if (year < 100) year += 2000;
  }
  return dayNumber(year, month, day);
}
