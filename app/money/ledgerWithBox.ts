// The step builder every posting of a ledger entry with an optional cash-box entry uses (a
// cheque cleared, a due closed, a cashier sale, a ledger payment): the entries under the party
// and, when a box is given, the box's entry, refused when the box is gone or, where the
// record has a currency, when the box holds another one.
import { appendEntries } from "../accounts/parties";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import type { Entry } from "../accounts/records";
import type { Step } from "../core/records/recordSet";
import { storageGuard } from "../core/store";
import { type CashEntry, appendCashEntry, findBox } from "./cash";
import { boxesChange, cashSet } from "./cashSet";

/** The box's currency check: the currency the box must hold and the refusal when it differs. */
export interface BoxCurrency {
  readonly cur: string;
  readonly differs: string;
}

/** The step that appends entries under a party; `entries` is read when the posting runs. */
export function ledgerEntriesStep(partyId: string, entries: () => readonly Entry[]): Step {
  return partiesSet.step(
    slotChange((slots) => appendEntries(slots, partyId, [...entries()], storageGuard)),
  );
}

/** The step that appends a box's entry; `cash` is read when the posting runs. */
export function boxEntryStep(boxId: string, cash: () => CashEntry, currency?: BoxCurrency): Step {
  return cashSet.step(
    boxesChange((boxes) => {
      const box = findBox(boxes, boxId);
      if (!box) return null;
      // A box in another currency is never offered; one that changed since is refused.
      if (currency && box.cur !== currency.cur) return currency.differs;
      return appendCashEntry(boxes, boxId, cash());
    }),
  );
}

/** The party's entries and, with a box, the box's entry, for one post(). */
export function ledgerWithBoxSteps(posting: {
  readonly party: string;
  readonly entries: () => readonly Entry[];
  readonly box?: string;
  readonly cash: () => CashEntry;
  readonly currency?: BoxCurrency;
}): Step[] {
  const steps = [ledgerEntriesStep(posting.party, posting.entries)];
  if (posting.box) steps.push(boxEntryStep(posting.box, posting.cash, posting.currency));
  return steps;
}
