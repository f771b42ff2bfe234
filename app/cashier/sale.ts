// The cashier's arithmetic and wording, free of storage: prices, search scores, totals, quick
// amounts, blocks, the record of a sale with everything it posts, the log and its summary.
import type { Entry, Party } from "../accounts/records";
import type { CashEntry } from "../money/cash";
import { compareNames, moneyText, readNumber, recordId, round2, searchKey } from "../core/values";
import { type Item, itemBalance } from "../stock/items";

export interface CartLine {
  /** The stock item; absent for a manual line, which never touches stock. */
  readonly id?: string;
  readonly name: string;
  /** Quantity and price as typed. */
  readonly qty: string;
  readonly price: string;
}

export type DiscountType = "a" | "p";

export interface HeldCart {
  readonly id: string;
  readonly at: number;
  readonly cart: readonly CartLine[];
  readonly cust: string;
  readonly disc: string;
  readonly dtype: DiscountType;
}

export interface PosConfig {
  /** Camera keeps scanning; absent means true. */
  readonly cont?: boolean;
  /** Ask for weight or quantity after scanning items marked `wt`. */
  readonly wt?: boolean;
  /** Price list in use; empty means the normal price. */
  readonly pl?: string;
}

/** One stock move a sale wrote, with its item, so voiding removes exactly that move. */
export interface PostedMove {
  readonly item: string;
  readonly id: string;
}

export interface SaleLogEntry {
  readonly no: number;
  readonly at: number;
  readonly who: string;
  readonly cur: string;
  readonly sub: number;
  readonly disc: number;
  readonly vat: number;
  readonly total: number;
  readonly paid: number;
  readonly n: number;
  /** The customer of a sale on account. */
  readonly cust?: string;
  /** Ledger entries the sale appended to that customer. */
  readonly es?: readonly string[];
  readonly mv?: readonly PostedMove[];
  /** Items the sale had to open because the tile's item was gone by then. */
  readonly ic?: readonly string[];
  readonly box?: string;
  /** The cash entry in that box. */
  readonly ce?: string;
  /** When the sale was voided; the entry stays so its number is never used again. */
  readonly void?: number;
}

export const HOLD_LIMIT = 20;
export const LOG_LIMIT = 2000;
export const TILE_LIMIT = 60;
export const CASH_WHO = "نقدي";

// ---- Stored values, read defensively ----

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

export function configOf(value: unknown): PosConfig {
  return isObject(value) ? (value as PosConfig) : {};
}

export function cartOf(value: unknown): readonly CartLine[] {
  if (!Array.isArray(value)) return [];
  return (value as CartLine[]).filter((l) => isObject(l) && typeof l.name === "string");
}

export function heldOf(value: unknown): readonly HeldCart[] {
  if (!Array.isArray(value)) return [];
  return (value as HeldCart[]).filter((h) => isObject(h) && typeof h.id === "string");
}

export function logOf(value: unknown): readonly SaleLogEntry[] {
  if (!Array.isArray(value)) return [];
  return (value as SaleLogEntry[]).filter((s) => isObject(s) && typeof s.no === "number");
}

export interface PriceLists {
  readonly lists: readonly { readonly id: string; readonly name: string }[];
  readonly px: Readonly<Record<string, Readonly<Record<string, number>>>>;
}

export function priceListsOf(value: unknown): PriceLists {
  const record = isObject(value) ? value : {};
  const lists = Array.isArray(record.lists)
    ? (record.lists as { id: string; name: string }[]).filter(
        (l) => isObject(l) && typeof l.id === "string",
      )
    : [];
  return { lists, px: isObject(record.px) ? (record.px as PriceLists["px"]) : {} };
}

// ---- Prices and search ----

/** The price in the chosen list when it has one for the item, else the item's own, else none. */
export function unitPrice(item: Item, lists: PriceLists, listId: string): number | null {
  if (listId && lists.lists.some((l) => l.id === listId)) {
    const listed = lists.px[listId]?.[item.id];
    if (typeof listed === "number" && Number.isFinite(listed)) return listed;
  }
  return item.sp && item.sp > 0 ? item.sp : null;
}

