// What a ledger entry may post with it, registered by the folders that own those records: the
// stock item a goods entry moves, the cash box a payment went through, the due an appointment
// makes. The ledger posts their steps in its own post(), so an entry and everything it brings
// are stored together or not at all, without the ledger knowing those records.
import type { Step } from "../core/records/recordSet";
import type { Entry } from "./records";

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
  readonly due?: object;
  /** The appointment's phone; it fills the party's phone only when the party has none. */
  readonly phone?: string;
}

/** The entry as the posting stored it, known once the party's step has run. */
export interface PostedEntry {
  readonly entry: Entry;
  readonly partyName: string;
  /** The party's currency. */
  readonly cur: string;
}

export interface EntryAddOn {
  /** The part of the extra this add-on posts. */
  readonly part: keyof EntryExtra;
  /** Posting and activity order among the add-ons. */
  readonly rank: number;
  /** The entry as it will be stored (a box gives it its branch). */
  readonly shape?: (entry: Entry, extra: EntryExtra) => Entry;
  /** The steps of a new entry; `posted` answers once the party's step has run. */
  readonly steps?: (extra: EntryExtra, posted: () => PostedEntry) => readonly Step[];
  /** The activity sentence after a new entry was posted, or "". */
  readonly sentence?: (extra: EntryExtra, entry: Entry) => string;
  /** The step that lets the add-on's records follow an edited entry. */
  readonly edited?: (edited: () => Entry | undefined) => Step;
  /** The step that removes the add-on's records of a deleted entry. */
  readonly removed?: (entryId: string) => Step;
}

let addOns: readonly EntryAddOn[] = [];

export function registerEntryAddOn(addOn: EntryAddOn): void {
  if (addOns.some((a) => a.part === addOn.part)) return;
  addOns = [...addOns, addOn].sort((a, b) => a.rank - b.rank);
}

export function entryAddOns(): readonly EntryAddOn[] {
  return addOns;
}

/**
 * The add-ons an extra needs. A part given without its add-on is a fault of the page's
 * wiring, never a choice: posting the entry without it would report a half posting as done.
 */
export function addOnsFor(extra: EntryExtra): readonly EntryAddOn[] {
  for (const part of ["item", "boxId", "due"] as const) {
    if (extra[part] && !addOns.some((a) => a.part === part)) {
      throw new Error("no module posts the entry's " + part);
    }
  }
  return addOns.filter((a) => Boolean(extra[a.part]));
}
