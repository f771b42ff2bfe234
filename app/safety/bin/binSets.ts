// The record sets the bin watches and restores into. The bin owns none of them but its own:
// it opens each by its store key, so it gets the owner's set when the owner registered it
// and the owner later gets the bin's when the bin came first (both start from the same
// default, the catalogue's). Keys whose owning modules are not written yet (shipments,
// orders, consignments) are owned here until they are.
import { openSharedKey, registerSharedKey } from "../../core/records/shared";
import { registerNumberSource } from "../../core/records/numbers";
import { partiesSet } from "../../accounts/partiesSet";
import { allParties } from "../../accounts/parties";
import {
  type PriceLists,
  type Rec,
  type Snapshot,
  type WithEntries,
  type WithMoves,
  binEntries,
} from "./bin";

export const BIN_KEY = "acct.bin.v1";

export const binSet = registerSharedKey<unknown>(BIN_KEY, []);
export const shipsSet = registerSharedKey<unknown>("acct.ship.v1", []);
export const ordersSet = registerSharedKey<unknown>("acct.ord.v1", []);
export const consignmentsSet = registerSharedKey<unknown>("acct.csg.v1", []);

export const stockSet = openSharedKey<unknown>("acct.inv.v1", []);
export const cashSet = openSharedKey<unknown>("acct.cash.v1", []);
export const docsSet = openSharedKey<unknown>("acct.docs.v1", []);
export const dealsSet = openSharedKey<unknown>("acct.deals.v1", []);
export const chequesSet = openSharedKey<unknown>("acct.chq.v1", []);
export const duesSet = openSharedKey<unknown>("acct.due.v1", []);
export const priceListsSet = openSharedKey<unknown>("acct.pl.v1", { lists: [], px: {} });

export { partiesSet };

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

/** The numbered records in the bin (a deleted document keeps its number taken). */
function* binnedRecords(): Iterable<{ readonly kind?: unknown; readonly no?: unknown }> {
  for (const entry of binEntries(binSet.get())) {
    const record = entry.p?.d;
    if (entry.kind === "doc" && record && typeof record === "object") yield record;
  }
}

registerNumberSource(binnedRecords);