export interface Scored {
  readonly item: Item;
  readonly score: number;
}

// The search texts of an item are kept per item object; items are never changed in place, so a
// changed item is a new object and gets fresh texts.
const keysOf = new WeakMap<Item, { name: string; words: string[]; sec: string }>();
function itemKeys(item: Item) {
  let keys = keysOf.get(item);
  if (!keys) {
    const name = searchKey(item.name);
    keys = { name, words: name.split(" "), sec: searchKey(item.sec ?? "") };
    keysOf.set(item, keys);
  }
  return keys;
}

export function queryWords(query: string): string[] {
  return searchKey(query).split(" ").filter(Boolean);
}

/** 100 for the exact barcode; else 3, 2 or 1 by how the name starts; 0 when hidden. */
export function itemScore(item: Item, query: string, words: readonly string[]): number {
  const code = query.trim();
  if (code && item.bc === code) return 100;
  if (!words.length) return 1;
  const keys = itemKeys(item);
  const bc = item.bc ?? "";
  const all = words.every((w) => keys.name.includes(w) || keys.sec.includes(w) || bc.includes(w));
  if (!all) return 0;
  const first = words[0]!;
  if (keys.name.startsWith(first)) return 3;
  return keys.words.some((w) => w.startsWith(first)) ? 2 : 1;
}

export interface TileFilter {
  readonly section: string;
  readonly available: boolean;
}

// Each item's place in name order, kept per item list: a keystroke then sorts by numbers, and
// the collation runs only when the stock itself changed.
const nameRanks = new WeakMap<readonly Item[], Map<Item, number>>();
function rankOf(items: readonly Item[]): Map<Item, number> {
  let ranks = nameRanks.get(items);
  if (!ranks) {
    const sorted = [...items].sort((a, b) => compareNames(a.name, b.name));
    ranks = new Map(sorted.map((item, i) => [item, i]));
    nameRanks.set(items, ranks);
  }
  return ranks;
}

/** Matching items, best first, then by name. */
export function searchTiles(
  items: readonly Item[],
  query: string,
  filter: TileFilter = { section: "", available: false },
): Scored[] {
  const words = queryWords(query);
  const found: Scored[] = [];
  for (const item of items) {
    if (filter.section && (item.sec ?? "") !== filter.section) continue;
    const score = itemScore(item, query, words);
    if (!score) continue;
    if (filter.available && !(itemBalance(item) > 0)) continue;
    found.push({ item, score });
  }
  const ranks = rankOf(items);
  return found.sort((a, b) => b.score - a.score || ranks.get(a.item)! - ranks.get(b.item)!);
}

export const NO_SECTION = "بدون قسم";

/** Tiles grouped by section (sections by name, then the items without one). */
export function sectionGroups(found: readonly Scored[]): { name: string; items: Item[] }[] {
  const groups = new Map<string, Item[]>();
  for (const { item } of found) {
    const name = item.sec?.trim() || "";
    groups.set(name, [...(groups.get(name) ?? []), item]);
  }
  const named = [...groups.keys()].filter(Boolean).sort(compareNames);
  const result = named.map((name) => ({ name, items: groups.get(name)! }));
  if (groups.has("")) result.push({ name: NO_SECTION, items: groups.get("")! });
  return result;
}

export function countLine(n: number): string {
  if (!n) return "مفيش صنف مطابق";
  let text = `${n} نتيجة`;
  if (n > TILE_LIMIT) text += " (أول 60 معروضين، ضيّق البحث)";
  if (n === 1) text += " (اضغط Enter للإضافة)";
  return text;
}

/** Up to six sections with a word starting with any of the query's words. */
export function sectionHints(items: readonly Item[], query: string): string[] {
  const words = queryWords(query);
  if (!words.length) return [];
  const names = [...new Set(items.map((i) => i.sec?.trim() ?? "").filter(Boolean))];
  return names
    .filter((name) =>
      searchKey(name)
        .split(" ")
        .some((w) => words.some((q) => w.startsWith(q))),
    )
    .sort(compareNames)
    .slice(0, 6);
}

