// The party whose ledger is open. It lives in memory for the page's life, like the screen
// shown; selecting a party from any list or picker opens its ledger.
import { useSyncExternalStore } from "react";

let selected = "";
const listeners = new Set<() => void>();

export function selectedPartyId(): string {
  return selected;
}

export function selectParty(id: string): void {
  if (id === selected) return;
  selected = id;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useSelectedPartyId(): string {
  return useSyncExternalStore(subscribe, selectedPartyId, selectedPartyId);
}
