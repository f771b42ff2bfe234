// The settings record "acct.set.v1". Every reader goes through normaliseSettings, whether the
// record comes from storage, a backup or a synchronisation, so missing fields are filled the
// same way everywhere.
import { isKnownCurrency, type CurrencyOverrides } from "./currency";
import { readNumber } from "./values";

export const SETTINGS_KEY = "acct.set.v1";

export interface Company {
  readonly name: string;
  readonly phone: string;
  readonly addr: string;
  readonly tax: string;
  readonly note: string;
}

export interface Settings {
  readonly co: Company;
  readonly cur: CurrencyOverrides;
  /** Overdue threshold in days, 1–365. */
  readonly od: number;
  /** Currency of marketing material. */
  readonly dc: string;
  /** Base currency for totals across currencies. */
  readonly bc: string;
  /** VAT percent of the cashier, 0–100. */
  readonly vat: number;
  /** The record has been through the one-time base-currency reset. */
  readonly m26: boolean;
  /** Photo invoices post directly when confident; false = always review. */
  readonly dp: boolean;
  /** Base address of the exchange-rate service (absent = the default HTTPS service). */
  readonly rurl?: string;
  /** Sections owned by other modules (warehouses, branches, collection terms, …). */
  readonly [other: string]: unknown;
}

export const DEFAULT_COMPANY: Company = { name: "", phone: "", addr: "", tax: "", note: "" };

export const DEFAULT_SETTINGS: Settings = {
  co: DEFAULT_COMPANY,
  cur: {},
  od: 30,
  dc: "EGP",
  bc: "EGP",
  vat: 14,
  m26: true,
  dp: true,
};

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Defaults overlaid with the stored record. A record that never went through the base-currency
 * reset (no true `m26`) gets EGP as base and marketing currency once.
 */
export function normaliseSettings(stored: unknown): Settings {
  const raw = isPlainObject(stored) ? stored : {};
  const merged: Record<string, unknown> = { ...DEFAULT_SETTINGS, ...raw };
  if (raw.m26 !== true) {
    merged.bc = "EGP";
    merged.dc = "EGP";
    merged.m26 = true;
  }
  merged.co = { ...DEFAULT_COMPANY, ...(isPlainObject(raw.co) ? raw.co : {}) };
  merged.cur = isPlainObject(raw.cur) ? raw.cur : {};
  return merged as unknown as Settings;
}

/** Base currency for totals: `bc` when it names a known currency, else EGP. */
export function effectiveBaseCurrency(settings: Settings): string {
  const bc = settings.bc;
  return typeof bc === "string" && isKnownCurrency(bc, settings.cur) ? bc : "EGP";
}

function companyField(settings: Settings, field: keyof Company): string {
  const value: unknown = settings.co[field];
  return typeof value === "string" ? value.trim() : "";
}

/** Company line of statements and reports: name — phone — address — tax number. */
export function companyLine(settings: Settings): string {
  const tax = companyField(settings, "tax");
  return [
    companyField(settings, "name"),
    companyField(settings, "phone"),
    companyField(settings, "addr"),
    tax ? "رقم ضريبي/سجل: " + tax : "",
  ]
    .filter((part) => part !== "")
    .join(" — ");
}

/** Note printed under statements and reports ("" when none). */
export function companyNote(settings: Settings): string {
  return companyField(settings, "note");
}

export function withCompany(settings: Settings, company: Partial<Company>): Settings {
  return { ...settings, co: { ...settings.co, ...company } };
}

export const COMPANY_SAVED_TEXT = "تم حفظ بيانات الشركة";

export function overdueDays(settings: Settings): number {
  const od = Number(settings.od);
  return Number.isFinite(od) && od >= 1 && od <= 365 ? od : DEFAULT_SETTINGS.od;
}

export function vatPercent(settings: Settings): number {
  const vat = Number(settings.vat);
  return Number.isFinite(vat) && vat >= 0 && vat <= 100 ? vat : DEFAULT_SETTINGS.vat;
}

export function directPhotoPosting(settings: Settings): boolean {
  return settings.dp !== false;
}

export interface SettingsChange {
  readonly settings: Settings;
  /** Arabic message; "" when saved. */
  readonly err: string;
}

export const VAT_RANGE_TEXT = "اكتب نسبة من 0 إلى 100";
export const VAT_SAVED_TEXT = "تم حفظ نسبة الضريبة";
export const OVERDUE_RANGE_TEXT = "اكتب عدد أيام من 1 إلى 365";
export const OVERDUE_SAVED_TEXT = "تم الحفظ";

/** Cashier VAT from its typed text; success shows VAT_SAVED_TEXT. */
export function withVat(settings: Settings, typed: string): SettingsChange {
  const vat = readNumber(typed);
  if (vat < 0 || vat > 100) return { settings, err: VAT_RANGE_TEXT };
  return { settings: { ...settings, vat }, err: "" };
}

/** Overdue threshold from its typed text, rounded; success shows OVERDUE_SAVED_TEXT. */
export function withOverdueDays(settings: Settings, typed: string): SettingsChange {
  const od = Math.round(readNumber(typed));
  if (od < 1 || od > 365) return { settings, err: OVERDUE_RANGE_TEXT };
  return { settings: { ...settings, od }, err: "" };
}

export const DEFAULT_RATE_SERVICE = "https://open.er-api.com";

/** Base address of the exchange-rate service: the stored one when it is an http(s) address. */
export function rateServiceBase(settings: Settings): string {
  const stored = typeof settings.rurl === "string" ? settings.rurl.trim() : "";
  if (!stored) return DEFAULT_RATE_SERVICE;
  try {
    const url = new URL(stored);
    if (url.protocol !== "https:" && url.protocol !== "http:") return DEFAULT_RATE_SERVICE;
    return stored.replace(/\/+$/, "");
  } catch {
    return DEFAULT_RATE_SERVICE;
  }
}