/** Enter in the search box: the item with that barcode, else the single match. */
export function enterPick(
  items: readonly Item[],
  query: string,
  filter?: TileFilter,
): { item: Item; byBarcode: boolean } | null {
  const code = query.trim();
  const coded = code ? items.find((i) => i.bc === code) : undefined;
  if (coded) return { item: coded, byBarcode: true };
  const found = searchTiles(items, query, filter);
  return found.length === 1 ? { item: found[0]!.item, byBarcode: false } : null;
}

// ---- The cart ----

export function withItem(cart: readonly CartLine[], item: Item, price: number | null): CartLine[] {
  const at = cart.findIndex((l) => l.id === item.id);
  if (at >= 0) {
    const line = cart[at]!;
    return cart.map((l, i) => (i === at ? { ...line, qty: String(readNumber(line.qty) + 1) } : l));
  }
  return [...cart, { id: item.id, name: item.name, qty: "1", price: price ? String(price) : "" }];
}

/** "−" and "+": the quantity moves by one, never below 0; a line at 0 goes. */
export function stepQty(cart: readonly CartLine[], index: number, by: 1 | -1): CartLine[] {
  const line = cart[index];
  if (!line) return [...cart];
  const next = Math.max(0, readNumber(line.qty) + by);
  if (next === 0) return cart.filter((_, i) => i !== index);
  return cart.map((l, i) => (i === index ? { ...l, qty: String(next) } : l));
}

export function inCart(cart: readonly CartLine[], itemId: string): number {
  return cart.filter((l) => l.id === itemId).reduce((sum, l) => sum + readNumber(l.qty), 0);
}

export const lineTotal = (line: CartLine) => round2(readNumber(line.qty) * readNumber(line.price));

// ---- Totals ----

export interface Totals {
  readonly sub: number;
  readonly disc: number;
  readonly net: number;
  readonly vat: number;
  readonly total: number;
}

export function saleTotals(
  cart: readonly CartLine[],
  discText: string,
  dtype: DiscountType,
  rate: number,
  withVat: boolean,
): Totals {
  const sub = cart.reduce((sum, l) => round2(sum + readNumber(l.qty) * readNumber(l.price)), 0);
  const typed = readNumber(discText);
  const raw = dtype === "p" ? (sub * Math.min(typed, 100)) / 100 : typed;
  const disc = Math.min(sub, Math.max(0, round2(raw)));
  const net = round2(sub - disc);
  const vat = withVat && rate > 0 ? Math.round(net * rate) / 100 : 0;
  return { sub, disc, net, vat, total: round2(net + vat) };
}

/** The amount paid: as typed, else the whole total for cash and nothing on account. */
export function paidAmount(typed: string, total: number, onAccount: boolean): number {
  if (!typed.trim()) return onAccount ? 0 : total;
  return round2(Math.max(0, readNumber(typed)));
}

/** The total and the total rounded up to 10, 50, 100, 500 and 1000; the first four. */
export function quickAmounts(total: number): number[] {
  const values = [total, ...[10, 50, 100, 500, 1000].map((m) => Math.ceil(total / m) * m)];
  return [...new Set(values.filter((v) => v > 0))].slice(0, 4);
}

// ---- Blocks and readiness ----

export const BLOCK_TAIL = "البيع الجديد ممنوع. صاحب النشاط يقدر يتجاوز الحظر للبيعة دي بس.";
export const NEEDS_OWNER = "محتاج صلاحية صاحب النشاط.";

export function blockText(
  customer: Party | undefined,
  cart: readonly CartLine[],
  items: readonly Item[],
): string {
  if (customer?.blk) return `الحساب ${customer.name} محظور`;
  const blocked = cart.some((l) => l.id && items.find((i) => i.id === l.id)?.blk);
  return blocked ? "فيه صنف محظور في السلة" : "";
}

export function linesReady(cart: readonly CartLine[]): boolean {
  return (
    cart.length > 0 &&
    cart.every((l) => readNumber(l.qty) > 0 && readNumber(l.price) > 0 && l.name.trim().length > 0)
  );
}

// ---- The sale record and what it posts ----

