// What the treasury and expenses screens show: totals per currency, the balance sheet of all
// boxes, today's movements, the movements report with its period and opening balance, and the
// expenses summary. Dates are read with the entry date reader and compared as calendar days;
// entry texts are never compared as dates.
import { dayOf, dayParts, readEntryDate, round2 } from "../core/values";
import { type CashBox, type CashEntry, OPENING_TEXT, boxBalance, boxRunningBalances } from "./cash";

export interface CurrencyTotal {
  readonly cur: string;
  readonly boxes: number;
  readonly balance: number;
  readonly todayIn: number;
  readonly todayOut: number;
}

function isToday(entry: CashEntry, now: Date): boolean {
  return readEntryDate(entry.d, now) === dayOf(now);
}

/** Per currency, in the order the currencies first appear. */
export function totalsByCurrency(
  boxes: readonly CashBox[],
  now: Date = new Date(),
): CurrencyTotal[] {
  const byCur = new Map<string, CurrencyTotal>();
  for (const box of boxes) {
    const current = byCur.get(box.cur) ?? {
      cur: box.cur,
      boxes: 0,
      balance: 0,
      todayIn: 0,
      todayOut: 0,
    };
    let { todayIn, todayOut } = current;
    for (const entry of box.e) {
      if (!isToday(entry, now)) continue;
      todayIn = round2(todayIn + entry.inn);
      todayOut = round2(todayOut + entry.out);
    }
    byCur.set(box.cur, {
      cur: box.cur,
      boxes: current.boxes + 1,
      balance: round2(current.balance + boxBalance(box)),
      todayIn,
      todayOut,
    });
  }
  return [...byCur.values()];
}

export interface BalanceSheetRow {
  readonly box: CashBox;
  readonly opening: number;
  readonly inn: number;
  readonly out: number;
  readonly balance: number;
}

/** "كشف الأرصدة": the opening entries apart from the other inflows. */
export function balanceSheet(boxes: readonly CashBox[]): BalanceSheetRow[] {
  return boxes.map((box) => {
    let opening = 0;
    let allIn = 0;
    let out = 0;
    for (const entry of box.e) {
      if (entry.t === OPENING_TEXT) opening = round2(opening + entry.inn - entry.out);
      allIn = round2(allIn + entry.inn);
      out = round2(out + entry.out);
    }
    return {
      box,
      opening,
      inn: round2(allIn - Math.max(opening, 0)),
      out,
      balance: boxBalance(box),
    };
  });
}

export interface Movement {
  readonly box: CashBox;
  readonly entry: CashEntry;
  /** Position in the box's entries. */
  readonly index: number;
  readonly before: number;
  readonly after: number;
  /** Day number of the entry's date, null when it does not read. */
  readonly day: number | null;
}

function movementsOf(box: CashBox, now: Date): Movement[] {
  const running = boxRunningBalances(box);
  return box.e.map((entry, index) => ({
    box,
    entry,
    index,
    before: index > 0 ? running[index - 1]! : 0,
    after: running[index]!,
    day: readEntryDate(entry.d, now),
  }));
}

/** Today's entries of every box, newest first, at most 30. */
export function todaysMovements(boxes: readonly CashBox[], now: Date = new Date()): Movement[] {
  const today = dayOf(now);
  const result: Movement[] = [];
  for (const box of boxes) {
    for (const m of movementsOf(box, now)) if (m.day === today) result.push(m);
  }
  // Boxes are listed one after the other; within the day, later positions are newer.
  return result.reverse().slice(0, 30);
}

export type Period = "t" | "w" | "m" | "r" | "a";
export type Direction = "all" | "in" | "out";

export const PERIOD_LABELS: Readonly<Record<Period, string>> = {
  t: "النهارده",
  w: "آخر 7 أيام",
  m: "آخر 31 يوم",
  r: "من تاريخ إلى تاريخ",
  a: "الكل",
};

const PERIOD_DAYS: Readonly<Record<"t" | "w" | "m", number>> = { t: 0, w: 7, m: 31 };

export interface MovementFilter {
  /** "" for every box. */
  readonly box: string;
  readonly dir: Direction;
  readonly period: Period;
  /** Day numbers of the range bounds ("r"); null for an open bound. */
  readonly from: number | null;
  readonly to: number | null;
  readonly search: string;
}

type PeriodPlace = "before" | "in" | "after";

/** Where a day lies against the period; an unreadable date is outside every period but "a". */
function placeOf(day: number | null, filter: MovementFilter, today: number): PeriodPlace {
  if (filter.period === "a") return "in";
  if (day === null) return "after";
  if (filter.period === "r") {
    if (filter.from !== null && day < filter.from) return "before";
    if (filter.to !== null && day > filter.to) return "after";
    return "in";
  }
  // Age in calendar days; dates still to come count as inside.
  return today - day > PERIOD_DAYS[filter.period] ? "before" : "in";
}

export interface CurrencySummary {
  readonly cur: string;
  readonly opening: number;
  readonly inn: number;
  readonly out: number;
  readonly closing: number;
}

export interface MovementReport {
  /** Newest first, at most 400. */
  readonly rows: readonly Movement[];
  /** How many entries passed the filter. */
  readonly count: number;
  readonly summary: readonly CurrencySummary[];
}

export const MOVEMENT_LIMIT = 400;

function matchesSearch(m: Movement, search: string): boolean {
  if (!search) return true;
  return [m.entry.t, m.box.name, m.entry.cat ?? ""].some((text) => text.includes(search));
}

