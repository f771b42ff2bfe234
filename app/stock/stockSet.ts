// The owner of the stock items with their moves. Postings from the ledger, documents and the
// cashier change it through here, together with the other sets they touch: they take the
// steps below into their own post(), so the stock moves and their record are stored together.
import { registerSharedKey } from "../core/records/shared";
import type { Step } from "../core/records/recordSet";
import { type Item, type ItemLine, itemsOf, postItemLines, removeMoves } from "./items";

export const STOCK_KEY = "acct.inv.v1";

export const stockSet = registerSharedKey<unknown>(STOCK_KEY, []);

/** The current items. */
export function stockItemsNow(): readonly Item[] {
  return itemsOf(stockSet.get());
}

/**
 * The step that posts item lines. `created` receives the ids of items the lines opened, once
 * the posting has computed its values, so the caller can keep them with its record.
 */
export function itemLinesStep(lines: readonly ItemLine[], created?: string[]): Step {
  return stockSet.step((stock) => {
    if (!lines.length) return stock;
    const posted = postItemLines(itemsOf(stock), lines);
    created?.push(...posted.created);
    return posted.items;
  });
}

/**
 * The step that removes a record's moves: a key ending in "-" takes every move under that
 * prefix, any other key one move's exact id (with the parts written under it). Items in
 * `created` that are left without moves go too.
 */
export function removeMovesStep(key: string, created: readonly string[] = []): Step {
  return stockSet.step((stock) => {
    const items = itemsOf(stock);
    const left = removeMoves(items, key, created);
    return left === items ? stock : left;
  });
}