export interface SaleLine {
  readonly id?: string;
  readonly name: string;
  readonly qty: number;
  readonly price: number;
}

export interface Sale {
  readonly lines: readonly SaleLine[];
  readonly cust: string;
  readonly box: string;
  readonly cur: string;
  readonly paid: number;
  readonly vat: number;
  readonly rate: number;
  readonly disc: number;
  readonly no: number;
}

export function saleLines(cart: readonly CartLine[]): SaleLine[] {
  return cart.map((l) => ({
    ...(l.id ? { id: l.id } : {}),
    name: l.name.trim(),
    qty: readNumber(l.qty),
    price: readNumber(l.price),
  }));
}

export function nextSaleNo(log: readonly SaleLogEntry[]): number {
  return log.reduce((max, s) => Math.max(max, s.no), 0) + 1;
}

/** Σ quantity × price before discount and VAT, for the activity sentence. */
export function grossOf(lines: readonly SaleLine[]): number {
  return lines.reduce((sum, l) => round2(sum + l.qty * l.price), 0);
}

export function saleSentence(lines: readonly SaleLine[]): string {
  return `بيع كاشير: ${moneyText(grossOf(lines))} - ${lines.length} صنف`;
}

export function moveText(customerName: string): string {
  return customerName ? "كاشير - " + customerName : "كاشير";
}

/** The customer's entries of a sale on account, in order, dated `d`. */
export function customerEntries(sale: Sale, d: string, now: number = Date.now()): Entry[] {
  const zero = { db: 0, cr: 0, qi: 0, qo: 0, p: 0 };
  const make = (fields: Partial<Entry> & { t: string }): Entry => ({
    id: recordId("e", now),
    d,
    ...zero,
    ...fields,
    ts: now,
  });
  const entries = sale.lines.map((l) =>
    make({ t: "كاشير - " + l.name, db: round2(l.qty * l.price), qo: l.qty, p: l.price }),
  );
  if (sale.disc > 0) {
    entries.push(make({ t: "خصم - كاشير" + (sale.no ? " رقم " + sale.no : ""), cr: sale.disc }));
  }
  if (sale.vat > 0)
    entries.push(make({ t: `ضريبة قيمة مضافة ${sale.rate}% - كاشير`, db: sale.vat }));
  if (sale.paid > 0) entries.push(make({ t: "دفعة نقدية - كاشير", cr: sale.paid }));
  return entries;
}

export function saleCashEntry(
  sale: Sale,
  customerName: string,
  d: string,
  paymentEntry: string,
  now: number = Date.now(),
): CashEntry {
  return {
    id: recordId("e", now),
    d,
    t: "كاشير - " + (customerName || "بيع نقدي"),
    inn: sale.paid,
    out: 0,
    ...(paymentEntry ? { le: paymentEntry } : {}),
  };
}

/** Each item's cashier price becomes the price of its last line in the sale. */
export function lastPrices(lines: readonly SaleLine[]): Map<string, number> {
  const prices = new Map<string, number>();
  for (const l of lines) if (l.id && l.price > 0) prices.set(l.id, l.price);
  return prices;
}

// ---- The log and the day ----

/** Whether the sale still knows what it posted, so it can be voided. */
export function voidable(sale: SaleLogEntry): boolean {
  return !sale.void && !!(sale.mv?.length || sale.es?.length || sale.ce);
}

/**
 * The log within its room: the ids of the oldest sales are let go first when the whole log
 * would outgrow the budget, so selling never stops for the sake of old history; such a sale
 * keeps its figures and its number but can no longer be voided.
 */
export function fitLog(log: readonly SaleLogEntry[], budget: number): readonly SaleLogEntry[] {
  let size = JSON.stringify(log).length;
  if (size <= budget) return log;
  const next = [...log];
  for (let i = next.length - 1; i >= 0 && size > budget; i--) {
    const sale = next[i]!;
    if (!sale.mv && !sale.es && !sale.ce && !sale.ic) continue;
    const { mv, es, ce, ic, box, cust, ...figures } = sale;
    const before = JSON.stringify(sale).length;
    next[i] = figures;
    size -= before - JSON.stringify(figures).length;
    void [mv, es, ce, ic, box, cust];
  }
  return next;
}

