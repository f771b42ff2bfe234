// The owner of the cash boxes with their entries, and of the quick-entry batches. Every change
// is computed from the owner's current value and goes through post(), so the storage limit is
// checked before anything is written; a posting that also touches another set is one post().
import type { Deletion } from "../core/activity/deletion";
import { log } from "../core/activity/log";
import { type Change, type Refusal, post, refuse } from "../core/records/recordSet";
import { registerSharedKey } from "../core/records/shared";
import { registerEntryAddOn } from "../accounts/entryAddOns";
import { boxEntryStep } from "./ledgerWithBox";
import { registerCurrencyCarrier } from "../accounts/currencyCarriers";
import {
  BOX_GONE,
  ENTRY_GONE,
  type CashBox,
  type CashEntry,
  type TransferForm,
  appendCashEntries,
  appendCashEntry,
  boxDeletionText,
  entryDeletionText,
  findBox,
  ledgerCashEntry,
  openingEntry,
  prependCashEntry,
  readBoxes,
  removeBox,
  removeCashEntry,
  toggleStar,
  transfer,
} from "./cash";
import {
  type BatchRow,
  type Batches,
  batchEntries,
  batchOf,
  readBatches,
  withRows,
  withoutBatch,
  withoutRow,
} from "./cashBatch";

export const CASH_KEY = "acct.cash.v1";
export const BATCH_KEY = "acct.batch.v1";

export const cashSet = registerSharedKey<unknown>(CASH_KEY, []);
export const batchSet = registerSharedKey<unknown>(BATCH_KEY, {});

/** Activity sentences of the treasury and expenses screens. */
export const LOG_SHEET = "تعديل في كشف الخزينة";
export const LOG_NEW_BOX = "إنشاء حساب خزينة";
export const LOG_ACCOUNTS = "تعديل في الخزينة والبنوك";
export const LOG_EXPENSE = "تسجيل مصروف";

export function currentBoxes(): readonly CashBox[] {
  return readBoxes(cashSet.get());
}

/** A change of the boxes; null from the function means the box or entry is gone. */
export function boxesChange(
  change: (boxes: readonly CashBox[]) => readonly CashBox[] | Refusal | string | null,
  gone: string = BOX_GONE,
): Change<unknown> {
  return (current) => {
    const result = change(readBoxes(current));
    if (result === null) return refuse(gone);
    if (typeof result === "string") return refuse(result);
    return result;
  };
}

function batchesChange(change: (batches: Batches) => Batches): Change<unknown> {
  return (current) => change(readBatches(current));
}

function logged(err: string, sentence: string): string {
  if (!err) log(sentence);
  return err;
}

export function addBox(box: CashBox, sentence: string): string {
  return logged(post(cashSet.step(boxesChange((boxes) => [...boxes, box]))), sentence);
}

export function addEntries(boxId: string, entries: readonly CashEntry[], sentence: string): string {
  return logged(
    post(
      cashSet.step(
        boxesChange((boxes) =>
          findBox(boxes, boxId) ? appendCashEntries(boxes, boxId, entries) : null,
        ),
      ),
    ),
    sentence,
  );
}

export function addOpening(boxId: string, amount: number, today: string): string {
  return logged(
    post(
      cashSet.step(
        boxesChange((boxes) => prependCashEntry(boxes, boxId, openingEntry(amount, today))),
      ),
    ),
    LOG_ACCOUNTS,
  );
}

export function makeTransfer(form: TransferForm, today: string): string {
  return logged(
    post(cashSet.step(boxesChange((boxes) => transfer(boxes, form, today)))),
    LOG_ACCOUNTS,
  );
}

export function starEntry(boxId: string, entryId: string): string {
  return logged(
    post(cashSet.step(boxesChange((boxes) => toggleStar(boxes, boxId, entryId), ENTRY_GONE))),
    LOG_SHEET,
  );
}

export function addBatchRows(boxId: string, rows: readonly BatchRow[]): string {
  return post(batchSet.step(batchesChange((b) => withRows(b, boxId, rows))));
}

export function removeBatchRow(boxId: string, rowId: string): string {
  return post(batchSet.step(batchesChange((b) => withoutRow(b, boxId, rowId))));
}

export function clearBatch(boxId: string): string {
  return post(batchSet.step(batchesChange((b) => withoutBatch(b, boxId))));
}

/** Posts every pending row of the box's batch and empties it, together; the count posted. */
export function postBatch(boxId: string): { err: string; count: number } {
  let count = 0;
  const err = post(
    cashSet.step(
      boxesChange((boxes) => {
        if (!findBox(boxes, boxId)) return null;
        const rows = batchOf(readBatches(batchSet.get()), boxId);
        count = rows.length;
        return rows.length ? appendCashEntries(boxes, boxId, batchEntries(rows)) : boxes;
      }),
    ),
    batchSet.step(batchesChange((b) => withoutBatch(b, boxId))),
  );
  return { err: logged(err, LOG_ACCOUNTS), count };
}

export function recordExpense(boxId: string, entry: CashEntry): string {
  return logged(
    post(
      cashSet.step(
        boxesChange((boxes) =>
          findBox(boxes, boxId) ? appendCashEntry(boxes, boxId, entry) : null,
        ),
      ),
    ),
    LOG_EXPENSE,
  );
}

/** Deleting one entry of a box, for the deletion flow. */
export function cashEntryDeletion(box: CashBox, entry: CashEntry, symbol: string): Deletion {
  return {
    kind: "cash",
    what: entryDeletionText(box, entry, symbol),
    sentence: LOG_ACCOUNTS,
    check: () => {
      const current = findBox(currentBoxes(), box.id);
      if (!current) return BOX_GONE;
      return current.e.some((e) => e.id === entry.id) ? "" : ENTRY_GONE;
    },
    remove: () =>
      post(
        cashSet.step(boxesChange((boxes) => removeCashEntry(boxes, box.id, entry.id), ENTRY_GONE)),
      ),
  };
}

/** Deleting a box with all its entries (and its pending batch), for the deletion flow. */
export function cashBoxDeletion(box: CashBox): Deletion {
  return {
    kind: "cash",
    what: boxDeletionText(box),
    sentence: LOG_ACCOUNTS,
    check: () => (findBox(currentBoxes(), box.id) ? "" : BOX_GONE),
    remove: () =>
      post(
        cashSet.step(boxesChange((boxes) => removeBox(boxes, box.id))),
        batchSet.step(batchesChange((b) => withoutBatch(b, box.id))),
      ),
  };
}

// A payment entry of the ledger may go through a cash box: the box's entry is part of the same
// posting, and the ledger entry takes the box's branch.
registerEntryAddOn({
  part: "boxId",
  rank: 3,
  shape: (entry, { boxId = "" }) => {
    const box = findBox(currentBoxes(), boxId);
    return box?.br ? { ...entry, br: box.br } : entry;
  },
  steps: ({ boxId = "" }, posted) => [
    boxEntryStep(boxId, () => ledgerCashEntry(posted().partyName, posted().entry)),
  ],
});

registerCurrencyCarrier(cashSet);
