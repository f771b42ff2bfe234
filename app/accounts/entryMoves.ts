// The stock moves a ledger entry posted ("mv-" + entry id) follow the entry: an edit carries
// its quantity over, a deletion removes them. The stock set is only read as far as this needs,
// so items keep every other field as stored.
import { isMoveOfEntry, moveFollowingEntry, stockMoveId } from "./parties";
import type { Entry } from "./records";

export interface StockMove {
  readonly id: string;
  readonly qi?: number;
  readonly qo?: number;
}

export interface StockItem {
  readonly id: string;
  readonly m?: readonly StockMove[];
}

/** The stored stock set as a list of items; anything else reads as empty. */
export function stockItems(value: unknown): readonly StockItem[] {
  return Array.isArray(value) ? (value as StockItem[]) : [];
}

function mapMoves(
  items: readonly StockItem[],
  change: (moves: readonly StockMove[]) => readonly StockMove[],
): readonly StockItem[] {
  let changed = false;
  const next = items.map((item) => {
    if (!item || !Array.isArray(item.m)) return item;
    const moves = change(item.m);
    if (moves === item.m) return item;
    changed = true;
    return { ...item, m: moves };
  });
  // The same array back means nothing to write.
  return changed ? next : items;
}

/** Removes every move of the entry; the same array when it had none. */
export function withoutEntryMoves(
  items: readonly StockItem[],
  entryId: string,
): readonly StockItem[] {
  return mapMoves(items, (moves) =>
    moves.some((move) => isMoveOfEntry(move.id, entryId))
      ? moves.filter((move) => !isMoveOfEntry(move.id, entryId))
      : moves,
  );
}

/**
 * After an edit, the entry's own move ("mv-" + entry id exactly) takes its quantity on the
 * side the move had. Moves with a further suffix carry one part each and are left alone.
 */
export function withEntryMovesFollowing(
  items: readonly StockItem[],
  entry: Entry,
): readonly StockItem[] {
  const own = stockMoveId(entry.id);
  return mapMoves(items, (moves) => {
    let changed = false;
    const next = moves.map((move) => {
      if (move.id !== own) return move;
      const followed = moveFollowingEntry(move, entry);
      if (followed !== move) changed = true;
      return followed;
    });
    return changed ? next : moves;
  });
}
