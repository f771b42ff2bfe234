// The ledger's postings for the screens. They live outside React (ledgerPostings.ts) and act
// on the owners' current records, so a deletion that finishes after its prompt sees them too.
import {
  type EntryEdit,
  changeParty,
  entryDeletion,
  incidentDeletion,
  partyDeletion,
  postEntry,
  saveEntryEdit,
} from "../ledgerPostings";

export type { EntryEdit } from "../ledgerPostings";

export interface LedgerActions {
  post: typeof postEntry;
  saveEdit: (partyId: string, entryId: string, edit: EntryEdit) => string;
  changeParty: typeof changeParty;
  entryDeletion: typeof entryDeletion;
  partyDeletion: typeof partyDeletion;
  incidentDeletion: typeof incidentDeletion;
}

const actions: LedgerActions = {
  post: postEntry,
  saveEdit: saveEntryEdit,
  changeParty,
  entryDeletion,
  partyDeletion,
  incidentDeletion,
};

export function useLedgerActions(): LedgerActions {
  return actions;
}
