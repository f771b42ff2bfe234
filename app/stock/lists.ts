// The stock screens' lists: the items list with its filters and sorts, a warehouse's items,
// and the letter bar that long lists get.
import { nameKey } from "../core/values";
import {
  type Item,
  type ItemStatus,
  itemBalance,
  itemStatus,
  moveWarehouse,
  searchItems,
  warehouseBalance,
} from "./items";

/** First letter of a name for the letter bar: of its name key, so أ and ا are one letter. */
export function firstLetter(name: string): string {
  return [...nameKey(name)][0] ?? "";
}

/** Lists longer than this get a letter bar. */
export const LETTER_BAR_FROM = 13;

/** The letters a letter bar offers, in name order; none for a short list. */
export function letters(
  names: readonly string[],
  compare: (a: string, b: string) => number,
): string[] {
  if (names.length < LETTER_BAR_FROM) return [];
  return [...new Set(names.map(firstLetter).filter(Boolean))].sort(compare);
}

export type SortKey = "name" | "high" | "low" | "new";

export interface ListFilter {
  readonly query: string;
  readonly status: "" | ItemStatus;
  readonly unit: string;
  readonly wh: string;
  readonly sort: SortKey;
  readonly letter: string;
}

export const NO_FILTER: ListFilter = {
  query: "",
  status: "",
  unit: "",
  wh: "",
  sort: "name",
  letter: "",
};

export interface ListRow {
  readonly item: Item;
  readonly balance: number;
  readonly status: ItemStatus;
}

export interface ItemList {
  readonly rows: readonly ListRow[];
  /** Rows per status before the status filter ("" = all). */
  readonly counts: Readonly<Record<"" | ItemStatus, number>>;
  /** Units in use, for the unit filter (shown when more than one). */
  readonly units: readonly string[];
  /** Filters set other than the search and the sort. */
  readonly active: number;
}

/**
 * The items list: search by name key or barcode, then unit, letter and status; the balance
 * is of the chosen warehouse when one is set. Sorted by name, balance or last change.
 */
export function itemList(
  items: readonly Item[],
  filter: ListFilter,
  compare: (a: string, b: string) => number,
): ItemList {
  const units = [...new Set(items.map((i) => (i.unit ?? "").trim()).filter(Boolean))].sort(compare);
  const found = searchItems(items, filter.query)
    .filter((item) => !filter.unit || (item.unit ?? "").trim() === filter.unit)
    .filter((item) => !filter.letter || firstLetter(item.name) === filter.letter)
    .map((item) => {
      const balance = filter.wh ? warehouseBalance(item, filter.wh) : itemBalance(item);
      return { item, balance, status: itemStatus(item, balance) };
    });
  const counts = { "": found.length, ok: 0, low: 0, out: 0 };
  for (const row of found) counts[row.status]++;
  const rows = found.filter((row) => !filter.status || row.status === filter.status);
  const byName = (a: ListRow, b: ListRow) => compare(a.item.name, b.item.name);
  const order: Record<SortKey, (a: ListRow, b: ListRow) => number> = {
    name: byName,
    high: (a, b) => b.balance - a.balance || byName(a, b),
    low: (a, b) => a.balance - b.balance || byName(a, b),
    new: (a, b) => (b.item.ts ?? 0) - (a.item.ts ?? 0) || byName(a, b),
  };
  rows.sort(order[filter.sort]);
  const active = [filter.status, filter.unit, filter.wh, filter.letter].filter(Boolean).length;
  return { rows, counts, units, active };
}

/**
 * A warehouse's items: those with a non-zero balance there, or with any move there when
 * zero balances are shown; by name or by balance, largest first.
 */
export function warehouseItems(
  items: readonly Item[],
  warehouse: string,
  showZero: boolean,
  sort: "name" | "bal",
  compare: (a: string, b: string) => number,
): { item: Item; balance: number }[] {
  return items
    .filter((item) =>
      showZero
        ? (item.m ?? []).some((move) => moveWarehouse(move) === warehouse)
        : warehouseBalance(item, warehouse) !== 0,
    )
    .map((item) => ({ item, balance: warehouseBalance(item, warehouse) }))
    .sort((a, b) =>
      sort === "bal"
        ? b.balance - a.balance || compare(a.item.name, b.item.name)
        : compare(a.item.name, b.item.name),
    );
}
