// What the customer and supplier lists, the party picker and the ledger header show, computed
// from the party records. Pure: the screens only draw these.
import { balanceOf, balanceText, partyMatches } from "./balance";
import { currencyName, currencySymbol } from "./currency";
import { effectiveSafetyClass, isDebitType, isGoodsType, type EntryType } from "./parties";
import { ageingOf, type AgeingResult } from "./oldestCharge";
import { isSupplier, type Entry, type Party, type SafetyClass } from "./records";
import { moneyText, quantityText, round2 } from "./values";

export const CUSTOMER_SEARCH_PLACEHOLDER = "اكتب جزء من الاسم أو رقم الموبايل";
export const NO_CUSTOMER_MATCH = "مفيش عميل بالاسم ده.";
export const NO_SUPPLIER_MATCH = "مفيش مورد بالاسم ده.";
export const FIRST_CUSTOMER_TEXT = "أضف أول عميل من الأسفل.";
export const FIRST_SUPPLIER_TEXT = "أضف أول مورد من الأسفل.";
export const PICKER_PLACEHOLDER = "اكتب أول حروف الاسم أو رقم الموبايل";
export const NO_PARTY_SELECTED = "اختر عميلا أو موردا من صفحة العملاء أو الموردين.";
export const NO_ENTRIES_TEXT = "لا توجد حركات بعد. أضف أول حركة من الأسفل.";

/** Lists longer than this get their own name filter. */
export const LONG_LIST = 15;
/** Rows a long list shows first, and how many "عرض المزيد" adds. */
export const FIRST_ROWS = 50;
export const MORE_ROWS = 100;

/** Parties whose search text holds the query's name key; all of them for an empty query. */
export function searchParties(parties: readonly Party[], query: string): Party[] {
  return parties.filter((party) => partyMatches(party, query));
}

/** Badge text of a party's effective safety class; "" when unclassified. */
export function safetyBadge(party: Party): string {
  const cls = effectiveSafetyClass(party);
  if (cls === "r") return "⚠ قائمة حمراء";
  if (cls === "y") return "⚠ مراقبة";
  if (cls === "w") return "✓ موثوق";
  return "";
}

/** "N حركة، حساب بالC" under a row of the lists. */
export function partySummary(party: Party): string {
  return `${party.e.length} حركة، حساب بال${currencyName(party.cur)}`;
}

export interface CurrencyTotal {
  readonly cur: string;
  /** Σ of positive balances: "لنا عند العملاء". */
  readonly ours: number;
  /** Σ of negated negative balances: "علينا للعملاء". */
  readonly theirs: number;
  /** round2(ours − theirs). */
  readonly net: number;
}

/** Totals per currency above the customer list, in order of first appearance. */
export function currencyTotals(parties: readonly Party[]): CurrencyTotal[] {
  const byCur = new Map<string, { ours: number; theirs: number }>();
  for (const party of parties) {
    const bal = balanceOf(party);
    const sums = byCur.get(party.cur) ?? { ours: 0, theirs: 0 };
    if (bal > 0) sums.ours = round2(sums.ours + bal);
    else if (bal < 0) sums.theirs = round2(sums.theirs - bal);
    byCur.set(party.cur, sums);
  }
  return [...byCur].map(([cur, { ours, theirs }]) => ({
    cur,
    ours,
    theirs,
    net: round2(ours - theirs),
  }));
}

/** "الصافي لنا" when the net is ≥ 0, else "الصافي علينا". */
export function netLabel(net: number): string {
  return net >= 0 ? "الصافي لنا" : "الصافي علينا";
}

// ---- Party picker ----

/** At most this many parties make a plain list; more get a search field. */
export const PLAIN_LIST_MAX = 6;
/** Matches the search shows at once. */
export const PICKER_MATCHES = 8;

/** Balance as the picker shows it: "صفر", or money text, symbol and "عليه"/"له". */
export function pickerBalance(value: number, cur: string): string {
  return round2(value) === 0 ? "صفر" : balanceText(value, cur);
}

