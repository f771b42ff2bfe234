// The ledger's postings: new entries, edits and deletions. Each is one posting through the
// owners, so an entry and its stock moves are checked together and stored together.
import type { Deletion } from "../core/activity/deletion";
import { log } from "../core/activity/log";
import { post, refuse } from "../core/records/recordSet";
import { toast } from "../core/ui/toast";
import { stockSet } from "../stock/stockSet";
import { stockItems, withEntryMovesFollowing, withoutEntryMoves } from "./entryMoves";
import {
  deleteActivityText,
  deletedEntryAuditText,
  deletePartyTexts,
  editActivityText,
  postingActivityText,
} from "./ledgerTexts";
import {
  PARTY_GONE_TEXT,
  type EntryAmounts,
  type Slots,
  appendEntries,
  editedEntry,
  findParty,
  removeParties,
  updateParty,
} from "./parties";
import { partiesSet, slotChange } from "./partiesSet";
import { ENTRY_GONE_TEXT } from "./partyViews";
import type { Entry, Incident, Party } from "./records";
import { INCIDENT_GONE_TEXT, deletedIncidentTexts, withoutIncident } from "./safetyLists";
import { storageGuard } from "../core/store";

export interface EntryEdit extends EntryAmounts {
  readonly d: string;
  readonly t: string;
}

function findEntry(party: Party | undefined, entryId: string): Entry | undefined {
  return party?.e.find((entry) => entry.id === entryId);
}

function shown(err: string): string {
  toast(err);
  return err;
}

/** Appends a new entry: "" when posted, else the message (already shown). */
export function postEntry(partyId: string, entry: Entry): string {
  const err = partiesSet.apply(
    slotChange((slots) => appendEntries(slots, partyId, [entry], storageGuard)),
  );
  if (err) return shown(err);
  const party = findParty(partiesSet.get(), partyId);
  if (party) log(postingActivityText(party, entry));
  return "";
}

/** Saves an edited entry and lets its stock moves follow: "" when saved, else the message. */
export function saveEntryEdit(partyId: string, entryId: string, edit: EntryEdit): string {
  let edited: Entry | undefined;
  let party: Party | undefined;
  const err = post(
    partiesSet.step((slots: Slots) => {
      party = findParty(slots, partyId);
      const entry = findEntry(party, entryId);
      if (!party) return refuse(PARTY_GONE_TEXT);
      if (!entry) return refuse(ENTRY_GONE_TEXT);
      const next = editedEntry(entry, edit);
      edited = next;
      const change = updateParty(
        slots,
        partyId,
        (p) => ({ ...p, e: p.e.map((x) => (x.id === entryId ? next : x)) }),
        storageGuard,
      );
      return change.ok ? change.slots : refuse(change.err);
    }),
    stockSet.step((stock) => {
      const items = stockItems(stock);
      const moved = edited ? withEntryMovesFollowing(items, edited) : items;
      return moved === items ? stock : moved;
    }),
  );
  if (err) return shown(err);
  if (party && edited) log(editActivityText(party, edited));
  return "";
}

/** Replaces the party by change(party): "" when written, else the message (already shown). */
export function changeParty(partyId: string, change: (party: Party) => Party): string {
  return shown(
    partiesSet.apply(slotChange((slots) => updateParty(slots, partyId, change, storageGuard))),
  );
}

/** The deletion of one entry with its stock moves, for the deletion flow. */
export function entryDeletion(party: Party, entry: Entry): Deletion {
  return {
    kind: "ledger",
    what: deletedEntryAuditText(party, entry),
    sentence: deleteActivityText(party, entry),
    check: () => {
      const current = findParty(partiesSet.get(), party.id);
      if (!current) return PARTY_GONE_TEXT;
      return findEntry(current, entry.id) ? "" : ENTRY_GONE_TEXT;
    },
    remove: () =>
      post(
        partiesSet.step((slots: Slots) => {
          const current = findParty(slots, party.id);
          if (!current) return refuse(PARTY_GONE_TEXT);
          if (!findEntry(current, entry.id)) return refuse(ENTRY_GONE_TEXT);
          const change = updateParty(
            slots,
            party.id,
            (p) => ({ ...p, e: p.e.filter((x) => x.id !== entry.id) }),
            storageGuard,
          );
          return change.ok ? change.slots : refuse(change.err);
        }),
        stockSet.step((stock) => {
          const items = stockItems(stock);
          const left = withoutEntryMoves(items, entry.id);
          return left === items ? stock : left;
        }),
      ),
  };
}

/** The deletion of a whole party with its entries, for the deletion flow. */
export function partyDeletion(party: Party): Deletion {
  const texts = deletePartyTexts(party);
  return {
    kind: "party",
    what: texts.audit,
    sentence: texts.activity,
    check: () => (findParty(partiesSet.get(), party.id) ? "" : PARTY_GONE_TEXT),
    remove: () =>
      partiesSet.apply((slots) =>
        findParty(slots, party.id)
          ? removeParties(slots, (p) => p.id === party.id)
          : refuse(PARTY_GONE_TEXT),
      ),
  };
}

/** The deletion of one recorded incident of a party, for the deletion flow. */
export function incidentDeletion(party: Party, incident: Incident): Deletion {
  const texts = deletedIncidentTexts(party, incident);
  return {
    kind: "party",
    what: texts.audit,
    sentence: texts.activity,
    check: () => {
      const current = findParty(partiesSet.get(), party.id);
      if (!current) return PARTY_GONE_TEXT;
      return current.inc?.some((inc) => inc.id === incident.id) ? "" : INCIDENT_GONE_TEXT;
    },
    remove: () => changeParty(party.id, (p) => withoutIncident(p, incident.id)),
  };
}
