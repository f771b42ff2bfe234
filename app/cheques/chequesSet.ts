// The owner of the cheque register. Clearing touches three sets (the party's ledger, the box
// and the cheque's status) and is one post(), so a cheque is never marked cleared without its
// entries, nor an entry left behind by a refused clearing.
import { PARTY_GONE_TEXT, findParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import type { Deletion } from "../core/activity/deletion";
import { log } from "../core/activity/log";
import { type Change, post, refuse } from "../core/records/recordSet";
import { registerSharedKey } from "../core/records/shared";
import { moneyText } from "../core/values";
import { ledgerWithBoxSteps } from "../money/ledgerWithBox";
import {
  BOX_CURRENCY_DIFFERS,
  type Cheque,
  CHEQUE_GONE,
  CLEARED_NOT_DELETED,
  clearingPostings,
  readCheques,
  withStatus,
  withoutCheque,
} from "./cheques";

export const CHEQUES_KEY = "acct.chq.v1";

/** The same set the recycle bin and the backup open under this key. */
export const chequesSet = registerSharedKey<unknown>(CHEQUES_KEY, []);

export const LOG_CHEQUES = "تعديل في الشيكات";

export function currentCheques(): readonly Cheque[] {
  return readCheques(chequesSet.get());
}

function chequesChange(
  change: (cheques: readonly Cheque[]) => readonly Cheque[] | string,
): Change<unknown> {
  return (current) => {
    const next = change(readCheques(current));
    return typeof next === "string" ? refuse(next) : next;
  };
}

function logged(err: string, sentence: string): string {
  if (!err) log(sentence);
  return err;
}

export function addCheque(cheque: Cheque): string {
  return logged(post(chequesSet.step(chequesChange((list) => [...list, cheque]))), LOG_CHEQUES);
}

export function returnCheque(id: string): string {
  return logged(
    post(chequesSet.step(chequesChange((list) => withStatus(list, id, "b")))),
    LOG_CHEQUES,
  );
}

/**
 * Clears a pending cheque: the party's ledger entry, the box entry when a box is given, and the
 * status, all in one posting. "" when done, else the message; nothing is written on a refusal
 * (the party or the box is gone, the cheque is no longer pending, storage is full).
 */
export function clearCheque(chequeId: string, boxId = "", now: Date = new Date()): string {
  const cheque = currentCheques().find((c) => c.id === chequeId);
  if (!cheque) return CHEQUE_GONE;
  const party = findParty(partiesSet.get(), cheque.party);
  if (!party) return PARTY_GONE_TEXT;
  const { ledger, cash } = clearingPostings(cheque, party.name, now);
  const steps = [
    chequesSet.step(chequesChange((list) => withStatus(list, chequeId, "c"))),
    ...ledgerWithBoxSteps({
      party: cheque.party,
      entries: () => [ledger],
      box: boxId,
      cash: () => cash,
      currency: { cur: cheque.cur, differs: BOX_CURRENCY_DIFFERS },
    }),
  ];
  // Only the activity entry waits for the posting: a refused clearing leaves no trace.
  return logged(post(...steps), "تحصيل/صرف شيك " + cheque.no);
}

/** The audit text of a deleted cheque: "شيك 77 - سعاد 1,500". */
export function chequeDeletionText(cheque: Cheque, partyName: string): string {
  return "شيك " + cheque.no + " - " + partyName + " " + moneyText(cheque.amt);
}

/** Deleting a pending or returned cheque, for the deletion flow; a cleared one is refused. */
export function chequeDeletion(cheque: Cheque, partyName: string): Deletion {
  return {
    kind: "chq",
    what: chequeDeletionText(cheque, partyName),
    sentence: LOG_CHEQUES,
    check: () => {
      const current = currentCheques().find((c) => c.id === cheque.id);
      if (!current) return CHEQUE_GONE;
      return current.st === "c" ? CLEARED_NOT_DELETED : "";
    },
    remove: () => post(chequesSet.step(chequesChange((list) => withoutCheque(list, cheque.id)))),
  };
}
