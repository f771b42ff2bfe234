// Where the scan gets its records. Core cannot read the business modules, so each module
// registers what it keeps (parties, items, boxes, dues, cheques, documents, backup times)
// and the parties' owner registers how empty entries are removed and put back.
import type { Step } from "../records/recordSet";
import { storageLimit } from "../store";
import { type CheckEntry, EMPTY_INPUT, type ScanInput } from "./checks";

export type SourceLists = Partial<Omit<ScanInput, "now" | "limit">>;

const sources = new Map<string, () => SourceLists>();

/** Adds or replaces one module's contribution to the scan. */
export function registerHealthSource(name: string, read: () => SourceLists): void {
  sources.set(name, read);
}

/** Removes a source; used by tests. */
export function unregisterHealthSource(name: string): void {
  sources.delete(name);
}

/** Everything the scan looks at, gathered from the registered sources now. */
export function scanInput(now: number = Date.now()): ScanInput {
  const input = {
    ...EMPTY_INPUT,
    parties: [...EMPTY_INPUT.parties],
    items: [...EMPTY_INPUT.items],
    boxes: [...EMPTY_INPUT.boxes],
    dues: [...EMPTY_INPUT.dues],
    cheques: [...EMPTY_INPUT.cheques],
    docs: [...EMPTY_INPUT.docs],
    slotSizes: [...EMPTY_INPUT.slotSizes],
    lastBackup: 0,
  };
  for (const read of sources.values()) {
    const part = read();
    input.parties.push(...(part.parties ?? []));
    input.items.push(...(part.items ?? []));
    input.boxes.push(...(part.boxes ?? []));
    input.dues.push(...(part.dues ?? []));
    input.cheques.push(...(part.cheques ?? []));
    input.docs.push(...(part.docs ?? []));
    input.slotSizes.push(...(part.slotSizes ?? []));
    input.lastBackup = Math.max(input.lastBackup, part.lastBackup ?? 0);
  }
  return { ...input, limit: storageLimit(), now };
}

/** One removed entry: its party and the entry as it was. */
export interface RepairRow {
  readonly pid: string;
  readonly e: CheckEntry & { readonly id: string };
}

export interface EntryRepair {
  /** The posting step that removes these entries (by id) from their parties. */
  remove(rows: readonly RepairRow[]): Step;
  /** The step that appends them again at the end of their parties; gone parties are skipped. */
  restore(rows: readonly RepairRow[]): Step;
}

let entryRepair: EntryRepair | null = null;

export function registerEntryRepair(repair: EntryRepair | null): void {
  entryRepair = repair;
}

export function registeredEntryRepair(): EntryRepair | null {
  return entryRepair;
}

const storeChecks = new Map<string, () => Promise<string>>();

/**
 * Adds a check of stored data core cannot read itself (texts kept outside the record sets);
 * it answers "" when all is well, else the message the health screen shows.
 */
export function registerStoreCheck(name: string, check: () => Promise<string>): void {
  storeChecks.set(name, check);
}

/** The messages of every registered store check that found a problem. */
export async function storeCheckMessages(): Promise<string[]> {
  const out: string[] = [];
  for (const check of storeChecks.values()) {
    const text = await check().catch(() => "");
    if (text) out.push(text);
  }
  return out;
}
