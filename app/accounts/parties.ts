// Parties live in three store keys ("slots") so that no single stored value grows too large.
// A party stays in its slot for life; new parties go to the smallest slot. Everything here is
// pure: the caller owns the store handles and writes the slots a successful change returns.
import { dateTextKeptOverEdit } from "./dates";
import { makeEntry } from "./entry";
import type { Entry, Party, SafetyClass } from "./records";
import { recordId, round2 } from "./values";

export const SLOT_KEYS = ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"] as const;

export type Slots = readonly [readonly Party[], readonly Party[], readonly Party[]];

export const DEMO_CUSTOMER: Party = {
  id: "c-seed-1",
  name: "عميل تجريبي (احذفه واكتب عملاءك)",
  cur: "EGP",
  e: [
    { id: "e-seed-0", d: "1/1", t: "فاتورة تجريبية", db: 1000, cr: 0, qi: 0, qo: 0, p: 0 },
    { id: "e-seed-1", d: "2/1", t: "دفعة تجريبية", db: 0, cr: 400, qi: 0, qo: 0, p: 0 },
    { id: "e-seed-2", d: "3/1", t: "فاتورة تجريبية", db: 500, cr: 0, qi: 0, qo: 0, p: 0 },
  ],
};

/** Store defaults of the three slots, in key order. */
export const SLOT_DEFAULTS: Slots = [[DEMO_CUSTOMER], [], []];

export const STORAGE_FULL_TEXT = "مساحة التخزين على هذا الجهاز امتلأت. انسخ نسخة احتياطية أولا.";

/** Shown when a posting names a party that no longer exists; nothing was posted. */
export const PARTY_GONE_TEXT = "الحساب ده مش موجود (ممكن يكون اتحذف). ما اتسجلش حاجة.";

/** Size estimate and storage limit of the keyed store, passed in by the caller. */
export interface StorageGuard {
  readonly estimate: (value: unknown) => number;
  readonly limit: number | (() => number);
}

function limitOf(guard: StorageGuard): number {
  return typeof guard.limit === "function" ? guard.limit() : guard.limit;
}

/** All parties in slot order. */
export function allParties(slots: Slots): Party[] {
  return [...slots[0], ...slots[1], ...slots[2]];
}

export function customersOf(parties: readonly Party[]): Party[] {
  return parties.filter((p) => p.k !== "s");
}

export function suppliersOf(parties: readonly Party[]): Party[] {
  return parties.filter((p) => p.k === "s");
}

export function findParty(slots: Slots, id: string): Party | undefined {
  for (const slot of slots) {
    const party = slot.find((p) => p.id === id);
    if (party) return party;
  }
  return undefined;
}

/** "" when every slot fits the storage limit, else the storage-full text. */
export function checkSlots(slots: Slots, guard: StorageGuard): string {
  const limit = limitOf(guard);
  return slots.some((slot) => guard.estimate(slot) > limit) ? STORAGE_FULL_TEXT : "";
}

/**
 * Writes the slots through `write` only when all three fit; returns "" or the storage-full
 * text (then nothing at all was written).
 */
export function writeSlots(
  slots: Slots,
  guard: StorageGuard,
  write: (slots: Slots) => void,
): string {
  const err = checkSlots(slots, guard);
  if (!err) write(slots);
  return err;
}

/** Result of a change to the slots: the new slots when `ok`, else the old ones and a message. */
export interface SlotChange {
  readonly ok: boolean;
  /** Arabic message; "" when ok. */
  readonly err: string;
  readonly slots: Slots;
}

/**
 * A change that makes any slot bigger is checked on all three slots; a change that only
 * shrinks (deleting an entry or a party) always goes through, or a full slot could never be
 * emptied.
 */
function checked(before: Slots, after: Slots, guard: StorageGuard): SlotChange {
  const grows = after.some(
    (slot, i) => slot !== before[i] && guard.estimate(slot) > guard.estimate(before[i]),
  );
  const err = grows ? checkSlots(after, guard) : "";
  return err ? { ok: false, err, slots: before } : { ok: true, err: "", slots: after };
}

