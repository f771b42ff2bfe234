// Currency tables: the built-ins, the user's own currencies and renamings of any currency.
// Every account carries its own currency code; nothing is converted when stored.

export interface CurrencyDef {
  readonly code: string;
  readonly name: string;
  readonly symbol: string;
  readonly label: string;
}

/** Always present, in this order. */
export const BUILTIN_CURRENCIES: readonly CurrencyDef[] = [
  { code: "USD", name: "دولار", symbol: "$", label: "دولار $" },
  { code: "EGP", name: "جنيه", symbol: "ج", label: "جنيه" },
  { code: "KWD", name: "دينار", symbol: "د.ك", label: "دينار كويتي" },
];

const BUILTIN_CODES: ReadonlySet<string> = new Set(BUILTIN_CURRENCIES.map((c) => c.code));

export function isBuiltinCurrency(code: string): boolean {
  return BUILTIN_CODES.has(code);
}

/** Settings `cur`: code → name and symbol, for the user's currencies and any renaming. */
export type CurrencyOverrides = Readonly<
  Record<string, { readonly n?: string; readonly s?: string }>
>;

export interface CurrencyOption {
  readonly code: string;
  readonly label: string;
}

export interface CurrencyTables {
  readonly names: Readonly<Record<string, string>>;
  readonly symbols: Readonly<Record<string, string>>;
  readonly options: readonly CurrencyOption[];
}

function overrideOf(cur: CurrencyOverrides, code: string): { n?: unknown; s?: unknown } {
  const value: unknown = cur[code];
  return value && typeof value === "object" ? (value as { n?: unknown; s?: unknown }) : {};
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" && value !== "" ? value : fallback;
}

/**
 * Builds the name, symbol and option tables: the built-ins, then each code of `cur` with its
 * name (or the code) and symbol (or the code); a known option is replaced in place, a new
 * code is appended.
 */
export function buildCurrencyTables(cur: CurrencyOverrides = {}): CurrencyTables {
  const names: Record<string, string> = {};
  const symbols: Record<string, string> = {};
  const options: CurrencyOption[] = [];
  for (const c of BUILTIN_CURRENCIES) {
    names[c.code] = c.name;
    symbols[c.code] = c.symbol;
    options.push({ code: c.code, label: c.label });
  }
  for (const code of Object.keys(cur)) {
    const override = overrideOf(cur, code);
    const name = textOr(override.n, code);
    const symbol = textOr(override.s, code);
    names[code] = name;
    symbols[code] = symbol;
    const option = { code, label: (name + " " + symbol).trim() };
    const at = options.findIndex((o) => o.code === code);
    if (at >= 0) options[at] = option;
    else options.push(option);
  }
  return { names, symbols, options };
}

let activeTables: CurrencyTables = buildCurrencyTables();

/**
 * Makes `cur` the tables every screen reads. Called at start and whenever the settings
 * record changes, so a renaming shows everywhere at once.
 */
export function applyCurrencies(cur: CurrencyOverrides = {}): CurrencyTables {
  activeTables = buildCurrencyTables(cur);
  return activeTables;
}

export function currencyTables(): CurrencyTables {
  return activeTables;
}

/** Name of a currency; an unknown code stands for itself. */
export function currencyName(code: string, tables: CurrencyTables = activeTables): string {
  return tables.names[code] ?? code;
}

/** Symbol of a currency; an unknown code stands for itself. */
export function currencySymbol(code: string, tables: CurrencyTables = activeTables): string {
  return tables.symbols[code] ?? code;
}

export function isKnownCurrency(code: string, cur: CurrencyOverrides = {}): boolean {
  return isBuiltinCurrency(code) || Object.prototype.hasOwnProperty.call(cur, code);
}

/**
 * The user's own currencies in insertion order. A renamed built-in is kept in `cur` too, so
 * the built-in codes are left out here (otherwise they would be listed twice).
 */
export function userCurrencyCodes(cur: CurrencyOverrides = {}): string[] {
  return Object.keys(cur).filter((code) => !isBuiltinCurrency(code));
}

/** The currency management list: built-ins first, then the user's codes. */
export function managedCurrencyCodes(cur: CurrencyOverrides = {}): string[] {
  return [...BUILTIN_CURRENCIES.map((c) => c.code), ...userCurrencyCodes(cur)];
}

export const CURRENCY_CODE_TEXT = "كود العملة حروف إنجليزي من 2 إلى 5 مثل SAR";
export const CURRENCY_EXISTS_TEXT = "العملة موجودة بالفعل";
export const CURRENCY_NAME_TEXT = "اكتب اسم العملة";
export const CURRENCY_ADDED_TEXT = "تمت إضافة العملة. سجّل سعرها من صفحة أسعار الصرف.";

export interface CurrencyChange {
  readonly cur: CurrencyOverrides;
  /** Arabic message; "" when the change was made. */
  readonly err: string;
}

/** Adds a user currency; on success `cur` is new and the screen shows CURRENCY_ADDED_TEXT. */
export function addCurrency(
  cur: CurrencyOverrides,
  codeText: string,
  nameText: string,
  symbolText: string,
): CurrencyChange {
  const code = codeText.trim().toUpperCase();
  if (!/^[A-Z]{2,5}$/.test(code)) return { cur, err: CURRENCY_CODE_TEXT };
  if (isKnownCurrency(code, cur)) return { cur, err: CURRENCY_EXISTS_TEXT };
  const name = nameText.trim();
  if (!name) return { cur, err: CURRENCY_NAME_TEXT };
  return { cur: { ...cur, [code]: { n: name, s: symbolText.trim() || code } }, err: "" };
}

/** Renaming (any currency, built-ins included): stores name and symbol as typed. */
export function renameCurrency(
  cur: CurrencyOverrides,
  code: string,
  name: string,
  symbol: string,
): CurrencyOverrides {
  return { ...cur, [code]: { n: name, s: symbol } };
}

/**
 * Removes a user currency. Built-ins and used currencies are never removed; `cur` is then
 * returned unchanged.
 */
export function removeUserCurrency(
  cur: CurrencyOverrides,
  code: string,
  used: readonly string[],
): CurrencyOverrides {
  if (isBuiltinCurrency(code) || used.includes(code) || !(code in cur)) return cur;
  const next: Record<string, { n?: string; s?: string }> = { ...cur };
  delete next[code];
  return next;
}

/**
 * Distinct currencies of parties and of any other record sets that carry one (cash boxes,
 * deals), in first-seen order. A used currency cannot be deleted.
 */
export function usedCurrencies(
  parties: readonly { readonly cur?: unknown }[],
  ...others: readonly (readonly { readonly cur?: unknown }[])[]
): string[] {
  const seen = new Set<string>();
  for (const list of [parties, ...others]) {
    for (const record of list) {
      if (typeof record.cur === "string" && record.cur) seen.add(record.cur);
    }
  }
  return [...seen];
}

/** Message shown after choosing the base currency. */
export function baseCurrencyNotice(code: string, tables: CurrencyTables = activeTables): string {
  if (code === "USD") return "العملة الأساسية: الدولار";
  return `تأكد إنك مسجل سعر ${currencyName(code, tables)} مقابل الدولار في أسعار الصرف`;
}
