// The ledger's postings: new entries, edits and deletions, each writing the party slots (and
// the entry's stock moves when the stock set holds any) only after every limit check passed.
import { useEffect, useRef } from "react";
import type { Deletion } from "../../core/activity/deletion";
import { log } from "../../core/activity/log";
import { useSharedKey } from "../../core/shell/shared";
import { checkLimit, storageGuard } from "../../core/store";
import { toast } from "../../core/ui";
import { stockItems, withEntryMovesFollowing, withoutEntryMoves } from "../entryMoves";
import {
  deleteActivityText,
  deletedEntryAuditText,
  deletePartyTexts,
  editActivityText,
  postingActivityText,
} from "../ledgerTexts";
import {
  PARTY_GONE_TEXT,
  appendEntries,
  editedEntry,
  findParty,
  removeParties,
  updateParty,
  type EntryAmounts,
} from "../parties";
import { ENTRY_GONE_TEXT } from "../partyViews";
import { INCIDENT_GONE_TEXT } from "../safetyLists";
import type { Entry, Incident, Party } from "../records";
import { deletedIncidentTexts, withoutIncident } from "../safetyLists";
import { useParties, type PartiesApi } from "./useParties";

export interface EntryEdit extends EntryAmounts {
  readonly d: string;
  readonly t: string;
}

export interface LedgerActions {
  /** Appends a new entry: "" when posted, else the message (already shown). */
  post(partyId: string, entry: Entry): string;
  /** Saves an edited entry: "" when saved, else the message (already shown). */
  saveEdit(partyId: string, entryId: string, edit: EntryEdit): string;
  /** Replaces the party by change(party): "" when written, else the message. */
  changeParty(partyId: string, change: (party: Party) => Party): string;
  /** The deletion of one entry, for the deletion flow. */
  entryDeletion(party: Party, entry: Entry): Deletion;
  /** The deletion of a whole party with its entries, for the deletion flow. */
  partyDeletion(party: Party): Deletion;
  /** The deletion of one recorded incident of a party, for the deletion flow. */
  incidentDeletion(party: Party, incident: Incident): Deletion;
}

function findEntry(party: Party | undefined, entryId: string): Entry | undefined {
  return party?.e.find((entry) => entry.id === entryId);
}

export function useLedgerActions(): LedgerActions {
  const parties = useParties();
  const [inv, setInv] = useSharedKey<unknown>("acct.inv.v1");
  // Deletions finish after the prompt and the PIN; they act on the latest records.
  const latest = useRef<{ parties: PartiesApi; inv: unknown }>({ parties, inv });
  useEffect(() => {
    latest.current = { parties, inv };
  });

  const post = (partyId: string, entry: Entry): string => {
    const { slots, apply } = latest.current.parties;
    const party = findParty(slots, partyId);
    const err = apply((s) => appendEntries(s, partyId, [entry], storageGuard));
    if (err || !party) return err || PARTY_GONE_TEXT;
    log(postingActivityText(party, entry));
    return "";
  };

  const saveEdit = (partyId: string, entryId: string, edit: EntryEdit): string => {
    const { slots, apply } = latest.current.parties;
    const party = findParty(slots, partyId);
    const entry = findEntry(party, entryId);
    const gone = !party ? PARTY_GONE_TEXT : !entry ? ENTRY_GONE_TEXT : "";
    if (gone || !party || !entry) {
      toast(gone);
      return gone;
    }
    const edited = editedEntry(entry, edit);
    const items = stockItems(latest.current.inv);
    const movedItems = withEntryMovesFollowing(items, edited);
    // Both record sets are checked before either is written.
    const stockErr = movedItems === items ? "" : checkLimit(movedItems);
    if (stockErr) {
      toast(stockErr);
      return stockErr;
    }
    const err = apply((s) =>
      updateParty(
        s,
        partyId,
        (p) => ({ ...p, e: p.e.map((x) => (x.id === entryId ? edited : x)) }),
        storageGuard,
      ),
    );
    if (err) return err;
    if (movedItems !== items) setInv(movedItems);
    log(editActivityText(party, edited));
    return "";
  };

  const changeParty = (partyId: string, change: (party: Party) => Party): string =>
    latest.current.parties.apply((s) => updateParty(s, partyId, change, storageGuard));

  const entryDeletion = (party: Party, entry: Entry): Deletion => ({
    kind: "ledger",
    what: deletedEntryAuditText(party, entry),
    sentence: deleteActivityText(party, entry),
    check: () => {
      const current = findParty(latest.current.parties.slots, party.id);
      if (!current) return PARTY_GONE_TEXT;
      return findEntry(current, entry.id) ? "" : ENTRY_GONE_TEXT;
    },
    remove: () => {
      const err = latest.current.parties.apply((s) =>
        updateParty(
          s,
          party.id,
          (p) => ({ ...p, e: p.e.filter((x) => x.id !== entry.id) }),
          storageGuard,
        ),
      );
      if (err) return err;
      const items = stockItems(latest.current.inv);
      const left = withoutEntryMoves(items, entry.id);
      if (left !== items) setInv(left);
      return "";
    },
  });

  const partyDeletion = (party: Party): Deletion => {
    const texts = deletePartyTexts(party);
    return {
      kind: "party",
      what: texts.audit,
      sentence: texts.activity,
      check: () => (findParty(latest.current.parties.slots, party.id) ? "" : PARTY_GONE_TEXT),
      remove: () =>
        latest.current.parties.apply((s) => ({
          ok: true,
          err: "",
          slots: removeParties(s, (p) => p.id === party.id),
        })),
    };
  };

  const incidentDeletion = (party: Party, incident: Incident): Deletion => {
    const texts = deletedIncidentTexts(party, incident);
    return {
      kind: "party",
      what: texts.audit,
      sentence: texts.activity,
      check: () => {
        const current = findParty(latest.current.parties.slots, party.id);
        if (!current) return PARTY_GONE_TEXT;
        return current.inc?.some((inc) => inc.id === incident.id) ? "" : INCIDENT_GONE_TEXT;
      },
      remove: () => changeParty(party.id, (p) => withoutIncident(p, incident.id)),
    };
  };

  return { post, saveEdit, changeParty, entryDeletion, partyDeletion, incidentDeletion };
}
