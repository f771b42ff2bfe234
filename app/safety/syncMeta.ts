// The synchronisation stamps of this device: the modification stamp, the tombstones of
// records that disappeared, and the revive times of records that came back (from the bin, an
// undo, a restore). A revive newer than a tombstone keeps the record, so a synchronisation
// never deletes it again. Restores write both maps so that the next synchronisation carries
// the restored state instead of undoing it.
import { type Change, type Step } from "../core/records/recordSet";
import { setReviveRule } from "../core/records/revive";
import { registerSharedKey } from "../core/records/shared";
import { rawGet } from "../core/store";
import { SYNC_ACCOUNT_NAME, SYNC_NAME } from "./keys";
import { bookMaps, bookTime, editBook, isBook, toBook } from "./stampBook";

export interface SyncStampsRecord {
  readonly mod: number;
  readonly tomb: Readonly<Record<string, number>>;
  readonly rev: Readonly<Record<string, number>>;
  readonly stamps?: unknown;
}

export const SYNC_DEFAULT: SyncStampsRecord = { mod: 0, tomb: {}, rev: {} };

export const syncSet = registerSharedKey<unknown>(SYNC_NAME, SYNC_DEFAULT);

function timeMap(value: unknown): Record<string, number> {
  // No prototype: an id such as "__proto__" is kept as a member like any other.
  const out = Object.create(null) as Record<string, number>;
  if (typeof value !== "object" || value === null || Array.isArray(value)) return out;
  for (const [id, t] of Object.entries(value)) if (typeof t === "number") out[id] = t;
  return out;
}

/**
 * The stamps of a stored value, in either shape: the bucketed list, or the single object
 * written before it. The maps of a list are shared by every reader of that value: read only.
 */
export function readStamps(value: unknown): SyncStampsRecord {
  if (isBook(value)) {
    const maps = bookMaps(value);
    const head = value[0];
    return {
      ...head,
      mod: typeof head.mod === "number" ? head.mod : 0,
      tomb: maps.tomb,
      rev: maps.rev,
      // The backup document carries the record stamps as a member of this record.
      stamps: maps.stamps,
    };
  }
  const record = (typeof value === "object" && value !== null ? value : {}) as Record<
    string,
    unknown
  >;
  return {
    ...record,
    mod: typeof record.mod === "number" ? record.mod : 0,
    tomb: timeMap(record.tomb),
    rev: timeMap(record.rev),
  };
}

export function currentStamps(): SyncStampsRecord {
  return readStamps(syncSet.get());
}

/** True when this device has synchronisation switched on. */
export function syncIsOn(): boolean {
  try {
    const account: unknown = JSON.parse(rawGet(SYNC_ACCOUNT_NAME) ?? "null");
    return (
      typeof account === "object" && account !== null && (account as { on?: unknown }).on === true
    );
  } catch {
    return false;
  }
}

/** Every text id at any depth of a value. */
export function collectIds(value: unknown, into: Set<string> = new Set()): Set<string> {
  if (Array.isArray(value)) for (const element of value) collectIds(element, into);
  else if (typeof value === "object" && value !== null) {
    const id = (value as { id?: unknown }).id;
    if (typeof id === "string") into.add(id);
    for (const member of Object.values(value)) collectIds(member, into);
  }
  return into;
}

/**
 * Stamps after a replace everywhere: each restored id revived now, each id this device held
 * and the file lacks tombstoned now; a revived id loses an older tombstone.
 */
export function replaceStamps(
  stamps: SyncStampsRecord,
  before: ReadonlySet<string>,
  after: ReadonlySet<string>,
  now: number,
): SyncStampsRecord {
  const tomb = timeMap(stamps.tomb);
  const rev = timeMap(stamps.rev);
  for (const id of after) {
    rev[id] = now;
    delete tomb[id];
  }
  for (const id of before) if (!after.has(id)) tomb[id] = now;
  return { ...stamps, tomb, rev, mod: now };
}

/** The stored value with a revive time for every id; only the ids' buckets change. */
export function revived(value: unknown, ids: readonly string[], now: number): unknown {
  if (ids.length === 0) return value;
  const book = isBook(value) ? value : toBook(readStamps(value));
  const hi = Math.max(book[0].hi, now);
  return editBook(book, { rev: new Map(ids.map((id) => [id, now])) }, { hi });
}

/** Whether a record with a tombstone stays: only when revived after it was deleted. */
export function keptDespiteTombstone(value: unknown, id: string, tombstone: number): boolean {
  let at: number | undefined;
  if (isBook(value)) at = bookTime(value, "rev", id);
  else {
    const rev = readStamps(value).rev;
    at = Object.hasOwn(rev, id) ? rev[id] : undefined;
  }
  return typeof at === "number" && at > tombstone;
}

/** The posting step that revives the ids. */
export function reviveStep(ids: readonly string[], now: number): Step {
  const change: Change<unknown> = (value) => revived(value, ids, now);
  return syncSet.step(change);
}

// Every path that brings records back (the health check's undo among them) asks core for the
// revive step; this owner supplies it.
setReviveRule(reviveStep);
