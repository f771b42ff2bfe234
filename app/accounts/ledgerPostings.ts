// The ledger's postings: new entries, edits and deletions. Each is one posting through the
// owners, so an entry and its stock moves are checked together and stored together.
import type { Deletion } from "../core/activity/deletion";
import { log } from "../core/activity/log";
import { post, refuse } from "../core/records/recordSet";
import { toast } from "../core/ui/toast";
import { makeEntry } from "./entry";
import { type EntryExtra, type PostedEntry, addOnsFor, entryAddOns } from "./entryAddOns";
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
import { CARRIED_READ_ONLY, ENTRY_GONE_TEXT, isCarriedEntry } from "./partyViews";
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

export type { EntryExtra, EntryItem } from "./entryAddOns";

/**
 * Appends a new entry: "" when posted, else the message (already shown). What the extra
 * brings (the entry's stock move "mv-" + entry id, its cash-box entry, its due) is part of
 * the same posting, so none is stored without the others.
 */
export function postEntry(partyId: string, given: Entry, extra: EntryExtra = {}): string {
  const { phone = "" } = extra;
  const addOns = addOnsFor(extra);
  const entry = makeEntry(given);
  let posted = entry;
  let partyName = "";
  let cur = "";
  const postedNow = (): PostedEntry => ({ entry: posted, partyName, cur });
  const err = post(
    partiesSet.step(
      slotChange((slots) => {
        posted = addOns.reduce((e, addOn) => addOn.shape?.(e, extra) ?? e, entry);
        const party = findParty(slots, partyId);
        partyName = party?.name ?? "";
        cur = party?.cur ?? "";
        const appended = appendEntries(slots, partyId, [posted], storageGuard);
        if (!appended.ok || !phone.trim() || party?.ph?.trim()) return appended;
        return updateParty(
          appended.slots,
          partyId,
          (p) => ({ ...p, ph: phone.trim() }),
          storageGuard,
        );
      }),
    ),
    ...addOns.flatMap((addOn) => addOn.steps?.(extra, postedNow) ?? []),
  );
  if (err) return shown(err);
  const party = findParty(partiesSet.get(), partyId);
  if (party) {
    log(postingActivityText(party, posted));
    for (const addOn of addOns) {
      const sentence = addOn.sentence?.(extra, posted) ?? "";
      if (sentence) log(sentence);
    }
  }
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
      if (isCarriedEntry(entry)) return refuse(CARRIED_READ_ONLY);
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
    ...entryAddOns().flatMap((addOn) => addOn.edited?.(() => edited) ?? []),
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
      if (isCarriedEntry(entry)) return CARRIED_READ_ONLY;
      return findEntry(current, entry.id) ? "" : ENTRY_GONE_TEXT;
    },
    remove: () =>
      post(
        partiesSet.step((slots: Slots) => {
          const current = findParty(slots, party.id);
          if (!current) return refuse(PARTY_GONE_TEXT);
          if (!findEntry(current, entry.id)) return refuse(ENTRY_GONE_TEXT);
          if (isCarriedEntry(entry)) return refuse(CARRIED_READ_ONLY);
          const change = updateParty(
            slots,
            party.id,
            (p) => ({ ...p, e: p.e.filter((x) => x.id !== entry.id) }),
            storageGuard,
          );
          return change.ok ? change.slots : refuse(change.err);
        }),
        ...entryAddOns().flatMap((addOn) => addOn.removed?.(entry.id) ?? []),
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