function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

export interface DaySums {
  readonly cur: string;
  readonly sales: number;
  readonly paid: number;
  readonly credit: number;
  readonly disc: number;
  readonly vat: number;
}

export interface DaySummary {
  readonly sums: readonly DaySums[];
  /** Today's sales, voided ones included so the list shows them; the sums leave them out. */
  readonly rows: readonly SaleLogEntry[];
  readonly count: number;
}

export function daySummary(log: readonly SaleLogEntry[], now: Date = new Date()): DaySummary {
  const rows = log.filter((s) => sameDay(new Date(s.at), now));
  const live = rows.filter((s) => !s.void);
  const byCur = new Map<string, DaySums>();
  for (const s of live) {
    const was = byCur.get(s.cur) ?? { cur: s.cur, sales: 0, paid: 0, credit: 0, disc: 0, vat: 0 };
    byCur.set(s.cur, {
      cur: s.cur,
      sales: round2(was.sales + s.total),
      paid: round2(was.paid + s.paid),
      credit: round2(was.credit + (s.total - s.paid)),
      disc: round2(was.disc + s.disc),
      vat: round2(was.vat + s.vat),
    });
  }
  return { sums: [...byCur.values()], rows, count: live.length };
}

const two = (n: number) => String(n).padStart(2, "0");

export function timeText(at: number): string {
  const d = new Date(at);
  return `${two(d.getHours())}:${two(d.getMinutes())}`;
}

export function daySummaryText(
  summary: DaySummary,
  curName: (code: string) => string,
  now: Date = new Date(),
): string {
  const lines = [
    `ملخص مبيعات اليوم ${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()}`,
    `عدد الفواتير: ${summary.count}`,
  ];
  for (const s of summary.sums) {
    lines.push(
      [
        curName(s.cur),
        `مبيعات ${moneyText(s.sales)}`,
        `محصّل ${moneyText(s.paid)}`,
        `على الحساب ${moneyText(s.credit)}`,
        `خصومات ${moneyText(s.disc)}`,
        `ضريبة ${moneyText(s.vat)}`,
      ].join(" | "),
    );
  }
  return lines.join("\n");
}

// ---- Receipt ----

export interface Receipt {
  readonly no: number;
  readonly title: string;
  readonly who: string;
  readonly date: string;
  readonly cur: string;
  readonly lines: readonly SaleLine[];
  readonly sub: number;
  readonly disc: number;
  readonly vat: number;
  readonly rate: number;
  readonly total: number;
  readonly paid: number;
}

export const SALE_TITLE = "فاتورة بيع";

/** The local date and time of a sale as the receipt shows it; the date is its first 10 characters. */
export function saleDateText(at: number): string {
  const d = new Date(at);
  return `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()} ${timeText(at)}`;
}

export function remaining(r: Pick<Receipt, "total" | "paid">): number {
  return r.total - r.paid > 0.004 ? round2(r.total - r.paid) : 0;
}

/** The QR code's text: business, number, date and total, the empty parts left out. */
export function qrText(business: string, r: Receipt): string {
  return [
    business.trim(),
    r.no ? "#" + r.no : "",
    r.date.slice(0, 10).trim(),
    moneyText(r.total) + " " + r.cur,
  ]
    .filter(Boolean)
    .join(" | ");
}

export function receiptShareText(business: string, r: Receipt, symbol: string): string {
  const money = (v: number) => moneyText(v) + " " + symbol;
  const head =
    [business.trim(), r.title].filter(Boolean).join(" - ") + (r.no ? " رقم " + r.no : "");
  const lines = [head, r.who + " - " + r.date, ""];
  for (const l of r.lines) {
    lines.push(
      `${l.name}: ${l.qty} × ${moneyText(l.price)} = ${moneyText(round2(l.qty * l.price))}`,
    );
  }
  lines.push("", "الإجمالي: " + money(r.total), "المدفوع: " + money(r.paid));
  const left = remaining(r);
  if (left > 0) lines.push("المتبقي: " + money(left));
  return lines.join("\n");
}
