// What the statement screen shows beside the computation: quick periods, kind buttons, the
// 50-row pager, the figures and chart, contact and safety lines, the goods-valuation panel.
import { dayNumber, dayText, dayOf, dayParts } from "./dates";
import { moneyText } from "./values";
import { effectiveSafetyClass } from "./parties";
import type { Party, SafetyClass } from "./records";
import type { Branch, GoodsMode, Statement, StatementRow } from "./statement";

// ---- Quick periods ----

export interface QuickPeriod {
  readonly label: string;
  readonly from: string;
  readonly to: string;
}

function lastDayOfMonth(year: number, month: number): number {
  return dayParts(dayNumber(year, month + 1, 0)).day;
}

/** The quick periods, written as full date texts. */
export function quickPeriods(now: Date = new Date()): QuickPeriod[] {
  const { year, month, day } = dayParts(dayOf(now));
  const lastMonth = dayParts(dayNumber(year, month, 0));
  // Three months before the 31st of May is the last day of February, not early March.
  const back = dayParts(dayNumber(year, month - 3, 1));
  const backDay = Math.min(day, lastDayOfMonth(back.year, back.month));
  return [
    { label: "الكل", from: "", to: "" },
    { label: "الشهر ده", from: `1/${month}/${year}`, to: "" },
    {
      label: "الشهر اللي فات",
      from: `1/${lastMonth.month}/${lastMonth.year}`,
      to: dayText(dayNumber(lastMonth.year, lastMonth.month, lastMonth.day)),
    },
    { label: "آخر 3 شهور", from: `${backDay}/${back.month}/${back.year}`, to: "" },
    { label: "السنة دي", from: `1/1/${year}`, to: "" },
  ];
}

export function isQuickPeriodOn(period: QuickPeriod, from: string, to: string): boolean {
  return period.from === from && period.to === to;
}

// ---- Kind buttons and pager ----

export type KindFilter = "all" | "db" | "cr" | "goods";

export const KIND_BUTTONS: readonly (readonly [KindFilter, string])[] = [
  ["all", "كل الحركات"],
  ["db", "مدين"],
  ["cr", "دائن"],
  ["goods", "بضاعة"],
];

export function hasGoods(row: StatementRow): boolean {
  return (row.qi || 0) > 0 || (row.qo || 0) > 0;
}

/** Rows of a kind; each keeps its position among the period's rows. */
export function rowsOfKind(rows: readonly StatementRow[], kind: KindFilter): StatementRow[] {
  switch (kind) {
    case "db":
      return rows.filter((row) => (row.db || 0) > 0);
    case "cr":
      return rows.filter((row) => (row.cr || 0) > 0);
    case "goods":
      return rows.filter(hasGoods);
    default:
      return [...rows];
  }
}

export const ROWS_PER_PAGE = 50;

export function pageCount(rowCount: number, perPage: number = ROWS_PER_PAGE): number {
  return Math.max(1, Math.ceil(rowCount / perPage));
}

/** Page index kept inside the pages there are (0-based). */
export function clampPage(page: number, rowCount: number, perPage: number = ROWS_PER_PAGE): number {
  return Math.min(Math.max(0, Math.floor(page)), pageCount(rowCount, perPage) - 1);
}

export function pageRows<T>(
  rows: readonly T[],
  page: number,
  perPage: number = ROWS_PER_PAGE,
): T[] {
  const index = clampPage(page, rows.length, perPage);
  return rows.slice(index * perPage, (index + 1) * perPage);
}

export function pageLabel(page: number, rowCount: number): string {
  return `صفحة ${clampPage(page, rowCount) + 1} من ${pageCount(rowCount)}`;
}

// ---- Figures ----

export interface StatementFigures {
  readonly debitRows: number;
  readonly creditRows: number;
  /** Balance line: the opening (or 0) then each row's balance; empty below two rows. */
  readonly chart: readonly number[];
  /** Highest of the chart values and 0. */
  readonly peak: number;
  readonly rowCount: number;
  /** Date text of the last dated row, "" when none. */
  readonly lastDate: string;
}