/** Index of the slot with the smallest size estimate, the first one on a tie. */
export function smallestSlot(slots: Slots, guard: StorageGuard): 0 | 1 | 2 {
  let best: 0 | 1 | 2 = 0;
  let bestSize = guard.estimate(slots[0]);
  for (const i of [1, 2] as const) {
    const size = guard.estimate(slots[i]);
    if (size < bestSize) {
      best = i;
      bestSize = size;
    }
  }
  return best;
}

function replaceSlot(slots: Slots, index: number, slot: readonly Party[]): Slots {
  return [
    index === 0 ? slot : slots[0],
    index === 1 ? slot : slots[1],
    index === 2 ? slot : slots[2],
  ];
}

/** Appends the party to the end of the smallest slot. */
export function addParty(slots: Slots, party: Party, guard: StorageGuard): SlotChange {
  const index = smallestSlot(slots, guard);
  return checked(slots, replaceSlot(slots, index, [...slots[index], party]), guard);
}

/**
 * Replaces the party by change(party) within its slot. An unknown id changes nothing and is
 * not ok, so a caller never reports a change that did not happen.
 */
export function updateParty(
  slots: Slots,
  id: string,
  change: (party: Party) => Party,
  guard: StorageGuard,
): SlotChange {
  for (let index = 0; index < slots.length; index++) {
    const slot = slots[index] ?? [];
    const at = slot.findIndex((p) => p.id === id);
    if (at < 0) continue;
    const current = slot[at] as Party;
    const next = change(current);
    if (next === current) return { ok: true, err: "", slots };
    const newSlot = slot.map((p, i) => (i === at ? next : p));
    return checked(slots, replaceSlot(slots, index, newSlot), guard);
  }
  return { ok: false, err: PARTY_GONE_TEXT, slots };
}

/** Maps every party of every slot; parties returned unchanged keep their identity. */
export function updateAllParties(
  slots: Slots,
  change: (party: Party) => Party,
  guard: StorageGuard,
): SlotChange {
  const mapSlot = (slot: readonly Party[]): readonly Party[] => {
    const mapped = slot.map(change);
    return mapped.every((p, i) => p === slot[i]) ? slot : mapped;
  };
  return checked(slots, [mapSlot(slots[0]), mapSlot(slots[1]), mapSlot(slots[2])], guard);
}

/** Removes parties matching `remove` (removal never needs a limit check). */
export function removeParties(slots: Slots, remove: (party: Party) => boolean): Slots {
  const filterSlot = (slot: readonly Party[]): readonly Party[] =>
    slot.some(remove) ? slot.filter((p) => !remove(p)) : slot;
  return [filterSlot(slots[0]), filterSlot(slots[1]), filterSlot(slots[2])];
}

/**
 * Appends ledger entries to a party (every posting goes through here). `ok` says whether they
 * were posted: a deleted party or a full store posts nothing.
 */
export function appendEntries(
  slots: Slots,
  partyId: string,
  entries: readonly Entry[],
  guard: StorageGuard,
): SlotChange {
  return updateParty(
    slots,
    partyId,
    (party) => (entries.length ? { ...party, e: [...party.e, ...entries] } : party),
    guard,
  );
}

/** Effective safety class: blocked is red; else the class; else a bare warning's level. */
export function effectiveSafetyClass(party: Party): SafetyClass | "" {
  if (party.blk) return "r";
  if (party.trust) return party.trust;
  if (party.warn) return party.wlv === "y" ? "y" : "r";
  return "";
}

// ---- Entries from the ledger form ----

export type EntryType = "sale" | "buy" | "pay" | "exp";

/** Default entry type: sale for a customer, buy for a supplier. */
export function defaultEntryType(party: Party): EntryType {
  return party.k === "s" ? "buy" : "sale";
}

/** Types that carry goods (quantity × price) rather than a typed amount. */
export function isGoodsType(type: EntryType): boolean {
  return type === "sale" || type === "buy";
}

/** Sale and expense are debits ("عليه"); buy and payment are credits ("له"). */
export function isDebitType(type: EntryType): boolean {
  return type === "sale" || type === "exp";
}

export interface EntryFormValues {
  readonly type: EntryType;
  readonly date: string;
  readonly text: string;
  /** Read numbers (number reader applied by the form). */
  readonly qty: number;
  readonly price: number;
  readonly amount: number;
}

/** Amount of the entry form: round2(qty × price) for goods, else the typed amount. */
export function entryFormAmount(form: EntryFormValues): number {
  return isGoodsType(form.type) ? round2(form.qty * form.price) : form.amount;
}

