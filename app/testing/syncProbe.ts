// Browser tests only: the synchronisation of this window reachable from the page, with the
// record edits the two-device test makes between runs.
import {
  addItem,
  itemsOf,
  manualMove,
  updateItem,
  withMoves,
  withPriceBarcode,
} from "../stock/items";
import { stockSet } from "../stock/stockSet";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { updateParty } from "../accounts/parties";
import type { Entry, Party } from "../accounts/records";
import { storageGuard } from "../core/store";
import { currentAccount, updateAccount } from "../safety/sync/account";
import { runHere, runsSchedule, shownStatus } from "../safety/sync/service";

type PartyEdit = (party: Party) => Party;

function editParty(id: string, edit: PartyEdit): string {
  return partiesSet.apply(slotChange((slots) => updateParty(slots, id, edit, storageGuard)));
}

function without<T extends object>(record: T, field: string): T {
  const next = { ...record } as Record<string, unknown>;
  delete next[field];
  return next as T;
}

export const syncProbe = {
  setClient: (cid: string, sec: string) => updateAccount({ cid, sec }),
  account: () => currentAccount(),
  status: () => shownStatus(),
  runsSchedule: () => runsSchedule(),
  /** Waits for any run under way, runs once more and gives the status it ended with. */
  runOnce: () => runHere(),
  rename: (id: string, name: string) => editParty(id, (party) => ({ ...party, name })),
  setPhone: (id: string, ph: string) => editParty(id, (party) => ({ ...party, ph })),
  editEntry: (partyId: string, entryId: string, t: string) =>
    editParty(partyId, (party) => ({
      ...party,
      e: party.e.map((entry: Entry) => (entry.id === entryId ? { ...entry, t } : entry)),
    })),
  removeEntry: (partyId: string, entryId: string) =>
    editParty(partyId, (party) => ({
      ...party,
      e: party.e.filter((entry: Entry) => entry.id !== entryId),
    })),
  addItem(name: string, barcode: string): string {
    let err = "";
    const refused = stockSet.apply((stock) => {
      const added = addItem(itemsOf(stock), { name, unit: "قطعة", barcode }, Date.now());
      if (!added.ok) err = added.err || "refused";
      return added.ok ? added.items : stock;
    });
    return refused || err;
  },
  clearBarcode: (itemId: string) =>
    stockSet.apply((stock) =>
      itemsOf(stock).map((item) => (item.id === itemId ? without(item, "bc") : item)),
    ),
  /** The price as the item screen sets it, keeping the barcode. */
  setPrice(itemId: string, price: number): string {
    let err = "";
    const refused = stockSet.apply((stock) => {
      const items = itemsOf(stock);
      const bc = items.find((item) => item.id === itemId)?.bc ?? "";
      const next = withPriceBarcode(items, itemId, String(price), bc);
      if (typeof next === "string") err = next;
      return typeof next === "string" ? stock : next;
    });
    return refused || err;
  },
  /** A sale of some pieces out of stock, as a manual out move. */
  sell(itemId: string, qty: number): string {
    const move = manualMove({ dir: "out", qty, text: "بيع", date: "" });
    if (!move) return "no move";
    return stockSet.apply(
      (stock) => updateItem(itemsOf(stock), itemId, (item) => withMoves(item, [move])) ?? stock,
    );
  },
  state: () => ({
    parties: partiesSet.get().flat(),
    items: itemsOf(stockSet.get()),
  }),
};

export type SyncProbe = typeof syncProbe;

export function installSyncProbe(): void {
  (window as unknown as { __kvSync?: SyncProbe }).__kvSync = syncProbe;
}
