// Browser tests only: the store engine and the postings, reachable from the page so a test
// can write keys, read them back and post from outside React as a background job would.

import { postEntry } from "../accounts/ledgerPostings";
import { addParty, newCustomer } from "../accounts/parties";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { storageGuard } from "../core/store";
import { LARGE_KEYS } from "../core/store/catalogue";
import { chunkHash, sizeEstimate } from "../core/store/chunks";
import * as engine from "../core/store/engine";
import { verifyText } from "../core/store/texts";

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

export const postingProbe = { postEntry, addCustomer, parties: () => partiesSet.get() };

export type PostingProbe = typeof postingProbe;

export function installStoreDiagnostics(): void {
  const page = window as unknown as { __kvStore?: StoreDiagnostics; __kvPost?: PostingProbe };
  page.__kvStore = storeDiagnostics;
  page.__kvPost = postingProbe;
}
