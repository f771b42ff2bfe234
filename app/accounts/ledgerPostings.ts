// The ledger's postings: new entries, edits and deletions. Each is one posting through the
// owners, so an entry and its stock moves are checked together and stored together.
import type { Deletion } from "../core/activity/deletion";
import { log } from "../core/activity/log";
import { post, refuse } from "../core/records/recordSet";
import { toast } from "../core/ui/toast";
import { type ItemLine, itemsOf, postItemLines } from "../stock/items";
import { STOCK_SENTENCE } from "../stock/stockTexts";
import { stockSet } from "../stock/stockSet";
import { todayDate } from "../core/values";
import { stockItems, withEntryMovesFollowing, withoutEntryMoves } from "./entryMoves";
import { makeEntry } from "./entry";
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
  stockMoveId,
  updateParty,
} from "./parties";
import { partiesSet, slotChange } from "./partiesSet";
import { ENTRY_GONE_TEXT } from "./partyViews";
import type { Entry, Incident, Party } from "./records";
import { INCIDENT_GONE_TEXT, deletedIncidentTexts, withoutIncident } from "./safetyLists";
import { storageGuard } from "../core/store";
import { appendCashEntry, findBox, ledgerCashEntry } from "../money/cash";
import { boxesChange, cashSet, currentBoxes } from "../money/cashSet";
import { type Due, readDues } from "../dues/dues";
import { LOG_DUES, duesSet } from "../dues/duesSet";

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

/** The stock item a goods entry moves: an existing item's id, or a new item's name. */
export interface EntryItem {
  readonly id?: string;
  readonly name: string;
}

/** What a new entry may post with it: its stock item, and the cash box a payment went through. */
export interface EntryExtra {
  readonly item?: EntryItem;
  readonly boxId?: string;
  /** A due the entry's appointment makes, stored with the entry. */
  readonly due?: Due;
  /** The appointment's phone; it fills the party's phone only when the party has none. */
  readonly phone?: string;
}

/**
 * Appends a new entry: "" when posted, else the message (already shown). The entry's stock
 * move "mv-" + entry id and its cash-box entry are part of the same posting, so none is
 * stored without the others; the entry takes the box's branch.
 */
export function postEntry(partyId: string, given: Entry, extra: EntryExtra = {}): string {
  const { item, boxId = "", due, phone = "" } = extra;
  const entry = makeEntry(given);
  let posted = entry;
  let partyName = "";
  let cur = "";
  const steps = [
    partiesSet.step(
      slotChange((slots) => {
        const box = boxId ? findBox(currentBoxes(), boxId) : undefined;
        posted = box?.br ? { ...entry, br: box.br } : entry;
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
  ];
  if (due) steps.push(duesSet.step((dues) => [...readDues(dues), due]));
  const goods = (entry.qi ?? 0) > 0 || (entry.qo ?? 0) > 0;
  if (item && item.name.trim() && goods) {
    steps.push(
      stockSet.step((stock) => {
        const inbound = (entry.qi ?? 0) > 0;
        const line = entryItemLine(posted, item, inbound, cur);
        return postItemLines(itemsOf(stock), [line]).items;
      }),
    );
  }
  if (boxId) {
    steps.push(
      cashSet.step(
        boxesChange((boxes) =>
          findBox(boxes, boxId)
            ? appendCashEntry(boxes, boxId, ledgerCashEntry(partyName, posted))
            : null,
        ),
      ),
    );
  }
  const err = post(...steps);
  if (err) return shown(err);
  const party = findParty(partiesSet.get(), partyId);
  if (party) {
    log(postingActivityText(party, posted));
    if (item && item.name.trim() && goods) log(STOCK_SENTENCE);
    if (due) log(LOG_DUES);
  }
  return "";
}

/** The stock line of a goods entry: "بيع N" out, "شراء N" in at the entry's price. */
export function entryItemLine(
  entry: Entry,
  item: EntryItem,
  inbound: boolean,
  cur: string,
): ItemLine {
  const name = item.name.trim();
  return {
    ...(item.id ? { id: item.id } : {}),
    name,
    mid: stockMoveId(entry.id),
    t: (inbound ? "شراء " : "بيع ") + name,
    d: entry.d || todayDate(),
    qi: inbound ? entry.qi : 0,
    qo: inbound ? 0 : entry.qo,
    ...(inbound && entry.p > 0 ? { c: entry.p, cc: cur || "EGP" } : {}),
  };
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
