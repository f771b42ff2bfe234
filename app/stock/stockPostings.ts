// The stock screens' postings. Each works on the owners' current records through post(), logs
// its sentence once stored, and answers "" or the Arabic reason nothing was stored.
import type { Deletion } from "../core/activity/deletion";
import { auditStep, log, newAudit, withSentence } from "../core/activity/log";
import { post, refuse } from "../core/records/recordSet";
import { cashSet } from "../money/cashSet";
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import {
  type AddResult,
  type Item,
  type ItemEdit,
  type Move,
  ITEM_GONE,
  MOVE_GONE,
  addItem,
  editRefusal,
  editedItem,
  editedMove,
  findItem,
  itemsOf,
  postCount,
  updateItem,
  withBlock,
  withMoves,
  withPriceBarcode,
  withoutMove,
  type NewItemForm,
} from "./items";
import { type Section, withSectionItems } from "./sections";
import { stockSet } from "./stockSet";
import {
  BRANCHES_SENTENCE,
  COUNT_SENTENCE,
  STOCK_SENTENCE,
  WAREHOUSES_SENTENCE,
} from "./stockTexts";
import {
  BRANCH_NOT_EMPTY,
  TRANSIT,
  type TransferLine,
  branchIsEmpty,
  transfer,
  withBranch,
  withTransit,
  withWarehouse,
  withWarehouseBranch,
  withoutBranch,
} from "./warehouses";

function logged(err: string, sentence: string): string {
  if (!err) log(sentence);
  return err;
}

/** Changes the items alone; null from the change means the item is gone. */
function changeItems(change: (items: readonly Item[]) => readonly Item[] | string): string {
  return logged(
    stockSet.apply((stock) => {
      const next = change(itemsOf(stock));
      return typeof next === "string" ? refuse(next) : next;
    }),
    STOCK_SENTENCE,
  );
}

/** Adds an item; the result names the new item, or the existing one with the same name. */
export function addStockItem(form: NewItemForm): AddResult {
  let result: AddResult = { ok: false, err: "" };
  const err = stockSet.apply((stock) => {
    result = addItem(itemsOf(stock), form);
    return result.ok ? result.items : refuse(result.err);
  });
  if (err && result.ok) return { ok: false, err };
  if (!err) log(STOCK_SENTENCE);
  return result;
}

export function saveItemEdit(itemId: string, edit: ItemEdit): string {
  return changeItems((items) => {
    const refusal = editRefusal(items, itemId, edit);
    if (refusal) return refusal;
    return updateItem(items, itemId, (item) => editedItem(item, edit)) ?? ITEM_GONE;
  });
}

/** The quick forms: threshold, price with barcode, selling mode and the block flag. */
export function changeItem(itemId: string, change: (item: Item) => Item): string {
  return changeItems((items) => updateItem(items, itemId, change) ?? ITEM_GONE);
}

export function savePriceBarcode(itemId: string, price: string, barcode: string): string {
  return changeItems((items) => withPriceBarcode(items, itemId, price, barcode));
}

/** Opens every name of a catalogue section that is not an item yet; how many, or the refusal. */
export function addSectionItems(section: Section): { n: number; err: string } {
  let n = 0;
  const err = stockSet.apply((stock) => {
    const result = withSectionItems(itemsOf(stock), section);
    n = result.n;
    return n ? result.items : stock;
  });
  if (!err && n) log(STOCK_SENTENCE);
  return { n: err ? 0 : n, err };
}

export function blockItem(itemId: string, blocked: boolean): string {
  return changeItem(itemId, (item) => withBlock(item, blocked));
}

export function addMove(itemId: string, move: Move): string {
  return changeItems(
    (items) => updateItem(items, itemId, (item) => withMoves(item, [move])) ?? ITEM_GONE,
  );
}

export function saveMoveEdit(
  itemId: string,
  moveId: string,
  edit: { date: string; text: string; qty: number; dir: "in" | "out" },
): string {
  return changeItems((items) => {
    const item = findItem(items, itemId);
    const move = item?.m.find((m) => m.id === moveId);
    if (!item) return ITEM_GONE;
    if (!move) return MOVE_GONE;
    const next = editedMove(move, edit);
    if (!next) return "";
    return updateItem(items, itemId, (i) => ({
      ...i,
      ts: Date.now(),
      m: i.m.map((m) => (m.id === moveId ? next : m)),
    }))!;
  });
}

