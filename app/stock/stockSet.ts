// The owner of the stock items with their moves. Postings from the ledger, documents and the
// cashier change it through here, together with the other sets they touch: they take the
// steps below into their own post(), so the stock moves and their record are stored together.
import { registerSharedKey } from "../core/records/shared";
import type { Step } from "../core/records/recordSet";
import { type Item, type ItemLine, itemsOf, postItemLines, removeMoves } from "./items";
import { type EntryItem, registerEntryAddOn } from "../accounts/entryAddOns";
import { stockItems, withEntryMovesFollowing, withoutEntryMoves } from "../accounts/entryMoves";
import { stockMoveId } from "../accounts/parties";
import type { Entry } from "../accounts/records";
import { todayDate } from "../core/values";
import { STOCK_SENTENCE } from "./stockTexts";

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

/** The stock line of a goods entry: "بيع N" out, "شراء N" in at the entry's price. */
export function entryItemLine(
  entry: Entry,
  item: EntryItem,
  inbound: boolean,
  cur: string,
): ItemLine {
  const name = item.name.trim();
  return {
    ...(item.id ? { id: item.id } : {}),
    name,
    mid: stockMoveId(entry.id),
    t: (inbound ? "شراء " : "بيع ") + name,
    d: entry.d || todayDate(),
    qi: inbound ? entry.qi : 0,
    qo: inbound ? 0 : entry.qo,
    ...(inbound && entry.p > 0 ? { c: entry.p, cc: cur || "EGP" } : {}),
  };
}

function movesGoods(entry: Entry, item: EntryItem | undefined): item is EntryItem {
  return Boolean(item?.name.trim()) && ((entry.qi ?? 0) > 0 || (entry.qo ?? 0) > 0);
}

// A goods entry of the ledger moves its stock item in the same posting; an edit carries the
// quantity over and a deletion takes the moves away.
registerEntryAddOn({
  part: "item",
  rank: 1,
  steps: ({ item }, posted) => [
    stockSet.step((stock) => {
      const { entry, cur } = posted();
      if (!movesGoods(entry, item)) return stock;
      const line = entryItemLine(entry, item, (entry.qi ?? 0) > 0, cur);
      return postItemLines(itemsOf(stock), [line]).items;
    }),
  ],
  sentence: ({ item }, entry) => (movesGoods(entry, item) ? STOCK_SENTENCE : ""),
  edited: (edited) =>
    stockSet.step((stock) => {
      const items = stockItems(stock);
      const entry = edited();
      const moved = entry ? withEntryMovesFollowing(items, entry) : items;
      return moved === items ? stock : moved;
    }),
  removed: (entryId) =>
    stockSet.step((stock) => {
      const items = stockItems(stock);
      const left = withoutEntryMoves(items, entryId);
      return left === items ? stock : left;
    }),
});
