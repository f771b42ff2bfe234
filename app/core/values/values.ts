// Value conventions shared by every part of the application: ids, amounts, typed numbers.

const ARABIC_INDIC_ZERO = 0x0660;
const PERSIAN_ZERO = 0x06f0;

/** Arabic-Indic (٠–٩) and Persian (۰–۹) digits become Latin digits; everything else is kept. */
export function latinDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06f0-\u06f9]/g, (ch) => {
    const code = ch.charCodeAt(0);
    const zero = code >= PERSIAN_ZERO ? PERSIAN_ZERO : ARABIC_INDIC_ZERO;
    return String(code - zero);
  });
}

let pageCounter = 0;

/**
 * A text no other call in this page returns: the epoch milliseconds in base 36, four random
 * base-36 characters, then a counter that never repeats within the page, followed by one
 * character giving the counter's length so that no two counters can be read alike. The
 * random part keeps two pages (two devices) apart; the counter keeps the thousands of ids one
 * posting or one import makes in one millisecond apart. Only lower-case letters and digits,
 * as before, so older code reads it as any other id.
 */
export function pageUnique(now: number = Date.now(), random: () => number = Math.random): string {
  const chance = Math.floor(random() * 36 ** 4)
    .toString(36)
    .padStart(4, "0")
    .slice(-4);
  const count = (pageCounter++).toString(36);
  return now.toString(36) + chance + count + count.length.toString(36);
}

/** Record id: kind prefix, "-" and a page-unique text. Ids are only compared for equality. */
export function recordId(
  prefix: string,
  now: number = Date.now(),
  random: () => number = Math.random,
): string {
  return prefix + "-" + pageUnique(now, random);
}

/**
 * The id a record gets when it is the `n`-th (from 1) later record of one list sharing `id`
 * with an earlier one (old data from before ids were unique). Made from the id and the place
 * alone, so every device renames the same record alike; "~" appears in no made id.
 */
export function repeatedId(id: string, n: number): string {
  return id + "~" + n.toString(36);
}

/** Halves go up (towards positive infinity); applied at every accumulation step. */
export function round2(x: number): number {
  return Math.floor(x * 100 + 0.5) / 100;
}

/** Absolute amount with "," thousands separators and at most two fraction digits. */
export function moneyText(value: number): string {
  const rounded = Number.isFinite(value) ? Math.abs(round2(value)) : 0;
  const [whole = "0", fraction = ""] = rounded.toFixed(2).split(".");
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  const trimmedFraction = fraction.replace(/0+$/, "");
  return trimmedFraction ? grouped + "." + trimmedFraction : grouped;
}

/** Money text with "-" before a negative value (the sign follows the rounded amount). */
export function signedMoneyText(value: number): string {
  const text = moneyText(value);
  return Number.isFinite(value) && round2(value) < 0 ? "-" + text : text;
}

/**
 * A quantity (goods in and out, weights, stock): up to three fraction digits, "," thousands
 * separators and its sign. Quantities are not money, so they never go through money text,
 * which would cut them to two digits and drop the sign of a running quantity balance.
 */
export function quantityText(value: number): string {
  const rounded = Number.isFinite(value) ? Math.floor(value * 1000 + 0.5) / 1000 : 0;
  const [whole = "0", fraction = ""] = Math.abs(rounded).toFixed(3).split(".");
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  const trimmedFraction = fraction.replace(/0+$/, "");
  const text = trimmedFraction ? grouped + "." + trimmedFraction : grouped;
  return rounded < 0 ? "-" + text : text;
}

const LEADING_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/**
 * Reads a typed amount or quantity: any digit form, "," "،" "٬" and white space dropped,
 * the first "٫" as the decimal point, then the leading number. Unreadable gives 0.
 */
export function readNumber(text: string | number | null | undefined): number {
  if (typeof text === "number") return Number.isFinite(text) ? text : 0;
  if (text == null) return 0;
  const cleaned = latinDigits(String(text))
    .replace(/[,،٬\s]/g, "")
    .replace("٫", ".");
  const match = LEADING_NUMBER.exec(cleaned);
  if (!match) return 0;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : 0;
}
