// The balance rule: Σ (debit − credit) in entry order, round2 after every step. Positive means
// the party owes us ("عليه"), negative that we owe the party ("له"). The same rule holds for
// customers and suppliers. Results are cached per party object; a changed party is a new object.
import { currencySymbol } from "./currency";
import { isSupplier, type Entry, type Party } from "./records";
import { nameKey } from "./textKeys";
import { latinDigits, moneyText, round2 } from "./values";

export const BALANCE_RULE_TEXT = "الرصيد الموجب عليه، والسالب له.";

export type BalanceClass = "ac-on" | "ac-for" | "ac-zero";

export type EntryWithBalance = Entry & { readonly bal: number };

/** Balance of a list of entries from an opening amount. */
export function sumBalance(entries: readonly Entry[], opening = 0): number {
  let bal = opening;
  for (const entry of entries) bal = round2(bal + (entry.db || 0) - (entry.cr || 0));
  return bal;
}

/** Each entry with its running balance `bal` (new objects; the entries stay untouched). */
export function withRunningBalances(entries: readonly Entry[], opening = 0): EntryWithBalance[] {
  let bal = opening;
  return entries.map((entry) => {
    bal = round2(bal + (entry.db || 0) - (entry.cr || 0));
    return { ...entry, bal };
  });
}

const balanceCache = new WeakMap<Party, number>();
const runningCache = new WeakMap<Party, readonly EntryWithBalance[]>();

export function balanceOf(party: Party): number {
  let bal = balanceCache.get(party);
  if (bal === undefined) {
    bal = sumBalance(party.e);
    balanceCache.set(party, bal);
  }
  return bal;
}

export function runningBalances(party: Party): readonly EntryWithBalance[] {
  let rows = runningCache.get(party);
  if (!rows) {
    rows = withRunningBalances(party.e);
    runningCache.set(party, rows);
    const last = rows[rows.length - 1];
    balanceCache.set(party, last ? last.bal : 0);
  }
  return rows;
}

export function balanceClass(value: number): BalanceClass {
  const rounded = round2(value);
  if (rounded > 0) return "ac-on";
  if (rounded < 0) return "ac-for";
  return "ac-zero";
}

/** "1,100 ج عليه", "1,000 ج له" or "0 ج". */
export function balanceText(value: number, currency: string): string {
  const symbol = currencySymbol(currency);
  const side = balanceClass(value);
  if (side === "ac-zero") return `0 ${symbol}`;
  return `${moneyText(value)} ${symbol} ${side === "ac-on" ? "عليه" : "له"}`;
}

/**
 * A balance without its currency: money text and the side word, "1,100 عليه", "1,000 له" or
 * "0". Where a balance is written as money text, the side word, never a sign, tells its way.
 */
export function sidedMoneyText(value: number): string {
  const side = balanceClass(value);
  if (side === "ac-zero") return "0";
  return `${moneyText(value)} ${side === "ac-on" ? "عليه" : "له"}`;
}

export interface TradingVolume {
  /** Σ of positive debits (customer) or positive credits (supplier). */
  readonly v: number;
  /** Number of such entries. */
  readonly n: number;
  /** Last non-empty date text in entry order. */
  readonly last: string;
}

const volumeCache = new WeakMap<Party, TradingVolume>();

export function tradingVolume(party: Party): TradingVolume {
  const cached = volumeCache.get(party);
  if (cached) return cached;
  const supplier = isSupplier(party);
  let v = 0;
  let n = 0;
  let last = "";
  for (const entry of party.e) {
    const amount = supplier ? entry.cr : entry.db;
    if (amount > 0) {
      v = round2(v + amount);
      n += 1;
    }
    if (entry.d && entry.d.trim()) last = entry.d;
  }
  const volume = { v, n, last };
  volumeCache.set(party, volume);
  return volume;
}

const searchTextCache = new WeakMap<Party, string>();

/** Text a party search looks in: name key of the name, "|", of the activity, "|", phone. */
export function partySearchText(party: Party): string {
  let text = searchTextCache.get(party);
  if (text === undefined) {
    text = nameKey(party.name) + "|" + nameKey(party.biz ?? "") + "|" + latinDigits(party.ph ?? "");
    searchTextCache.set(party, text);
  }
  return text;
}

/** Whether a party search query (name part or phone digits, any digit form) finds the party. */
export function partyMatches(party: Party, query: string): boolean {
  const key = nameKey(latinDigits(query));
  return key === "" || partySearchText(party).includes(key);
}
