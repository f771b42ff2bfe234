// Browser tests only: the store engine and the postings, reachable from the page so a test
// can write keys, read them back and post from outside React as a background job would.

import { postEntry } from "../accounts/ledgerPostings";
import { addParty, appendEntries, newCustomer } from "../accounts/parties";
import type { Entry } from "../accounts/records";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { storageGuard } from "../core/store";
import { LARGE_KEYS } from "../core/store/catalogue";
import { chunkHash, sizeEstimate } from "../core/store/chunks";
import * as engine from "../core/store/engine";
import { verifyText } from "../core/store/texts";
import { acrossMediaFindings, closeOneDue, prepareRun, sellOne } from "./acrossMedia";

export const storeDiagnostics = {
  ...engine,
  chunkHash,
  sizeEstimate,
  verifyText,
  LARGE_KEYS,
};

export type StoreDiagnostics = typeof storeDiagnostics;

/** Adds a customer the way the customers screen does; "" when added. */
function addCustomer(name: string): string {
  const party = newCustomer(name, "EGP");
  if (!party) return "no name";
  return partiesSet.apply(slotChange((slots) => addParty(slots, party, storageGuard)));
}

/** Appends many entries to one ledger in one posting, as an import would; "" when posted. */
function postEntries(partyId: string, entries: readonly Entry[]): string {
  return partiesSet.apply(
    slotChange((slots) => appendEntries(slots, partyId, entries, storageGuard)),
  );
}

export const postingProbe = {
  postEntry,
  postEntries,
  addCustomer,
  parties: () => partiesSet.get(),
  prepareRun,
  sellOne,
  closeOneDue,
  acrossMediaFindings,
};

export type PostingProbe = typeof postingProbe;

export function installStoreDiagnostics(): void {
  const page = window as unknown as { __kvStore?: StoreDiagnostics; __kvPost?: PostingProbe };
  page.__kvStore = storeDiagnostics;
  page.__kvPost = postingProbe;
}