/** Option label: the warning prefix, the name, and the supplier mark. */
export function pickerLabel(party: Party): string {
  const cls = effectiveSafetyClass(party);
  const prefix = cls === "r" || cls === "y" ? "⚠ " : cls === "w" ? "✓ " : "";
  return prefix + party.name + (isSupplier(party) ? " (مورد)" : "");
}

export interface PickerEntry {
  readonly id: string;
  readonly label: string;
  readonly balance: string;
}

export interface PickerView {
  /** "list" for a plain list of every party, "search" for the search field. */
  readonly mode: "list" | "search";
  readonly options: readonly PickerEntry[];
  /** Matches beyond those shown. */
  readonly more: number;
}

function pickerEntry(party: Party): PickerEntry {
  return {
    id: party.id,
    label: pickerLabel(party),
    balance: pickerBalance(balanceOf(party), party.cur),
  };
}

/** What the picker shows for the parties it offers and the typed text. */
export function pickerView(parties: readonly Party[], query: string): PickerView {
  if (parties.length <= PLAIN_LIST_MAX) {
    return { mode: "list", options: parties.map(pickerEntry), more: 0 };
  }
  if (query.trim() === "") return { mode: "search", options: [], more: 0 };
  const matches = searchParties(parties, query);
  return {
    mode: "search",
    options: matches.slice(0, PICKER_MATCHES).map(pickerEntry),
    more: Math.max(0, matches.length - PICKER_MATCHES),
  };
}

/** "فيه N كمان. اكتب أكتر عشان تضيّق." */
export function moreMatchesText(more: number): string {
  return `فيه ${more} كمان. اكتب أكتر عشان تضيّق.`;
}

/** The party Enter chooses: the only match, else none. */
export function enterChoice(view: PickerView): string | null {
  return view.options.length === 1 && view.more === 0 ? (view.options[0]?.id ?? null) : null;
}

// ---- Ledger header and table ----

export interface LedgerTotals {
  readonly db: number;
  readonly cr: number;
}

const totalsCache = new WeakMap<Party, LedgerTotals>();

/** Σ debit and Σ credit of the ledger (round2 at every step), cached per party object. */
export function ledgerTotals(party: Party): LedgerTotals {
  let totals = totalsCache.get(party);
  if (!totals) {
    let db = 0;
    let cr = 0;
    for (const entry of party.e) {
      db = round2(db + (entry.db || 0));
      cr = round2(cr + (entry.cr || 0));
    }
    totals = { db, cr };
    totalsCache.set(party, totals);
  }
  return totals;
}

/** The goods columns show only when some entry has a quantity. */
export function hasGoods(entries: readonly Entry[]): boolean {
  return entries.some((entry) => (entry.qi || 0) > 0 || (entry.qo || 0) > 0);
}

/** An amount cell: empty for 0, else money text. */
export function amountCell(value: number): string {
  return value ? moneyText(value) : "";
}

/** A goods quantity cell: empty for 0, else the quantity with up to three decimals. */
export function quantityCell(value: number): string {
  return value ? quantityText(value) : "";
}

// ---- Warning box ----

export interface WarningBox {
  readonly title: string;
  readonly note: string;
  readonly recorded: string;
}

/** The warning shown before dealing with a red or watched party; null for the others. */
export function warningBox(party: Party): WarningBox | null {
  const cls: SafetyClass | "" = effectiveSafetyClass(party);
  if (cls !== "r" && cls !== "y") return null;
  const title =
    cls === "r" ? `⚠ تحذير خطر قبل التعامل: ${party.name}` : `⚠ تنبيه قبل التعامل: ${party.name}`;
  const note =
    party.warn?.trim() ||
    (cls === "r" ? "الحساب ده في القائمة الحمراء عندك." : "الحساب ده تحت المراقبة عندك.");
  const recorded =
    "تصنيف سجلته أنت" +
    (party.wdt ? ` بتاريخ ${party.wdt}` : "") +
    (party.wsrc ? ` · المصدر: ${party.wsrc}` : "") +
    ". التطبيق مش بيتحقق منها من نفسه.";
  return { title, note, recorded };
}

