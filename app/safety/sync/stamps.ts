// Per-record stamps: which records a posting changed, removed or brought back, and the time
// each change is known by. A record is stamped for its own fields; the entries of a party,
// the moves of an item and the entries of a box are records of their own, so an edit of the
// party and an entry added to it elsewhere are two changes that both survive. Only records at
// these positions count: ids nested anywhere else (a document line's item id) are data.
import { normaliseSettings } from "../../accounts/settings";
import { type Book, bookMaps, bookTime, editBook, isBook, toBook } from "../stampBook";
import { type SyncStampsRecord, readStamps } from "../syncMeta";
import { type Snapshot, SYNC_SETS, type SyncSetName, timeMap } from "../syncReader";
import { canonicalJson } from "./canonical";

type Rec = Record<string, unknown>;
export type TimeMap = Readonly<Record<string, number>>;

export function isObject(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function idOf(value: unknown): string | undefined {
  return isObject(value) && typeof value.id === "string" ? value.id : undefined;
}

export function listOf(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : [];
}

// Ids index these maps: only the map's own members count, so an id such as "constructor" or
// "__proto__" is an id like any other and never reads or writes the prototype.

/** The time a map holds for an id, from its own members only. */
export function timeOf(map: TimeMap, id: string): number | undefined {
  return Object.hasOwn(map, id) ? map[id] : undefined;
}

/** Sets a member by its own name, also one such as "__proto__". */
export function putOwn(target: Record<string, unknown>, key: string, value: unknown): void {
  Object.defineProperty(target, key, {
    value,
    enumerable: true,
    writable: true,
    configurable: true,
  });
}

/** A writable copy of a time map without a prototype. */
export function timeCopy(map: TimeMap = {}): Record<string, number> {
  const out = Object.create(null) as Record<string, number>;
  for (const id of Object.keys(map)) out[id] = map[id]!;
  return out;
}

/** The lists of records inside a record of these sets: entries, moves, a party's incidents. */
export type InnerName = "e" | "m" | "inc";
export const INNER: Partial<Record<SyncSetName, readonly InnerName[]>> = {
  customers: ["e", "inc"],
  inv: ["m"],
  cash: ["e"],
};

/** Sets whose records carry stamps; the activity log merges by its own rule. */
export const STAMPED: readonly SyncSetName[] = SYNC_SETS.filter((n) => n !== "act");

/**
 * Fields a record with inner records rewrites with every inner change (an item's `ts` with
 * every stock move): they are no edit of the record's own fields, so a move elsewhere never
 * outranks an edit of the item.
 */
const BOOKKEEPING = ["ts"] as const;

/** Stamp and tombstone key of the exchange-rate record of a date; rates have no id. */
export const rateKey = (date: unknown) => "rate:" + (typeof date === "string" ? date : "");

/** Settings members that are maps: each of their members is merged alone. */
export const SETTINGS_MAPS = ["cur"] as const;

/** Lists with ids inside the settings record: warehouses and branches. */
export const SETTINGS_LISTS = ["wh", "br"] as const;

/** Stamp key of a settings member, and of one party's entry inside the collection terms. */
export const settingsKey = (member: string) => "set." + member;
export const ctKey = (partyId: string) => "set.ct." + partyId;

/** A record without its inner lists and bookkeeping fields: what its own stamp covers. */
export function ownFields(
  record: unknown,
  inner: InnerName | readonly InnerName[] | undefined,
): unknown {
  if (!inner || !isObject(record)) return record;
  const names: readonly string[] = typeof inner === "string" ? [inner] : inner;
  const own: Rec = { ...record };
  for (const name of [...names, ...BOOKKEEPING]) delete own[name];
  return own;
}

function same(a: unknown, b: unknown): boolean {
  return a === b || canonicalJson(a) === canonicalJson(b);
}

// ---- The stamps this device keeps ----

export interface SyncMeta extends SyncStampsRecord {
  readonly stamps: TimeMap;
  /** The largest stamp, tombstone, revive time or modification stamp seen so far. */
  readonly hi: number;
}

function largest(map: TimeMap, from: number): number {
  let hi = from;
  for (const id of Object.keys(map)) if (map[id]! > hi) hi = map[id]!;
  return hi;
}

/** The largest time in these maps and stamps. */
export function highest(maps: readonly TimeMap[], ...times: number[]): number {
  let hi = Math.max(0, ...times);
  for (const map of maps) hi = largest(map, hi);
  return hi;
}

/** Reads the stored sync record; a record from before stamps existed gets an empty map. */
export function readMeta(value: unknown): SyncMeta {
  const stamps = readStamps(value);
  if (isBook(value)) return { ...stamps, stamps: bookMaps(value).stamps, hi: value[0].hi };
  const raw = isObject(value) ? value : {};
  const map = timeMap(raw.stamps);
  const hi =
    typeof raw.hi === "number" && Number.isFinite(raw.hi)
      ? raw.hi
      : highest([map, stamps.tomb, stamps.rev], stamps.mod);
  return { ...stamps, stamps: map, hi };
}

/**
 * The stamp of a change made now: never below anything this device has seen, so a device
 * whose clock is slow still stamps its later edits above the edits it merged.
 */
export function nextStamp(
  meta: { readonly hi: number; readonly mod: number },
  now: number,
): number {
  return Math.max(now, meta.hi + 1, meta.mod + 1);
}

// ---- What a posting changed ----

/** One synchronised set before and after a posting; "set" is the settings record. */
export interface MemberChange {
  readonly member: SyncSetName | "set";
  readonly before: unknown;
  readonly after: unknown;
}

interface Found {
  /** Stamp keys whose content changed (or appeared). */
  readonly changed: Set<string>;
  /** Record ids at a record position before that may be gone. */
  readonly left: Set<string>;
  /** Record ids at a record position after, in the records the posting touched. */
  readonly present: Set<string>;
  /** Record ids that were at no record position of their set before. */
  readonly arrived: Set<string>;
}

function byId(list: readonly unknown[]): Map<string, unknown> {
  // Two records of one list sharing an id (old data) are tracked as one; the health check
  // gives the later one an id of its own.
  const map = new Map<string, unknown>();
  for (const record of list) {
    const id = idOf(record);
    if (id !== undefined) map.set(id, record);
  }
  return map;
}

/** A list of records with ids, each with optional inner lists of records. */
function diffList(
  before: unknown,
  after: unknown,
  inner: readonly InnerName[] | undefined,
  found: Found,
) {
  const was = byId(listOf(before));
  const now = byId(listOf(after));
  for (const [id, record] of now) {
    found.present.add(id);
    const old = was.get(id);
    // An unchanged record's inner records cannot have come from elsewhere: that would have
    // changed it.
    if (old === record) continue;
    if (old === undefined) found.arrived.add(id);
    if (old === undefined || !same(ownFields(old, inner), ownFields(record, inner))) {
      found.changed.add(id);
    }
    for (const name of inner ?? []) {
      diffList(
        old === undefined ? [] : (old as Rec)[name],
        (record as Rec)[name],
        undefined,
        found,
      );
    }
  }
  for (const [id, record] of was) {
    if (now.get(id) === record) continue;
    if (!now.has(id)) found.left.add(id);
    if (!now.has(id)) {
      for (const name of inner ?? []) {
        for (const id2 of byId(listOf((record as Rec)[name])).keys()) found.left.add(id2);
      }
    }
  }
}

/** Exchange-rate records by date: each date is a record of its own. */
function diffRates(before: unknown, after: unknown, found: Found) {
  const byDate = (list: unknown) => {
    const map = new Map<string, unknown>();
    for (const r of listOf(list)) if (isObject(r)) map.set(rateKey(r.d), r);
    return map;
  };
  const was = byDate(before);
  const now = byDate(after);
  for (const [key, record] of now) {
    found.present.add(key);
    const old = was.get(key);
    if (old === record) continue;
    if (old === undefined) found.arrived.add(key);
    if (old === undefined || !same(old, record)) found.changed.add(key);
  }
  for (const key of was.keys()) if (!now.has(key)) found.left.add(key);
}

/** Stamp key of one member of a settings map. */
export const settingsMapKey = (member: string, key: string) => settingsKey(member + "." + key);

/** Maps of the collection terms keyed by party (terms, dates, exclusions, snoozes). */
function partyMaps(ct: Rec): string[] {
  return Object.keys(ct).filter((k) => isObject(ct[k]));
}

/** The collection terms without the party maps. */
export function ctOwn(ct: Rec): Rec {
  const own: Rec = {};
  for (const k of Object.keys(ct)) if (!isObject(ct[k])) own[k] = ct[k];
  return own;
}

/** One party's entry in the collection terms: its value in each party map. */
export function ctEntry(ct: Rec, partyId: string): Rec {
  const entry: Rec = {};
  for (const map of partyMaps(ct)) {
    const value = (ct[map] as Rec)[partyId];
    if (value !== undefined) entry[map] = value;
  }
  return entry;
}

export function ctParties(ct: Rec): Set<string> {
  const ids = new Set<string>();
  for (const map of partyMaps(ct)) for (const id of Object.keys(ct[map] as Rec)) ids.add(id);
  return ids;
}

function diffSettings(before: unknown, after: unknown, found: Found) {
  if (before === after) return;
  const b = normaliseSettings(before) as Rec;
  const a = normaliseSettings(after) as Rec;
  for (const key of new Set([...Object.keys(b), ...Object.keys(a)])) {
    if ((SETTINGS_LISTS as readonly string[]).includes(key)) {
      diffList(b[key], a[key], undefined, found);
    } else if ((SETTINGS_MAPS as readonly string[]).includes(key)) {
      const mb = isObject(b[key]) ? b[key] : {};
      const ma = isObject(a[key]) ? a[key] : {};
      if (mb === ma) continue;
      for (const k of new Set([...Object.keys(mb), ...Object.keys(ma)])) {
        const was = Object.hasOwn(mb, k) ? mb[k] : undefined;
        const now = Object.hasOwn(ma, k) ? ma[k] : undefined;
        if (!same(was, now)) found.changed.add(settingsMapKey(key, k));
      }
    } else if (key === "ct") {
      const cb = isObject(b.ct) ? b.ct : {};
      const ca = isObject(a.ct) ? a.ct : {};
      if (cb === ca) continue;
      if (!same(ctOwn(cb), ctOwn(ca)) || isObject(b.ct) !== isObject(a.ct))
        found.changed.add(settingsKey("ct"));
      for (const id of new Set([...ctParties(cb), ...ctParties(ca)])) {
        if (!same(ctEntry(cb, id), ctEntry(ca, id))) found.changed.add(ctKey(id));
      }
    } else if (!same(b[key], a[key])) found.changed.add(settingsKey(key));
  }
}

/** What a posting changed, in stamp keys: stamped, tombstoned, and arrived (maybe revived). */
interface Tracked {
  readonly changed: ReadonlySet<string>;
  readonly gone: readonly string[];
  readonly arrived: ReadonlySet<string>;
}

/** Diffs only the sets the posting touched; an unchanged record is the same object. */
function findChanges(changes: readonly MemberChange[]): Tracked {
  const found: Found = {
    changed: new Set(),
    left: new Set(),
    present: new Set(),
    arrived: new Set(),
  };
  for (const change of changes) {
    if (change.before === change.after) continue;
    if (change.member === "set") diffSettings(change.before, change.after, found);
    else if (change.member === "rates") diffRates(change.before, change.after, found);
    else if (STAMPED.includes(change.member)) {
      diffList(change.before, change.after, INNER[change.member], found);
    }
  }
  const gone = [...found.left].filter((id) => !found.present.has(id));
  return { changed: found.changed, gone, arrived: found.arrived };
}

/**
 * The stamps after a posting: every changed record stamped, every record gone from all its
 * positions tombstoned, every tombstoned record that appears again revived, all at one time
 * above anything seen. Null when the posting changed no record's content (a normaliser, a
 * value rebuilt with new objects).
 */
export function trackChanges(
  meta: SyncMeta,
  changes: readonly MemberChange[],
  now: number,
): SyncMeta | null {
  const { changed, gone, arrived } = findChanges(changes);
  const back = [...arrived].filter((id) => Object.hasOwn(meta.tomb, id));
  if (changed.size === 0 && gone.length === 0 && back.length === 0) return null;
  const at = nextStamp(meta, now);
  const stamps = timeCopy(meta.stamps);
  const tomb = timeCopy(meta.tomb);
  const rev = timeCopy(meta.rev);
  for (const key of changed) stamps[key] = at;
  for (const id of gone) {
    tomb[id] = at;
    delete stamps[id];
  }
  for (const id of back) rev[id] = at;
  return { ...meta, stamps, tomb, rev, mod: at, hi: at };
}

/**
 * The same as trackChanges on the stored value itself: only the buckets of the ids the posting
 * changed are copied, so a posting costs the size of its own change, not of the maps. A value
 * in the older single-object shape is turned into the bucketed one first. Null when nothing
 * changed.
 */
export function trackStored(
  value: unknown,
  changes: readonly MemberChange[],
  now: number,
): Book | null {
  const { changed, gone, arrived } = findChanges(changes);
  if (changed.size === 0 && gone.length === 0 && arrived.size === 0) return null;
  const book = isBook(value) ? value : toBook(readMeta(value));
  const back = [...arrived].filter((id) => bookTime(book, "tomb", id) !== undefined);
  if (changed.size === 0 && gone.length === 0 && back.length === 0) return null;
  const at = nextStamp(book[0], now);
  const stamps = new Map<string, number | undefined>();
  const tomb = new Map<string, number>();
  for (const key of changed) stamps.set(key, at);
  for (const id of gone) {
    tomb.set(id, at);
    stamps.set(id, undefined);
  }
  const rev = new Map(back.map((id) => [id, at]));
  return editBook(book, { stamps, tomb, rev }, { mod: at, hi: at });
}

/** The later time of each id. */
export function laterTimes(a: TimeMap, b: TimeMap): Record<string, number> {
  const out = timeCopy(a);
  for (const id of Object.keys(b)) if (!(timeOf(out, id)! >= b[id]!)) out[id] = b[id]!;
  return out;
}

/**
 * The merge's record stamps on top of the stored map, per record: a stamp written after the
 * merge read the map (newer than anything the merge saw) stays, the later of two stamps of one
 * record wins, and a record the merge dropped loses its stamp.
 */
function keptStamps(
  stored: TimeMap,
  m: Pick<Snapshot, "tomb" | "rev" | "stamps" | "mod">,
): TimeMap {
  if (!m.stamps) return stored;
  const seen = highest([m.stamps, m.tomb, m.rev ?? {}], m.mod);
  const out: Record<string, number> = { ...m.stamps };
  for (const id in stored) {
    const t = stored[id]!;
    const merged = out[id];
    if (merged !== undefined ? t > merged : t > seen) out[id] = t;
  }
  return out;
}

/**
 * The stamps after a merged snapshot was written: the merge's record stamps, the later
 * tombstones and revive times, everything it carried counted as seen, and `mod` now when
 * asked (a merge that changed the data), else the later of both.
 */
export function appliedMeta(
  meta: SyncMeta,
  m: Pick<Snapshot, "tomb" | "rev" | "stamps" | "mod">,
  stampNow: boolean,
  now: number,
): SyncMeta {
  const tomb = laterTimes(meta.tomb, m.tomb);
  const rev = laterTimes(meta.rev, m.rev ?? {});
  const stamps = keptStamps(meta.stamps, m);
  const hi = highest([stamps, m.tomb, m.rev ?? {}], meta.hi, m.mod);
  const mod = stampNow ? nextStamp({ hi, mod: meta.mod }, now) : Math.max(meta.mod, m.mod);
  return { ...meta, tomb, rev, stamps, mod, hi: Math.max(hi, mod) };
}
