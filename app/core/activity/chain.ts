// The activity log's records and chain: every record carries the hash of its predecessor, so
// a record changed or removed after it was written shows up when the chain is checked.
import { recordId } from "../values";
import { sha256Hex } from "./sha256";

export const ACTIVITY_KEY = "acct.act.v1";
export const ACTIVITY_LIMIT = 2000;

export interface ActivityRecord {
  readonly id: string;
  /** Epoch ms. */
  readonly t: number;
  /** Id of the user who acted, "" when nobody is logged in. */
  readonly uid: string;
  /** The action sentence. */
  readonly a: string;
  /** Name of that user, "" when nobody is logged in; not covered by the hash. */
  readonly un: string;
  /** `h` of the previous record when this one was written; absent on records older than the chain. */
  readonly p?: string;
  /** Chain hash; absent on records older than the chain. */
  readonly h?: string;
}

/** First 16 hex characters of SHA-256(p|id|t|uid|a). */
export function chainHash(p: string, id: string, t: number, uid: string, a: string): string {
  return sha256Hex(p + "|" + id + "|" + String(t) + "|" + uid + "|" + a).slice(0, 16);
}

export interface Actor {
  readonly id: string;
  readonly name: string;
}

/** The list after appending one sentence: the newest 1999 records and the new one. */
export function appendActivity(
  list: readonly ActivityRecord[],
  sentence: string,
  actor: Actor | null,
  now: number = Date.now(),
  id: string = recordId("a", now),
): ActivityRecord[] {
  const newest = list[list.length - 1];
  const p = newest?.h ?? "";
  const uid = actor?.id ?? "";
  const record: ActivityRecord = {
    id,
    t: now,
    uid,
    a: sentence,
    un: actor?.name ?? "",
    p,
    h: chainHash(p, id, now, uid, sentence),
  };
  return [...list.slice(Math.max(0, list.length - (ACTIVITY_LIMIT - 1))), record];
}

export interface ChainReport {
  /** Records that carry a hash. */
  readonly chained: number;
  /** Records written before the chain existed. */
  readonly old: number;
  /** Records whose hash does not match their own fields. */
  readonly bad: number;
  /** Good records whose predecessor is missing. */
  readonly gaps: number;
}

/** Checks every record; nothing is repaired or removed. */
export function verifyChain(records: readonly ActivityRecord[]): ChainReport {
  const sorted = [...records].sort((x, y) => x.t - y.t);
  const hashes = new Set<string>();
  for (const record of sorted) if (record.h) hashes.add(record.h);
  let chained = 0;
  let old = 0;
  let bad = 0;
  let gaps = 0;
  for (const record of sorted) {
    if (!record.h) {
      old += 1;
      continue;
    }
    chained += 1;
    const p = record.p ?? "";
    if (chainHash(p, record.id, record.t, record.uid ?? "", record.a ?? "") !== record.h) {
      bad += 1;
      // The first chained record's predecessor may have been trimmed away by the limit.
    } else if (p !== "" && !hashes.has(p) && chained > 1) {
      gaps += 1;
    }
  }
  return { chained, old, bad, gaps };
}

/**
 * Activity records from a backup joined with the local ones: one record per id (the local
 * copy wins), oldest first, the newest 2000 kept.
 */
export function mergeActivity(
  local: readonly ActivityRecord[],
  incoming: readonly ActivityRecord[],
): ActivityRecord[] {
  const seen = new Set<string>();
  const union: ActivityRecord[] = [];
  for (const record of [...local, ...incoming]) {
    if (!record || typeof record.id !== "string" || seen.has(record.id)) continue;
    seen.add(record.id);
    union.push(record);
  }
  union.sort((x, y) => x.t - y.t);
  return union.slice(Math.max(0, union.length - ACTIVITY_LIMIT));
}

const NONE: readonly ActivityRecord[] = Object.freeze([]);

/** The stored value as a list; anything else reads as the same empty list. */
export function activityList(value: unknown): readonly ActivityRecord[] {
  return Array.isArray(value) ? (value as ActivityRecord[]) : NONE;
}