/** Deleting one move, for the deletion flow. */
export function moveDeletion(item: Item, move: Move): Deletion {
  return {
    kind: "stock",
    what: `حركة مخزون: ${item.name} ${move.t}`.trim(),
    sentence: STOCK_SENTENCE,
    check: () => {
      const current = findItem(itemsOf(stockSet.get()), item.id);
      if (!current) return ITEM_GONE;
      return current.m.some((m) => m.id === move.id) ? "" : MOVE_GONE;
    },
    remove: () =>
      stockSet.apply((stock) => {
        const items = itemsOf(stock);
        const current = findItem(items, item.id);
        if (!current?.m.some((m) => m.id === move.id)) return refuse(MOVE_GONE);
        return updateItem(items, item.id, (i) => withoutMove(i, move.id))!;
      }),
  };
}

/** Deleting a whole item with its moves, for the deletion flow. */
export function itemDeletion(item: Item): Deletion {
  return {
    kind: "stock",
    what: `حذف صنف ${item.name}`,
    sentence: STOCK_SENTENCE,
    check: () => (findItem(itemsOf(stockSet.get()), item.id) ? "" : ITEM_GONE),
    remove: () =>
      stockSet.apply((stock) => {
        const items = itemsOf(stock);
        if (!findItem(items, item.id)) return refuse(ITEM_GONE);
        return items.filter((i) => i.id !== item.id);
      }),
  };
}

/**
 * Moves goods between warehouses. Sending in transit adds the transit warehouse to the
 * settings in the same posting when it is missing.
 */
export const NOTHING_MOVED = "مفيش كمية تتنقل.";

export function postTransfer(
  source: string,
  target: string,
  lines: readonly TransferLine[],
  text: string,
): string {
  let moved = false;
  const steps = [
    stockSet.step((stock) => {
      const items = itemsOf(stock);
      const next = transfer(items, source, target, lines, text);
      moved = next !== items;
      return moved ? next : stock;
    }),
  ];
  if (target === TRANSIT) {
    steps.push(
      settingsSet.step((current) => (moved ? withTransit(normaliseSettings(current)) : current)),
    );
  }
  const err = post(...steps);
  if (err) return err;
  // Nothing to move (no quantity, same warehouse) is no posting and no sentence.
  if (!moved) return NOTHING_MOVED;
  if (target === TRANSIT) log(WAREHOUSES_SENTENCE);
  log(STOCK_SENTENCE);
  return "";
}

/** Posts a stock count; the number of adjustments, or the refusal. */
export function postStockCount(
  warehouse: string,
  warehouseName: string,
  counts: Readonly<Record<string, string>>,
): { n: number; err: string } {
  const n = postCount(itemsOf(stockSet.get()), warehouse, warehouseName, counts).n;
  if (!n) return { n: 0, err: stockSet.apply((stock) => stock) };
  // The adjustments, their audit record and the sentence are one posting.
  const record = newAudit("stock", `جرد ${warehouseName}: ${n} صنف`, "جرد مخزون");
  const err = withSentence(COUNT_SENTENCE, (extra) =>
    post(
      stockSet.step((stock) => postCount(itemsOf(stock), warehouse, warehouseName, counts).items),
      auditStep(record),
      ...extra,
    ),
  );
  return { n: err ? 0 : n, err };
}

export function addWarehouse(name: string): string {
  return logged(
    settingsSet.apply((current) => {
      const next = withWarehouse(normaliseSettings(current), name);
      return typeof next === "string" ? refuse(next) : next;
    }),
    WAREHOUSES_SENTENCE,
  );
}

export function setWarehouseBranch(warehouseId: string, branchId: string): string {
  return logged(
    settingsSet.apply((current) =>
      withWarehouseBranch(normaliseSettings(current), warehouseId, branchId),
    ),
    WAREHOUSES_SENTENCE,
  );
}

export function addBranch(name: string): string {
  if (!name.trim()) return "";
  return logged(
    settingsSet.apply((current) => withBranch(normaliseSettings(current), name)),
    BRANCHES_SENTENCE,
  );
}

/** Deleting a branch, for the deletion flow; only while nothing belongs to it. */
export function branchDeletion(branch: { id: string; name: string }): Deletion {
  const empty = () => branchIsEmpty(normaliseSettings(settingsSet.get()), cashSet.get(), branch.id);
  return {
    kind: "stock",
    what: `حذف فرع ${branch.name}`,
    sentence: BRANCHES_SENTENCE,
    check: () => (empty() ? "" : BRANCH_NOT_EMPTY),
    remove: () =>
      settingsSet.apply((current) => {
        const settings = normaliseSettings(current);
        if (!branchIsEmpty(settings, cashSet.get(), branch.id)) return refuse(BRANCH_NOT_EMPTY);
        return withoutBranch(settings, branch.id);
      }),
  };
}
