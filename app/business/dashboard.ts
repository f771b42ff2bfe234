// What the dashboard shows, computed from the other owners' records when it is drawn: the net
// position in the base currency, the per-currency figures, the alerts, the largest debts, the
// branches and the tiles. Pure; every result is kept per record identity, so a redraw after
// one posting recomputes only the parties, boxes or items that changed.
import { balanceOf } from "../accounts/balance";
import { currencySymbol } from "../accounts/currency";
import type { DocKind } from "../documents/record";
import { openAndOverdue, type OpenOverdue } from "../accounts/oldestCharge";
import { inBaseCurrency } from "../accounts/partyReports";
import type { RateRecord } from "../accounts/rates";
import { isSupplier, type Party } from "../accounts/records";
import { moneyText, round2 } from "../accounts/values";
import { boxBalance, type CashBox } from "../money/cash";
import { itemBalance, type Item } from "../stock/items";
import { quantityText } from "../core/values";

export const MASK = "••••";

/** Sums per currency, in order of first appearance. */
export type PerCurrency = ReadonlyMap<string, number>;

function add(map: Map<string, number>, cur: string, amount: number): void {
  map.set(cur, round2((map.get(cur) ?? 0) + amount));
}

export interface Position {
  /** What customers owe us, per currency (positive balances). */
  readonly rec: PerCurrency;
  /** What we owe suppliers, per currency (negated negative balances). */
  readonly pay: PerCurrency;
  /** Cash box balances, per currency (negative ones included). */
  readonly cash: PerCurrency;
}

export function position(parties: readonly Party[], boxes: readonly CashBox[]): Position {
  const rec = new Map<string, number>();
  const pay = new Map<string, number>();
  const cash = new Map<string, number>();
  for (const party of parties) {
    const bal = balanceOf(party);
    if (!isSupplier(party) && bal > 0) add(rec, party.cur, bal);
    if (isSupplier(party) && bal < 0) add(pay, party.cur, -bal);
  }
  for (const box of boxes) add(cash, box.cur, boxBalance(box));
  return { rec, pay, cash };
}

export interface NetPosition {
  readonly rec: number;
  readonly cash: number;
  readonly pay: number;
  readonly net: number;
  /** A currency could not be converted and was left out. */
  readonly missing: boolean;
  /** Shares of receivables, cash and payables for the split bar, in percent. */
  readonly shares: readonly [number, number, number];
}

/** The net position in the base currency: receivables + cash − payables. */
export function netPosition(pos: Position, rate: RateRecord | null, base: string): NetPosition {
  let missing = false;
  const total = (sums: PerCurrency): number => {
    let sum = 0;
    for (const [cur, amount] of sums) {
      const converted = inBaseCurrency(amount, cur, rate, base);
      if (converted === null) missing = true;
      else sum = round2(sum + converted);
    }
    return sum;
  };
  const rec = total(pos.rec);
  const cash = total(pos.cash);
  const pay = total(pos.pay);
  const whole = Math.max(rec + cash + pay, 1);
  const share = (v: number) => Math.round((Math.max(v, 0) / whole) * 100);
  return {
    rec,
    cash,
    pay,
    net: round2(rec + cash - pay),
    missing,
    shares: [share(rec), share(cash), share(pay)],
  };
}

/** "-1,234.5 ج": a signed amount with the currency symbol. */
export function amountText(value: number, cur: string): string {
  return (value < 0 ? "-" : "") + moneyText(value) + " " + currencySymbol(cur);
}

export const MISSING_RATES_TITLE = "أسعار الصرف ناقصة";
export const MISSING_RATES_TEXT =
  "لازم تسجّل سعر الجنيه والدينار من أسعار الصرف. الأرقام دي سايبة العملات اللي مالهاش سعر.";

// ---- Alerts ----

export interface OverdueAlert {
  /** Σ of the overdue parts converted to the base currency. */
  readonly total: number;
  readonly count: number;
}

/** Open and overdue of every party of a side that has something overdue. */
export function overdueOf(
  parties: readonly Party[],
  suppliers: boolean,
  threshold: number,
  now: Date,
): { party: Party; oo: OpenOverdue }[] {
  const side = suppliers ? "supplier" : "customer";
  const result: { party: Party; oo: OpenOverdue }[] = [];
  for (const party of parties) {
    if (isSupplier(party) !== suppliers) continue;
    result.push({ party, oo: openAndOverdue(party.e, side, threshold, now) });
  }
  return result;
}

