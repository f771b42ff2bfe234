// The record sets the bin watches and restores into, taken from their owners. Sets whose
// owners are not written yet are opened here as plain shared sets under their store keys; an
// owner that later registers the same key gets the same set.
import { registerSharedKey } from "../../core/records/shared";
import { partiesSet } from "../../accounts/partiesSet";
import { allParties } from "../../accounts/parties";
import { dealsSet } from "../../business/dealsSet";
import { cashSet } from "../../money/cashSet";
import { chequesSet } from "../../cheques/chequesSet";
import { duesSet } from "../../dues/duesSet";
import { stockSet } from "../../stock/stockSet";
import type { PriceLists, Rec, Snapshot, WithEntries, WithMoves } from "./bin";

export const BIN_KEY = "acct.bin.v1";

export const binSet = registerSharedKey<unknown>(BIN_KEY, []);
export const docsSet = registerSharedKey<unknown>("acct.docs.v1", []);
export const shipsSet = registerSharedKey<unknown>("acct.ship.v1", []);
export const ordersSet = registerSharedKey<unknown>("acct.ord.v1", []);
export const consignmentsSet = registerSharedKey<unknown>("acct.csg.v1", []);
export const priceListsSet = registerSharedKey<unknown>("acct.pl.v1", { lists: [], px: {} });

export { cashSet, chequesSet, dealsSet, duesSet, partiesSet, stockSet };

/** The sets a snapshot is made of; the bin works only once all of them have loaded. */
export const watchedSets = [
  partiesSet,
  stockSet,
  cashSet,
  docsSet,
  dealsSet,
  shipsSet,
  chequesSet,
  duesSet,
  ordersSet,
  consignmentsSet,
  priceListsSet,
] as const;

export function recordsOf(value: unknown): readonly Rec[] {
  return Array.isArray(value)
    ? (value as Rec[]).filter((record) => record && typeof record.id === "string")
    : [];
}

export function priceListsOf(value: unknown): PriceLists {
  const record = value && typeof value === "object" ? (value as Partial<PriceLists>) : {};
  return {
    lists: recordsOf(record.lists),
    px: record.px && typeof record.px === "object" ? record.px : {},
  };
}

/** The watched sets as they stand now. */
export function snapshotNow(): Snapshot {
  return {
    parties: allParties(partiesSet.get()) as unknown as readonly WithEntries[],
    items: recordsOf(stockSet.get()) as readonly WithMoves[],
    boxes: recordsOf(cashSet.get()) as readonly WithEntries[],
    docs: recordsOf(docsSet.get()),
    deals: recordsOf(dealsSet.get()),
    ships: recordsOf(shipsSet.get()),
    chqs: recordsOf(chequesSet.get()),
    dues: recordsOf(duesSet.get()),
    ords: recordsOf(ordersSet.get()),
    csgs: recordsOf(consignmentsSet.get()),
    pl: priceListsOf(priceListsSet.get()),
  };
}

export function watchedReady(): boolean {
  return watchedSets.every((set) => set.ready());
}