export function statementFigures(st: Statement): StatementFigures {
  const chart = st.rows.length >= 2 ? [st.opening ?? 0, ...st.rows.map((r) => r.bal)] : [];
  let lastDate = "";
  for (const row of st.rows) if (row.d.trim()) lastDate = row.d.trim();
  return {
    debitRows: st.rows.filter((r) => (r.db || 0) > 0).length,
    creditRows: st.rows.filter((r) => (r.cr || 0) > 0).length,
    chart,
    peak: Math.max(0, ...chart),
    rowCount: st.rows.length,
    lastDate,
  };
}

/** The "الرصيد النهائي" figure: money text and the state words, which give the direction. */
export function finalFigure(st: Statement): string {
  return `${moneyText(st.last)} ${st.state}`;
}

/** "N حركة · آخر حركة D" (without the last part when no row is dated). */
export function movementLine(figures: StatementFigures): string {
  const count = `${figures.rowCount} حركة`;
  return figures.lastDate ? `${count} · آخر حركة ${figures.lastDate}` : count;
}

// ---- Contact and safety lines ----

export function contactLines(party: Party): string[] {
  const lines: string[] = [];
  const biz = party.biz?.trim();
  const phone = party.ph?.trim();
  const bankName = party.bk?.trim() ?? "";
  const account = party.bank?.trim() ?? "";
  const swift = party.swift?.trim() ?? "";
  if (biz) lines.push("النشاط: " + biz);
  if (phone) lines.push("التليفون: " + phone);
  if (bankName || account) {
    let line = "البنك: " + bankName;
    if (account) line += " - حساب " + account;
    if (swift) line += " - SWIFT " + swift;
    lines.push(line);
  }
  return lines;
}

export const SAFETY_LABELS: Readonly<Record<SafetyClass, string>> = {
  w: "قائمة بيضاء (موثوق)",
  r: "قائمة حمراء",
  y: "تحت المراقبة",
};

/** Label of the party's effective safety class, "" when it has none. */
export function safetyLabel(party: Party): string {
  const cls = effectiveSafetyClass(party);
  return cls ? SAFETY_LABELS[cls] : "";
}

export const SAFETY_WARNING = "تنبيه: الكشف هيتطبع بتصنيف الأمان. متفعّلوش لو الكشف هيتسلم للعميل.";

// ---- Goods valuation panel ----

const MODE_TEXTS: Readonly<Record<GoodsMode, string>> = {
  "": "الاتجاه المعتاد: صادر للعميل = مدين، وارد منه = دائن.",
  r: "الاتجاه المعكوس: صادر = دائن، وارد = مدين.",
  x: "مقفولة: البضاعة بتظهر كمية وسعر بس.",
};

export function goodsModeText(mode: GoodsMode): string {
  return MODE_TEXTS[mode] + " العرض في الكشف بس، والحركات المخزنة ما بتتغيرش.";
}

/** "اقلب الاتجاه": normal and reversed swap; off stays off. */
export function flippedMode(mode: GoodsMode): GoodsMode {
  if (mode === "x") return "x";
  return mode === "r" ? "" : "r";
}

/** "إيقاف حساب القيمة" / "احسب قيمة البضاعة". */
export function toggledValuation(mode: GoodsMode): GoodsMode {
  return mode === "x" ? "" : "x";
}

export function valuationToggleLabel(mode: GoodsMode): string {
  return mode === "x" ? "احسب قيمة البضاعة" : "إيقاف حساب القيمة";
}

/** The party with its new mode; the usual mode is stored by leaving the field out. */
export function withGoodsMode(party: Party, mode: GoodsMode): Party {
  if (mode) return { ...party, gm: mode };
  const rest = { ...party };
  delete rest.gm;
  return rest;
}

// ---- Branches ----

/** The branch list of the settings (`br`): records with a text id and name; anything else is skipped. */
export function settingsBranches(settings: { readonly [field: string]: unknown }): Branch[] {
  const list = settings["br"];
  if (!Array.isArray(list)) return [];
  return list.flatMap((item: unknown) => {
    if (typeof item !== "object" || item === null) return [];
    const { id, name } = item as { id?: unknown; name?: unknown };
    return typeof id === "string" && id !== "" && typeof name === "string" ? [{ id, name }] : [];
  });
}