export function overdueAlert(
  rows: readonly { party: Party; oo: OpenOverdue }[],
  rate: RateRecord | null,
  base: string,
): OverdueAlert | null {
  let total = 0;
  let count = 0;
  for (const { party, oo } of rows) {
    if (!(oo.over > 0)) continue;
    count += 1;
    total = round2(total + (inBaseCurrency(oo.over, party.cur, rate, base) ?? 0));
  }
  return count > 0 ? { total, count } : null;
}

export interface TopDebt {
  readonly party: Party;
  readonly open: number;
  readonly over: number;
  readonly converted: number;
}

/** The five parties with the largest open amount in the base currency; unconvertible ones left out. */
export function topDebts(
  rows: readonly { party: Party; oo: OpenOverdue }[],
  rate: RateRecord | null,
  base: string,
): TopDebt[] {
  const list: TopDebt[] = [];
  for (const { party, oo } of rows) {
    if (!(oo.open > 0)) continue;
    const converted = inBaseCurrency(oo.open, party.cur, rate, base);
    if (converted === null) continue;
    list.push({ party, open: oo.open, over: oo.over, converted });
  }
  return list.sort((a, b) => b.converted - a.converted).slice(0, 5);
}

export function overdueLine(debt: TopDebt, threshold: number, cur: string): string {
  return debt.over > 0
    ? `متأخر أكتر من ${threshold} يوم: ${moneyText(debt.over)} ${currencySymbol(cur)}`
    : "لا يوجد متأخر";
}

export interface LowItem {
  readonly item: Item;
  readonly balance: number;
}

/** Items with a low-stock threshold above 0 whose balance is at or below it. */
export function lowStock(items: readonly Item[]): LowItem[] {
  const low: LowItem[] = [];
  for (const item of items) {
    if (!(item.min && item.min > 0)) continue;
    const balance = itemBalance(item);
    if (balance <= item.min) low.push({ item, balance });
  }
  return low;
}

export function lowStockText(low: readonly LowItem[]): string {
  return low.map(({ item, balance }) => `${item.name} (${quantityText(balance)})`).join("، ");
}

export const NO_ALERTS_TEXT = "مفيش تنبيهات دلوقتي. كل حاجة تمام.";

// ---- The per-currency panel ----

/** "-" when nothing, else each currency's amount with its symbol joined by " · ". */
export function perCurrencyText(sums: PerCurrency): string {
  const parts = [...sums].filter(([, v]) => v !== 0).map(([cur, v]) => amountText(v, cur));
  return parts.length ? parts.join(" · ") : "-";
}

/** Pounds need a rate when they must be converted to or from another currency held. */
export function egpNeedsRate(pos: Position, base: string): boolean {
  const held = new Set([...pos.rec.keys(), ...pos.pay.keys(), ...pos.cash.keys()]);
  held.delete(base);
  return held.size > 0 && (base === "EGP" || held.has("EGP"));
}

/** The latest rate line, or the note that none was recorded when EGP needs one. */
export function rateLine(rate: RateRecord | null, needsEgp: boolean): string {
  if (!rate) return needsEgp ? "لسه ما سجلتش أسعار صرف." : "";
  const figure = (v: number) => (v > 0 ? String(v) : "-");
  return (
    "آخر سعر صرف مسجل" +
    " (" +
    (rate.d.trim() || "بدون تاريخ") +
    ")" +
    ": 1 $ = " +
    figure(rate.EGP) +
    " جنيه، و" +
    figure(rate.KWD) +
    " دينار."
  );
}

// ---- Branches ----

export interface BranchLine {
  readonly name: string;
  readonly boxes: number;
  readonly sums: PerCurrency;
}

/** The main branch and each branch with its boxes; none without branches. */
export function branchLines(
  branches: readonly { id: string; name: string }[],
  boxes: readonly CashBox[],
): BranchLine[] {
  if (branches.length === 0) return [];
  const known = new Set(branches.map((b) => b.id));
  const line = (name: string, members: readonly CashBox[]): BranchLine => {
    const sums = new Map<string, number>();
    for (const box of members) add(sums, box.cur, boxBalance(box));
    return { name, boxes: members.length, sums };
  };
  return [
    line(
      "الفرع الرئيسي",
      boxes.filter((box) => !box.br || !known.has(box.br)),
    ),
    ...branches.map((b) =>
      line(
        b.name,
        boxes.filter((box) => box.br === b.id),
      ),
    ),
  ];
}