export function movementReport(
  boxes: readonly CashBox[],
  filter: MovementFilter,
  now: Date = new Date(),
): MovementReport {
  const today = dayOf(now);
  const chosen = filter.box ? boxes.filter((box) => box.id === filter.box) : boxes;
  const search = filter.search.trim();
  const listed: { m: Movement; order: number }[] = [];
  const opening = new Map<string, number>();
  const sums = new Map<string, { inn: number; out: number }>();
  let order = 0;
  for (const box of chosen) {
    if (filter.period !== "a" && !opening.has(box.cur)) opening.set(box.cur, 0);
    for (const m of movementsOf(box, now)) {
      order += 1;
      const place = placeOf(m.day, filter, today);
      if (place === "before" && filter.period !== "a") {
        opening.set(box.cur, round2((opening.get(box.cur) ?? 0) + m.entry.inn - m.entry.out));
        continue;
      }
      if (place !== "in") continue;
      if (filter.dir === "in" && !(m.entry.inn > 0)) continue;
      if (filter.dir === "out" && !(m.entry.out > 0)) continue;
      if (!matchesSearch(m, search)) continue;
      listed.push({ m, order });
      const sum = sums.get(box.cur) ?? { inn: 0, out: 0 };
      sums.set(box.cur, {
        inn: round2(sum.inn + m.entry.inn),
        out: round2(sum.out + m.entry.out),
      });
    }
  }
  listed.sort((a, b) => {
    const da = a.m.day;
    const db = b.m.day;
    if (da !== db) {
      if (da === null) return 1;
      if (db === null) return -1;
      return db - da;
    }
    return b.order - a.order;
  });
  const currencies = new Set<string>([...sums.keys()]);
  const summary: CurrencySummary[] = [...currencies].map((cur) => {
    const sum = sums.get(cur)!;
    const open = opening.get(cur) ?? 0;
    return {
      cur,
      opening: open,
      inn: sum.inn,
      out: sum.out,
      closing: round2(round2(open + sum.inn) - sum.out),
    };
  });
  return {
    rows: listed.slice(0, MOVEMENT_LIMIT).map((x) => x.m),
    count: listed.length,
    summary,
  };
}

function dayMonthYear(day: number): string {
  const p = dayParts(day);
  return `${String(p.day).padStart(2, "0")}/${String(p.month).padStart(2, "0")}/${p.year}`;
}

/** The printed report's title and period line. */
export function movementsHeading(
  boxes: readonly CashBox[],
  filter: MovementFilter,
): { title: string; period: string } {
  const box = filter.box ? boxes.find((b) => b.id === filter.box) : undefined;
  const period: Readonly<Record<Period, string>> = {
    t: "النهارده",
    w: "آخر 7 أيام",
    m: "آخر 31 يوم",
    r:
      "من " +
      (filter.from === null ? "البداية" : dayMonthYear(filter.from)) +
      " إلى " +
      (filter.to === null ? "النهارده" : dayMonthYear(filter.to)),
    a: "كل الفترات",
  };
  const direction = { all: "", in: " • داخل بس", out: " • خارج بس" }[filter.dir];
  return {
    title: box ? "كشف حساب: " + box.name : "تقرير حركة الخزينة",
    period: period[filter.period] + direction,
  };
}

export const MONTHS = [
  "يناير",
  "فبراير",
  "مارس",
  "أبريل",
  "مايو",
  "يونيو",
  "يوليو",
  "أغسطس",
  "سبتمبر",
  "أكتوبر",
  "نوفمبر",
  "ديسمبر",
] as const;

export interface ExpenseSummary {
  readonly totals: readonly { cur: string; total: number }[];
  readonly byCategory: readonly { cur: string; cat: string; total: number }[];
  /** The last 40, newest first. */
  readonly recent: readonly { box: CashBox; entry: CashEntry }[];
}

/** Month of a day number, 1–12. */
function monthOf(day: number): number {
  return dayParts(day).month;
}

/** Every outflow with a category, in every box; `month` 0 for all, else 1–12. */
export function expenseSummary(
  boxes: readonly CashBox[],
  month: number,
  now: Date = new Date(),
): ExpenseSummary {
  const totals = new Map<string, number>();
  const byCat = new Map<string, { cur: string; cat: string; total: number }>();
  const listed: { box: CashBox; entry: CashEntry; day: number | null; order: number }[] = [];
  let order = 0;
  for (const box of boxes) {
    for (const entry of box.e) {
      order += 1;
      if (!entry.cat || !(entry.out > 0)) continue;
      const day = readEntryDate(entry.d, now);
      if (month && (day === null || monthOf(day) !== month)) continue;
      totals.set(box.cur, round2((totals.get(box.cur) ?? 0) + entry.out));
      const key = box.cur + "\u0000" + entry.cat;
      const current = byCat.get(key) ?? { cur: box.cur, cat: entry.cat, total: 0 };
      byCat.set(key, { ...current, total: round2(current.total + entry.out) });
      listed.push({ box, entry, day, order });
    }
  }
  listed.sort((a, b) => {
    if (a.day !== b.day) {
      if (a.day === null) return 1;
      if (b.day === null) return -1;
      return b.day - a.day;
    }
    return b.order - a.order;
  });
  return {
    totals: [...totals].map(([cur, total]) => ({ cur, total })),
    byCategory: [...byCat.values()].sort((a, b) => b.total - a.total),
    recent: listed.slice(0, 40).map(({ box, entry }) => ({ box, entry })),
  };
}
