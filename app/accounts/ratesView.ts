// What the exchange-rate screen shows: the latest figures, the online preview and the
// history lines. Kept apart from the screen so the texts can be checked without a browser.
import { currencySymbol } from "./currency";
import type { OnlineRates, RateRecord } from "./rates";

export const RATES_INTRO =
  "اكتب كام وحدة من العملة تساوي دولار واحد. البرنامج يستخدم آخر سعر مسجل لتحويل الأرصدة للدولار في لوحة المتابعة.";
export const ONLINE_TITLE = "أسعار من الإنترنت";
export const ONLINE_ACTION = "تحديث الأسعار";
export const ONLINE_BUSY = "بجيب...";
export const ONLINE_CONFIRM = "اعتمد الأسعار دي";
export const ONLINE_RULE_NOTE =
  "الأسعار ما بتتغيّرش لوحدها. تضغط تحديث، تشوف، وتعتمد. وأي سعر تكتبه بإيدك بعد كده بيبقى هو الأحدث.";
export const HISTORY_TITLE = "سجل الأسعار";
export const NO_RATES_TEXT = "لا توجد أسعار بعد.";
export const NO_DATE_TEXT = "بدون تاريخ";
export const HISTORY_SHOWN = 30;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored rate set as records; anything that is not a record is passed over. */
export function readRateRecords(stored: unknown): RateRecord[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(isPlainObject) as unknown as RateRecord[];
}

function positive(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

/** A stored rate as shown: the number itself, "-" when unknown. */
export function rateFigure(value: unknown): string {
  const rate = positive(value);
  return rate > 0 ? String(rate) : "-";
}

export interface HistoryLine {
  /** Position in the stored set, a stable key for the row. */
  readonly at: number;
  readonly date: string;
  readonly figures: string;
}

/**
 * The history, newest first and at most 30 lines: the date (or "بدون تاريخ") and
 * "E ج، K د.ك" followed by " ، V S" for each other currency. The pound and dinar keep their
 * fixed labels; other currencies show their current symbol.
 */
export function historyLines(
  records: readonly RateRecord[],
  symbolOf: (code: string) => string = (code) => currencySymbol(code),
): HistoryLine[] {
  const lines: HistoryLine[] = [];
  for (let at = records.length - 1; at >= 0 && lines.length < HISTORY_SHOWN; at--) {
    const record = records[at];
    if (!record) continue;
    const date = typeof record.d === "string" ? record.d.trim() : "";
    let figures = `${rateFigure(record.EGP)} ج، ${rateFigure(record.KWD)} د.ك`;
    const others = isPlainObject(record.x) ? record.x : {};
    for (const [code, value] of Object.entries(others)) {
      figures += ` ، ${rateFigure(value)} ${symbolOf(code) || code}`;
    }
    lines.push({ at, date: date || NO_DATE_TEXT, figures });
  }
  return lines;
}

export interface OnlineFigures {
  /** Pounds per dollar, two decimals. */
  readonly egp: string;
  /** Dinars per dollar, four decimals, "-" when the reply has none. */
  readonly kwd: string;
}

export function onlineFigures(online: OnlineRates): OnlineFigures {
  const kwd = positive(online.rates.KWD);
  return {
    egp: positive(online.rates.EGP).toFixed(2),
    kwd: kwd > 0 ? kwd.toFixed(4) : "-",
  };
}

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

/** The source's update time as local "d/m/yyyy hh:mm"; "-" when the reply gave none. */
export function sourceTimeText(seconds: number): string {
  if (!(seconds > 0)) return "-";
  const at = new Date(seconds * 1000);
  return (
    `${at.getDate()}/${at.getMonth() + 1}/${at.getFullYear()} ` +
    `${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}`
  );
}

export const REFERENCE_NOTE_START = "سعر مرجعي يومي، مش سعر بنك أو سوق. آخر تحديث عند المصدر: ";

export function referenceNote(seconds: number): string {
  return `${REFERENCE_NOTE_START}${sourceTimeText(seconds)}.`;
}

/** Host name of the rate service, named under the online figures as their source. */
export function sourceName(base: string): string {
  try {
    return new URL(base).host;
  } catch {
    return base;
  }
}