// ---- Tiles ----

export interface Tile {
  readonly label: string;
  readonly screen: string;
  /** The document kind a documents tile opens in. */
  readonly mode?: DocKind;
}

export const TILE_CATALOGUE: readonly Tile[] = [
  { label: "فاتورة بيع", screen: "docs", mode: "inv" },
  { label: "فاتورة شراء", screen: "docs", mode: "pinv" },
  { label: "سند قبض", screen: "docs", mode: "rcpt" },
  { label: "سند صرف", screen: "docs", mode: "pay" },
  { label: "فاتورة تصدير", screen: "xin" },
  { label: "الكاشير", screen: "pos" },
  { label: "الميزان", screen: "wgh" },
  { label: "العملاء", screen: "home" },
  { label: "المخزن", screen: "inv" },
  { label: "التكليفات", screen: "asg" },
  { label: "بحث", screen: "find" },
  { label: "الخزينة", screen: "cash" },
  { label: "الشيكات", screen: "chq" },
  { label: "التقارير", screen: "rep" },
  { label: "المستحقات", screen: "due" },
  { label: "كشف المستحقات", screen: "dst" },
  { label: "الموارد البشرية", screen: "hr" },
  { label: "المصروفات", screen: "exp" },
  { label: "الصفقات", screen: "deals" },
];

export const MAX_TILES = 40;
const DEFAULT_TILE_COUNT = 11;
const TILE_BY_LABEL = new Map(TILE_CATALOGUE.map((tile) => [tile.label, tile]));

/**
 * The tiles listed, by label: the user's choice in the user's order (unknown and repeated
 * labels left out), or the first eleven of the catalogue when nothing is chosen.
 */
export function tileLabels(chosen: readonly string[] | undefined): string[] {
  const known = [...new Set(chosen ?? [])].filter((label) => TILE_BY_LABEL.has(label));
  return known.length > 0
    ? known.slice(0, MAX_TILES)
    : TILE_CATALOGUE.slice(0, DEFAULT_TILE_COUNT).map((tile) => tile.label);
}

/** The tiles shown, in the user's order, keeping those whose screen may open. */
export function dashboardTiles(
  chosen: readonly string[] | undefined,
  allowed: (screen: string) => boolean,
): Tile[] {
  return tileLabels(chosen)
    .map((label) => TILE_BY_LABEL.get(label)!)
    .filter((tile) => allowed(tile.screen));
}

/** The list after adding a tile at the end, or taking it away. */
export function withTile(
  chosen: readonly string[] | undefined,
  label: string,
  on: boolean,
): string[] {
  const list = tileLabels(chosen).filter((l) => l !== label);
  return on && TILE_BY_LABEL.has(label) ? [...list, label].slice(0, MAX_TILES) : list;
}

/** The list after moving a tile one place earlier (-1) or later (+1) among the shown ones. */
export function movedTile(
  chosen: readonly string[] | undefined,
  label: string,
  step: -1 | 1,
  allowed: (screen: string) => boolean,
): string[] {
  const list = tileLabels(chosen);
  const shown = list.filter((l) => allowed(TILE_BY_LABEL.get(l)!.screen));
  const at = shown.indexOf(label);
  const other = shown[at + step];
  if (at < 0 || other === undefined) return list;
  return list.map((l) => (l === label ? other : l === other ? label : l));
}

// ---- Greeting, date and clock ----

export function greeting(userName: string | undefined): string {
  return userName ? "أهلاً " + userName : "أهلاً بيك";
}

export function dateLine(now: Date, locale: string): string {
  return new Intl.DateTimeFormat(locale, { weekday: "long", day: "numeric", month: "long" }).format(
    now,
  );
}

/** The Hijri date, e.g. "23 ذو القعدة 1447 هـ" in Arabic. */
export function hijriDate(now: Date, locale: string): string {
  return new Intl.DateTimeFormat(locale, {
    calendar: "islamic-umalqura",
    day: "numeric",
    month: "long",
    year: "numeric",
  }).format(now);
}
