// The business identity printed on every output: the brand record kept on this device, with
// the company details of the settings filling what the brand leaves empty. The module that
// keeps the settings record supplies the company details; until it does, only the brand
// record and the product name count.
import { useSyncExternalStore } from "react";
import type { BrandIdentity } from "../export/document-painter";
import { PRODUCT_NAME } from "./shell/product";
import { rawGet, rawSet } from "./shell/storage";

export const BRAND_KEY = "acct.brand.v1";

/** The brand record as read: every text trimmed and cut, the logo kept only when usable. */
export interface BrandRecord {
  readonly n: string;
  readonly logo: string;
  readonly ph: string;
  readonly ad: string;
  readonly tx: string;
  readonly nt: string;
}

export interface CompanyDetails {
  readonly name: string;
  readonly phone: string;
  readonly addr: string;
  readonly tax: string;
  readonly note: string;
}

export interface EffectiveIdentity {
  /** The brand name, "" when none is set. */
  readonly brandName: string;
  readonly displayName: string;
  readonly phone: string;
  readonly addr: string;
  readonly tax: string;
  readonly note: string;
  /** Image address of the logo; "" for none. */
  readonly logo: string;
  readonly companyLine: string;
}

export const EMPTY_BRAND: BrandRecord = { n: "", logo: "", ph: "", ad: "", tx: "", nt: "" };
const NO_COMPANY: CompanyDetails = { name: "", phone: "", addr: "", tax: "", note: "" };

const LIMITS = { n: 40, ph: 40, ad: 120, tx: 40, nt: 160 } as const;
/** A logo text this long or longer would crowd the small storage; it is not used. */
export const LOGO_TEXT_LIMIT = 400_000;

function cut(value: unknown, max: number): string {
  return typeof value === "string" ? value.trim().slice(0, max) : "";
}

export function isUsableLogo(value: unknown): value is string {
  return (
    typeof value === "string" && value.startsWith("data:image/") && value.length < LOGO_TEXT_LIMIT
  );
}

/** Reads the stored text of the brand record; anything unreadable counts as empty. */
export function readBrandRecord(text: string | null): BrandRecord {
  let raw: unknown;
  try {
    raw = text === null ? null : JSON.parse(text);
  } catch {
    return EMPTY_BRAND;
  }
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) return EMPTY_BRAND;
  const r = raw as Record<string, unknown>;
  return {
    n: cut(r.n, LIMITS.n),
    logo: isUsableLogo(r.logo) ? r.logo : "",
    ph: cut(r.ph, LIMITS.ph),
    ad: cut(r.ad, LIMITS.ad),
    tx: cut(r.tx, LIMITS.tx),
    nt: cut(r.nt, LIMITS.nt),
  };
}

export function effectiveIdentity(
  brand: BrandRecord,
  company: CompanyDetails,
  productName: string = PRODUCT_NAME,
): EffectiveIdentity {
  const own = (s: string) => s.trim();
  const phone = brand.ph || own(company.phone);
  const addr = brand.ad || own(company.addr);
  const tax = brand.tx || own(company.tax);
  const note = brand.nt || own(company.note);
  // The company's own name would repeat or contradict a brand name, so it steps aside.
  const companyName = brand.n ? "" : own(company.name);
  const companyLine = [companyName, phone, addr, tax ? "رقم ضريبي/سجل: " + tax : ""]
    .filter((part) => part !== "")
    .join(" — ");
  return {
    brandName: brand.n,
    displayName: brand.n || productName,
    phone,
    addr,
    tax,
    note,
    logo: brand.logo,
    companyLine,
  };
}

let readCompany: () => CompanyDetails = () => NO_COMPANY;
let watchCompany: (listener: () => void) => () => void = () => () => {};

/** The settings module hands over its company details and how to hear of their changes. */
export function registerCompanySource(
  read: () => CompanyDetails,
  subscribe: (listener: () => void) => () => void,
): void {
  readCompany = read;
  watchCompany = subscribe;
  notify();
}

const listeners = new Set<() => void>();
let cachedText: string | null | undefined;
let cachedRecord: BrandRecord = EMPTY_BRAND;

function notify(): void {
  for (const listener of [...listeners]) listener();
}

/** The brand record as stored now. */
export function brandRecord(): BrandRecord {
  const text = rawGet(BRAND_KEY);
  if (text !== cachedText) {
    cachedText = text;
    cachedRecord = readBrandRecord(text);
  }
  return cachedRecord;
}

/** Writes the brand record; false when the device refused it. */
export function saveBrandRecord(next: Partial<BrandRecord>): boolean {
  const stored: Record<string, string> = {};
  for (const [key, value] of Object.entries(next)) if (value) stored[key] = value;
  if (!rawSet(BRAND_KEY, JSON.stringify(stored))) return false;
  notify();
  return true;
}

/** Hears both brand and company changes. */
export function subscribeIdentity(listener: () => void): () => void {
  listeners.add(listener);
  const stop = watchCompany(listener);
  return () => {
    listeners.delete(listener);
    stop();
  };
}

let lastBrand: BrandRecord | null = null;
let lastCompany: CompanyDetails | null = null;
let lastIdentity: EffectiveIdentity = effectiveIdentity(EMPTY_BRAND, NO_COMPANY);

/** The identity as the records read now; the same object while nothing changed. */
export function identityNow(): EffectiveIdentity {
  const brand = brandRecord();
  const company = readCompany();
  if (brand !== lastBrand || company !== lastCompany) {
    lastBrand = brand;
    lastCompany = company;
    lastIdentity = effectiveIdentity(brand, company);
  }
  return lastIdentity;
}

export const displayName = (): string => identityNow().displayName;
export const companyLine = (): string => identityNow().companyLine;
export const companyNote = (): string => identityNow().note;
export const logoImage = (): string => identityNow().logo;

/** The heading of a printed report or document as the records read now. */
export function currentBrand(): BrandIdentity {
  const id = identityNow();
  return { name: id.displayName, line: id.companyLine, note: id.note, logo: id.logo };
}

/** The identity for a screen, redrawn when the brand record or the company details change. */
export function useIdentity(): EffectiveIdentity {
  return useSyncExternalStore(subscribeIdentity, identityNow, identityNow);
}
