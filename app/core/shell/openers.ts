// How core screens open a business record (a party's ledger, a stock item) without knowing
// the module that shows it: the module registers the opener at load.
export type OpenKind = "party" | "item";

type Opener = (id: string, navigate: (screen: string) => void) => void;

const openers = new Map<OpenKind, Opener>();

export function registerOpener(kind: OpenKind, opener: Opener): void {
  openers.set(kind, opener);
}

/** True when a module can open records of this kind. */
export function canOpen(kind: OpenKind): boolean {
  return openers.has(kind);
}

export function openRecord(kind: OpenKind, id: string, navigate: (screen: string) => void): void {
  openers.get(kind)?.(id, navigate);
}
