// The owner of the synchronisation metadata kept in IndexedDB. For now it holds the revive
// map: record id → the time it came back (from the bin, an undo, a restore). A revive newer
// than a tombstone keeps the record, so a synchronisation never deletes it again.
import { type Change, type Step } from "../core/records/recordSet";
import { registerSharedKey } from "../core/records/shared";
import { setReviveRule } from "../core/records/revive";

export const SYNC_KEY = "acct.sync.v1";

export interface SyncMeta {
  readonly revive: Readonly<Record<string, number>>;
  readonly [field: string]: unknown;
}

export function syncMetaOf(value: unknown): SyncMeta {
  if (!value || typeof value !== "object" || Array.isArray(value)) return { revive: {} };
  const meta = value as SyncMeta;
  const revive = meta.revive && typeof meta.revive === "object" ? meta.revive : {};
  return { ...meta, revive };
}

export const syncMetaSet = registerSharedKey<unknown>(SYNC_KEY, { revive: {} });

/** The metadata with a revive time for every id. */
export function revived(meta: unknown, ids: readonly string[], now: number): SyncMeta {
  const current = syncMetaOf(meta);
  if (ids.length === 0) return current;
  const revive = { ...current.revive };
  for (const id of ids) revive[id] = now;
  return { ...current, revive };
}

/** Whether a record with a tombstone stays: only when revived after it was deleted. */
export function keptDespiteTombstone(meta: unknown, id: string, tombstone: number): boolean {
  const at = syncMetaOf(meta).revive[id];
  return typeof at === "number" && at > tombstone;
}

/** The posting step that revives the ids. */
export function reviveStep(ids: readonly string[], now: number): Step {
  const change: Change<unknown> = (meta) => revived(meta, ids, now);
  return syncMetaSet.step(change);
}

// Every path that brings records back (the health check's undo among them) asks core for the
// revive step; this owner supplies it.
setReviveRule(reviveStep);