/** Absolute balance with the currency symbol, as the safety lists show it. */
export function absoluteBalanceText(party: Party): string {
  return `${moneyText(balanceOf(party))} ${currencySymbol(party.cur)}`;
}

/** Shown when an entry being edited or deleted is no longer in the ledger; nothing changed. */
/**
 * Carried-balance entries stand for a year of entries kept in the archive; an edit or a
 * deletion of one would make the archive's undo refuse for good, so they are read-only.
 */
export const CARRIED_ENTRY_PREFIX = "e-arch-";
export const CARRIED_READ_ONLY =
  "ده رصيد مرحّل من الأرشيف، ما ينفعش يتعدّل أو يتمسح. اعمل تراجع عن الأرشيف الأول لو محتاج تغيّره.";

export function isCarriedEntry(entry: { readonly id: string }): boolean {
  return entry.id.startsWith(CARRIED_ENTRY_PREFIX);
}

export const ENTRY_GONE_TEXT = "الحركة دي مش موجودة (ممكن تكون اتحذفت). ما اتسجلش حاجة.";

// ---- Entry form ----

export interface EntryTypeOption {
  readonly type: EntryType;
  readonly label: string;
}

const CUSTOMER_TYPES: readonly EntryTypeOption[] = [
  { type: "sale", label: "بيع بضاعة (صادر)" },
  { type: "buy", label: "شراء بضاعة (وارد)" },
  { type: "pay", label: "حوالة / دفعة منه" },
  { type: "exp", label: "مصروف / دفعة له" },
];

const SUPPLIER_TYPES: readonly EntryTypeOption[] = [
  { type: "buy", label: "شراء منه (علينا له)" },
  { type: "exp", label: "دفعة له (سداد)" },
  { type: "pay", label: "استرداد / خصم منه" },
  { type: "sale", label: "مرتجع / بيع له" },
];

/** Entry types of the form for the party's kind, the default first. */
export function entryTypes(party: Party): readonly EntryTypeOption[] {
  return isSupplier(party) ? SUPPLIER_TYPES : CUSTOMER_TYPES;
}

/** The amount line: "الإجمالي (الكمية × السعر)" or "المبلغ", with the side it is posted on. */
export function amountLine(type: EntryType, amount: number, cur: string): string {
  const head = isGoodsType(type) ? "الإجمالي (الكمية × السعر)" : "المبلغ";
  const side = isDebitType(type) ? "، يُسجّل مدين (عليه)" : "، يُسجّل دائن (له)";
  return `${head}: ${moneyText(amount)} ${currencySymbol(cur)}${side}`;
}

/** The lateness badge of a customer row: the oldest part of its open amount past 30 days. */
export function latenessBadge(party: Party, now: Date = new Date()): string {
  const ageing = ageingOf(party, now);
  if (!ageing) return "";
  if (ageing.b2 > 0) return "متأخر أكتر من 60 يوم";
  if (ageing.b1 > 0) return "متأخر من 31 يوم";
  return "";
}

export interface AgeingSummary extends AgeingResult {
  readonly cur: string;
  /** Customers with a positive balance in this currency. */
  readonly count: number;
}

/** The customer list's ageing per currency, over the customers with a positive balance. */
export function ageingSummary(
  customers: readonly Party[],
  now: Date = new Date(),
): AgeingSummary[] {
  const byCur = new Map<string, AgeingSummary>();
  for (const party of customers) {
    const a = ageingOf(party, now);
    if (!a) continue;
    const s = byCur.get(party.cur) ?? {
      cur: party.cur,
      count: 0,
      b0: 0,
      b1: 0,
      b2: 0,
      und: 0,
      tot: 0,
    };
    byCur.set(party.cur, {
      cur: party.cur,
      count: s.count + 1,
      b0: round2(s.b0 + a.b0),
      b1: round2(s.b1 + a.b1),
      b2: round2(s.b2 + a.b2),
      und: round2(s.und + a.und),
      tot: round2(s.tot + a.tot),
    });
  }
  return [...byCur.values()];
}

export function ageingSummaryTitle(count: number): string {
  return `أعمار الديون (${count} عميل عليه رصيد)`;
}
