// Exchange-rate records. The US dollar is the pivot: every rate says how many units of a
// currency equal one dollar, and every conversion goes through the dollar. A currency without a
// usable rate converts to null; nothing is guessed.
import { todayDate } from "./dates";
import { readNumber } from "./values";

export const RATES_KEY = "acct.rates.v1";
export const MAX_RATE_RECORDS = 400;

export interface RateRecord {
  /** Date text as typed, may be empty. */
  readonly d: string;
  /** Egyptian pounds per dollar, 0 when unknown. */
  readonly EGP: number;
  /** Kuwaiti dinars per dollar, 0 when unknown. */
  readonly KWD: number;
  /** Other currencies: code → units per dollar (present only with members). */
  readonly x?: Readonly<Record<string, number>>;
}

function positive(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

/** Records are kept oldest first; the oldest are dropped beyond 400. */
export function appendRate(records: readonly RateRecord[], record: RateRecord): RateRecord[] {
  const next = [...records, record];
  return next.length > MAX_RATE_RECORDS ? next.slice(next.length - MAX_RATE_RECORDS) : next;
}

function hasAnyRate(record: RateRecord): boolean {
  if (positive(record.EGP) || positive(record.KWD)) return true;
  return Object.values(record.x ?? {}).some((v) => positive(v) > 0);
}

/** The newest record that prices anything, or null. */
export function latestRate(records: readonly RateRecord[]): RateRecord | null {
  for (let i = records.length - 1; i >= 0; i--) {
    const record = records[i];
    if (record && hasAnyRate(record)) return record;
  }
  return null;
}

/** Units of `code` per dollar in the record; 1 for USD; 0 when unknown. */
export function unitsPerDollar(code: string, record: RateRecord | null): number {
  if (code === "USD") return 1;
  if (!record) return 0;
  if (code === "EGP") return positive(record.EGP);
  if (code === "KWD") return positive(record.KWD);
  return positive(record.x?.[code]);
}

/** Amount in another currency through the dollar, or null when either rate is unknown. */
export function convert(
  amount: number,
  from: string,
  to: string,
  record: RateRecord | null,
): number | null {
  const unitsFrom = unitsPerDollar(from, record);
  const unitsTo = unitsPerDollar(to, record);
  if (unitsFrom <= 0 || unitsTo <= 0) return null;
  return (amount / unitsFrom) * unitsTo;
}

/** Amount in the base currency, or null when it cannot be converted. */
export function toBase(
  amount: number,
  code: string,
  record: RateRecord | null,
  base: string,
): number | null {
  return convert(amount, code, base, record);
}

function roundTo(value: number, digits: number): number {
  const factor = 10 ** digits;
  return Math.round(value * factor) / factor;
}

/** The manual rate form: date and typed values (EGP, KWD and each user currency). */
export interface ManualRateForm {
  readonly d: string;
  readonly EGP: string;
  readonly KWD: string;
  readonly x: Readonly<Record<string, string>>;
}

/** "حفظ السعر" is enabled when any field reads as a number other than 0. */
export function canSaveManualRate(form: ManualRateForm): boolean {
  return [form.EGP, form.KWD, ...Object.values(form.x)].some((v) => readNumber(v) !== 0);
}

/**
 * A manual record: typed values, or the latest record's where a field is empty or 0;
 * other currencies are the latest record's overlaid with the typed non-zero values.
 */
export function manualRateRecord(form: ManualRateForm, latest: RateRecord | null): RateRecord {
  const egp = readNumber(form.EGP);
  const kwd = readNumber(form.KWD);
  const x: Record<string, number> = { ...(latest?.x ?? {}) };
  for (const [code, typed] of Object.entries(form.x)) {
    const value = readNumber(typed);
    if (value !== 0) x[code] = value;
  }
  const record: RateRecord = {
    d: form.d.trim(),
    EGP: egp !== 0 ? egp : (latest?.EGP ?? 0),
    KWD: kwd !== 0 ? kwd : (latest?.KWD ?? 0),
  };
  return Object.keys(x).length ? { ...record, x } : record;
}

/** A reply of the online rate service that passed its checks. */
export interface OnlineRates {
  /** Units per dollar by currency code (only finite positive values). */
  readonly rates: Readonly<Record<string, number>>;
  /** Source update time in epoch seconds, 0 when not given. */
  readonly time: number;
}

/**
 * The record appended when the user confirms online rates: source date (else today), EGP to 4
 * decimals, KWD to 5 (else the latest record's), user currencies the reply prices to 5.
 */
export function onlineRateRecord(
  online: OnlineRates,
  latest: RateRecord | null,
  userCodes: readonly string[],
  now: Date = new Date(),
): RateRecord {
  const kwd = positive(online.rates.KWD);
  const x: Record<string, number> = { ...(latest?.x ?? {}) };
  for (const code of userCodes) {
    const rate = positive(online.rates[code]);
    if (rate > 0) x[code] = roundTo(rate, 5);
  }
  const record: RateRecord = {
    d: todayDate(online.time > 0 ? new Date(online.time * 1000) : now),
    EGP: roundTo(positive(online.rates.EGP), 4),
    KWD: kwd > 0 ? roundTo(kwd, 5) : (latest?.KWD ?? 0),
  };
  return Object.keys(x).length ? { ...record, x } : record;
}