/** The form can be added when it has a description and an amount above 0. */
export function canAddEntry(form: EntryFormValues): boolean {
  return form.text.trim() !== "" && entryFormAmount(form) > 0;
}

/** The new ledger entry built from the entry form. */
export function entryFromForm(
  form: EntryFormValues,
  now: number = Date.now(),
  id: string = recordId("e", now),
): Entry {
  const amount = entryFormAmount(form);
  const goods = isGoodsType(form.type);
  return makeEntry({
    id,
    d: form.date.trim(),
    t: form.text.trim(),
    ts: now,
    db: isDebitType(form.type) ? amount : 0,
    cr: isDebitType(form.type) ? 0 : amount,
    qi: form.type === "buy" ? form.qty : 0,
    qo: form.type === "sale" ? form.qty : 0,
    p: goods ? form.price : 0,
  });
}

export interface EntryAmounts {
  readonly db: number;
  readonly cr: number;
  readonly qi: number;
  readonly qo: number;
  readonly p: number;
}

/**
 * While editing an entry: after a quantity (in or out) or the price changed, the amount follows
 * quantity × price when both are positive and the entry has an amount: the debit when it is
 * positive, else the credit. `changed` names the field just edited.
 */
export function followGoodsAmount(values: EntryAmounts, changed: "qi" | "qo" | "p"): EntryAmounts {
  const qty = changed === "qi" ? values.qi : changed === "qo" ? values.qo : values.qo || values.qi;
  if (!(qty > 0) || !(values.p > 0) || !(values.db || values.cr)) return values;
  const amount = round2(qty * values.p);
  return values.db > 0 ? { ...values, db: amount } : { ...values, cr: amount };
}

/** The edited entry: trimmed date and text, the read numbers and the edit time. */
export function editedEntry(
  entry: Entry,
  edit: { readonly d: string; readonly t: string } & EntryAmounts,
  now: number = Date.now(),
): Entry {
  return makeEntry({
    ...entry,
    // An unchanged date without a year keeps meaning the day it meant before the edit.
    d: edit.d.trim() === entry.d ? dateTextKeptOverEdit(entry.d, entry.ts, now) : edit.d.trim(),
    t: edit.t.trim(),
    db: edit.db,
    cr: edit.cr,
    qi: edit.qi,
    qo: edit.qo,
    p: edit.p,
    ts: now,
  });
}

// ---- Stock moves linked to an entry ----

/** Id of the stock move posted together with a ledger entry. */
export function stockMoveId(entryId: string): string {
  return "mv-" + entryId;
}

/**
 * Whether a stock move belongs to the entry: its id is "mv-" + entry id, or that followed by
 * "-" and more. A bare prefix match would also catch the moves of entry "e-ab1" when the entry
 * "e-ab" is deleted.
 */
export function isMoveOfEntry(moveId: string, entryId: string): boolean {
  const own = stockMoveId(entryId);
  return moveId === own || moveId.startsWith(own + "-");
}

/** After an entry edit, its move follows the entry's quantity on the side the move had. */
export function moveFollowingEntry<M extends { readonly qi?: number; readonly qo?: number }>(
  move: M,
  entry: Entry,
): M {
  if ((move.qi ?? 0) > 0) return move.qi === entry.qi ? move : { ...move, qi: entry.qi };
  if ((move.qo ?? 0) > 0) return move.qo === entry.qo ? move : { ...move, qo: entry.qo };
  return move;
}

// ---- New parties ----

/** A new customer from the "عميل جديد" form; null when the name is blank. */
export function newCustomer(
  name: string,
  cur: string,
  phone = "",
  now: number = Date.now(),
): Party | null {
  const trimmed = name.trim();
  if (!trimmed) return null;
  const ph = phone.trim();
  return { id: recordId("c", now), name: trimmed, cur, e: [], ...(ph ? { ph } : {}) };
}

/** A new supplier from the "مورد جديد" form; null when the name is blank. */
export function newSupplier(name: string, cur: string, now: number = Date.now()): Party | null {
  const trimmed = name.trim();
  if (!trimmed) return null;
  return { id: recordId("c", now), name: trimmed, cur, e: [], k: "s" };
}
