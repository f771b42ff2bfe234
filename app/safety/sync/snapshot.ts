// The synchronised data as one snapshot: taken from the stores, written back after a merge,
// and carried in the synchronisation file. Writing a merge back takes the winner's stamps and
// stamps nothing itself, so records the merge removed leave no new tombstones behind.
import type { Party } from "../../accounts/records";
import { untracked } from "../../core/records/postHook";
import { type Change, post } from "../../core/records/recordSet";
import { storageLimit } from "../../core/store";
import { documentSteps } from "../documentWrite";
import { ACTIVITY_NAME, DOC_KEYS, SETTINGS_NAME } from "../keys";
import { mergeActivity, localSnapshot as storedSets } from "../restore";
import { toBook } from "../stampBook";
import { syncSet } from "../syncMeta";
import { type ReadFailure, type Snapshot, SYNC_SETS, readSnapshot } from "../syncReader";
import { appliedMeta, readMeta } from "./stamps";

/** The refusal of a merged result that does not fit this device's storage. */
export const TOO_BIG = "الحجم أكبر من المساحة المتاحة";

/** The synchronised sets as they are now, with this device's stamps and times. */
export function localSnapshot(): Snapshot {
  const meta = readMeta(syncSet.get());
  return { ...storedSets(), tomb: meta.tomb, mod: meta.mod, stamps: meta.stamps, rev: meta.rev };
}

export interface ApplyOptions {
  readonly limit?: number;
  readonly now?: number;
}

/**
 * Writes a merged snapshot through the one document writer, in one posting with the stamps:
 * the later tombstones, revive times and record stamps, and `mod` set to now when asked.
 * Each set's value applies only while the set still holds what the merge read, so another
 * window's committed edit is never overwritten; that run's change is dropped and the next
 * run merges again. "" when written, else the refusal (nothing written).
 */
export function applySnapshot(m: Snapshot, stampNow: boolean, options: ApplyOptions = {}): string {
  const values = new Map<string, unknown>();
  for (const key of DOC_KEYS) {
    if (!(SYNC_SETS as readonly string[]).includes(key.k)) continue;
    if (key.k === "customers" || key.k === "act") continue;
    const value = m[key.k as keyof Snapshot] as readonly unknown[];
    if (key.k === "urs" && value.length === 0) continue;
    values.set(key.name, value);
  }
  values.set(SETTINGS_NAME, m.set);
  const act = Array.isArray(m.act) ? m.act : [];
  const changes = new Map<string, Change<unknown>>([
    [ACTIVITY_NAME, (current) => mergeActivity(Array.isArray(current) ? current : [], act)],
  ]);
  const written = documentSteps(
    { parties: m.customers as Party[], values, changes, merged: true },
    options.limit ?? storageLimit(),
    TOO_BIG,
  );
  if (!written.ok) return written.text;
  const now = options.now ?? Date.now();
  const stamps = syncSet.step((current) =>
    toBook(appliedMeta(readMeta(current), m, stampNow, now), current),
  );
  return untracked(() => post(...written.steps, stamps));
}

/**
 * The synchronisation file. Stamps and revive times travel with the sets; an older
 * application ignores both members and drops them when it writes the file.
 */
export function syncFileText(m: Snapshot, mod: number): string {
  const doc: Record<string, unknown> = { v: 5 };
  for (const name of SYNC_SETS) doc[name] = m[name];
  doc.tomb = m.tomb;
  doc.mod = mod;
  doc.set = m.set;
  doc.stamps = m.stamps ?? {};
  doc.rev = m.rev ?? {};
  return JSON.stringify(doc);
}

export type SyncFileRead = { ok: true; snapshot: Snapshot } | { ok: false; why: ReadFailure };

/** Reads the synchronisation file; "arch" for a file that holds an archive, "x" when unreadable. */
export function readSyncFile(text: string): SyncFileRead {
  return readSnapshot(text);
}
