// The one owner in memory of the activity log and the audit trail. Every part of the
// application appends through log() and audit(); the screens read the same handles.
import { currentUser } from "../permissions";
import { type KeyHandle, RESCUE_PREFIX, openKey, rawDel, rawGet, rawSet } from "../store";
import {
  type Actor,
  ACTIVITY_KEY,
  type ActivityRecord,
  activityList,
  appendActivity,
} from "./chain";
import { AUDIT_KEY, type AuditRecord, auditList, buildAudit, prependAudit } from "./audit";

let activity: KeyHandle<readonly ActivityRecord[]> | null = null;
let audits: KeyHandle<readonly AuditRecord[]> | null = null;
let accepting = false;
let pending: { sentence: string; actor: Actor | null; t: number }[] = [];
let draining = false;
let latestAudit: LastAudit | null = null;

export interface LastAudit {
  /** Epoch ms of the latest audit record written on this page. */
  readonly at: number;
  readonly why: string;
}

function actor(): Actor | null {
  const user = currentUser();
  return user ? { id: user.id, name: user.name } : null;
}

/** The activity log's handle, opened on first use and kept for the life of the page. */
export function activityHandle(): KeyHandle<readonly ActivityRecord[]> {
  if (!activity) {
    const handle = openKey<readonly ActivityRecord[]>(ACTIVITY_KEY, []);
    activity = handle;
    void handle.ready.then(() => {
      if (activity === handle) mergeParked(handle);
    });
  }
  return activity;
}

// While the stored log is damaged it is shown read-only; new sentences are parked here, next
// to the rescue copies (so a wipe removes them too), and join the log once it is readable.
const PARKED_KEY = RESCUE_PREFIX + ACTIVITY_KEY + ".parked";

interface Parked {
  readonly sentence: string;
  readonly actor: Actor | null;
  readonly t: number;
}

/** Sentences waiting for the damaged log to be readable again, oldest first. */
export function parkedSentences(): readonly Parked[] {
  try {
    const value: unknown = JSON.parse(rawGet(PARKED_KEY) ?? "[]");
    return Array.isArray(value) ? (value as Parked[]) : [];
  } catch {
    return [];
  }
}

function park(item: Parked): void {
  rawSet(PARKED_KEY, JSON.stringify([...parkedSentences(), item]));
}

function mergeParked(handle: KeyHandle<readonly ActivityRecord[]>): void {
  const parked = parkedSentences();
  if (parked.length === 0 || handle.writable()) return;
  handle.set((list) => {
    let next = activityList(list);
    for (const item of parked) next = appendActivity(next, item.sentence, item.actor, item.t);
    return next;
  });
  rawDel(PARKED_KEY);
}

/** The warning beside the chain status while the stored log is damaged. */
export function damagedLogText(damage: string, parked: number): string {
  const where = damage.replace(/^integrity:/, "");
  return (
    `جزء من السجل على الجهاز ده تالف (${where})، فالسجل معروض للقراءة بس.` +
    (parked > 0 ? ` ${parked} عملية جديدة محفوظة على جنب لحد ما السجل يتصلح.` : "")
  );
}

/** The audit trail's handle, opened on first use and kept for the life of the page. */
export function auditHandle(): KeyHandle<readonly AuditRecord[]> {
  audits ??= openKey<readonly AuditRecord[]>(AUDIT_KEY, []);
  return audits;
}

/**
 * Called once the main screen shows: from then on sentences are recorded. Sentences from
 * before (start-up work, the login gate) are not.
 */
export function startActivityLog(): void {
  accepting = true;
  activityHandle();
}

export function activityLogStarted(): boolean {
  return accepting;
}

function drainPending(handle: KeyHandle<readonly ActivityRecord[]>): void {
  if (pending.length === 0) return;
  const waiting = pending;
  pending = [];
  handle.set((list) => {
    let next = activityList(list);
    for (const item of waiting) next = appendActivity(next, item.sentence, item.actor, item.t);
    return next;
  });
}

/**
 * Appends one sentence for the current user. The newest record is taken from memory, so
 * several sentences of one action chain in order. Until the stored log has loaded, sentences
 * wait in order: a write before the load would replace the whole stored log.
 */
export function log(sentence: string): void {
  if (!accepting) return;
  const handle = activityHandle();
  const who = actor();
  const now = Date.now();
  if (!handle.status().ready || pending.length > 0) {
    pending.push({ sentence, actor: who, t: now });
    if (!draining) {
      draining = true;
      void handle.ready.then(() => {
        draining = false;
        if (activity === handle) drainPending(handle);
      });
    }
    return;
  }
  if (handle.writable()) {
    park({ sentence, actor: who, t: now });
    return;
  }
  handle.set((list) => appendActivity(activityList(list), sentence, who, now));
}

/** Puts an audit record in front of the trail and remembers its time and reason. */
export function audit(kind: string, what: string, why: string): AuditRecord {
  const record = buildAudit(kind, what, why, actor()?.name ?? "");
  auditHandle().set((list) => prependAudit(auditList(list), record));
  latestAudit = { at: record.at, why: record.why };
  return record;
}

/** Start of the message when a deletion's audit record could not be stored. */
export const AUDIT_NOT_STORED = "مفيش حذف حصل: سجل الحذف ما اتحفظش.";

export interface AuditOutcome {
  /** Id of the stored record; "" when nothing was stored. */
  readonly id: string;
  /** "" when stored, else why not. */
  readonly message: string;
}

/**
 * The audit record of a deletion, written through the store's checked write: a deletion may
 * only run once its record is really kept. When it is refused, nothing changes, in memory or
 * in the last-audit memory.
 */
export function auditDeletion(kind: string, what: string, why: string): AuditOutcome {
  const record = buildAudit(kind, what, why, actor()?.name ?? "");
  const handle = auditHandle();
  const failure = handle.post(prependAudit(auditList(handle.value()), record), false);
  if (failure) return { id: "", message: `${AUDIT_NOT_STORED} ${failure}` };
  latestAudit = { at: record.at, why: record.why };
  return { id: record.id, message: "" };
}

/**
 * Takes back an audit record whose deletion did not happen, and forgets the last-audit
 * memory, so the recycle bin never files an unrelated removal under this reason.
 */
export function withdrawAudit(id: string): void {
  latestAudit = null;
  if (!id) return;
  const handle = auditHandle();
  if (!handle.value().some((record) => record.id === id)) return;
  handle.set((list) => auditList(list).filter((record) => record.id !== id));
}

/** Time and reason of the latest audit record of this page, for the recycle bin. */
export function lastAudit(): LastAudit | null {
  return latestAudit;
}

/** Forgets handles and state, as a fresh page would; for tests. */
export function resetActivityLog(): void {
  activity = null;
  audits = null;
  accepting = false;
  pending = [];
  draining = false;
  latestAudit = null;
}
