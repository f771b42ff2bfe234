// The party chosen in lists, search and pickers. It lives for the page's life, like the rest
// of the main screen's memory; the ledger and the statement both show this party.
import { useSyncExternalStore } from "react";

let selectedId = "";
const listeners = new Set<() => void>();

export function selectParty(id: string): void {
  if (id === selectedId) return;
  selectedId = id;
  for (const listener of listeners) listener();
}

export function selectedPartyId(): string {
  return selectedId;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useSelectedPartyId(): string {
  return useSyncExternalStore(subscribe, selectedPartyId, selectedPartyId);
}
