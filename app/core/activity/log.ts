// The owners of the activity log and the audit trail: two record sets, so that a sentence or
// an audit record can be a step of the posting it describes and lands with it or not at all.
// Every part of the application appends through log(), audit() or the steps below; the
// screens read the same sets.
import { currentUser } from "../permissions";
import { type Step, keyHandle } from "../records/recordSet";
import { registerSharedKey } from "../records/shared";
import { type KeyHandle, RESCUE_PREFIX, rawDel, rawGet, rawSet } from "../store";
import {
  type Actor,
  ACTIVITY_KEY,
  type ActivityRecord,
  activityList,
  appendActivity,
} from "./chain";
import { AUDIT_KEY, type AuditRecord, auditList, buildAudit, prependAudit } from "./audit";

/** The activity log, oldest first. */
export const activitySet = registerSharedKey<readonly ActivityRecord[]>(ACTIVITY_KEY, []);
/** The audit trail, newest first. */
export const auditSet = registerSharedKey<readonly AuditRecord[]>(AUDIT_KEY, []);

let accepting = false;
let pending: { sentence: string; actor: Actor | null; t: number }[] = [];
let draining = false;
/** Reasons of the audit records this page wrote through the deletion flow, by record id. */
const deletionReasons = new Map<string, string>();

function actor(): Actor | null {
  const user = currentUser();
  return user ? { id: user.id, name: user.name } : null;
}

/** The activity log's store handle (the one its record set writes through). */
export function activityHandle(): KeyHandle<readonly ActivityRecord[]> {
  return keyHandle(ACTIVITY_KEY) as KeyHandle<readonly ActivityRecord[]>;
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

function mergeParked(): void {
  const parked = parkedSentences();
  if (parked.length === 0 || activityHandle().writable()) return;
  const failed = activitySet.apply((list) => {
    let next = activityList(list);
    for (const item of parked) next = appendActivity(next, item.sentence, item.actor, item.t);
    return next;
  });
  if (!failed) rawDel(PARKED_KEY);
}

/** The warning beside the chain status while the stored log is damaged. */
export function damagedLogText(damage: string, parked: number): string {
  const where = damage.replace(/^integrity:/, "");
  return (
    `جزء من السجل على الجهاز ده تالف (${where})، فالسجل معروض للقراءة بس.` +
    (parked > 0 ? ` ${parked} عملية جديدة محفوظة على جنب لحد ما السجل يتصلح.` : "")
  );
}

/** The audit trail's store handle (the one its record set writes through). */
export function auditHandle(): KeyHandle<readonly AuditRecord[]> {
  return keyHandle(AUDIT_KEY) as KeyHandle<readonly AuditRecord[]>;
}

/**
 * Called once the main screen shows: from then on sentences are recorded. Sentences from
 * before (start-up work, the login gate) are not.
 */
export function startActivityLog(): void {
  accepting = true;
  void activityHandle().ready.then(() => mergeParked());
}

export function activityLogStarted(): boolean {
  return accepting;
}

function drainPending(): void {
  if (pending.length === 0) return;
  const waiting = pending;
  pending = [];
  const failed = activitySet.apply((list) => {
    let next = activityList(list);
    for (const item of waiting) next = appendActivity(next, item.sentence, item.actor, item.t);
    return next;
  });
  if (failed) for (const item of waiting) park(item);
}

/**
 * Appends one sentence for the current user. The newest record is taken from the set's
 * current value, so several sentences of one action chain in order. Until the stored log has
 * loaded, sentences wait in order; while it is damaged they are parked.
 */
export function log(sentence: string): void {
  if (!accepting) return;
  const who = actor();
  const now = Date.now();
  if (!activitySet.ready() || pending.length > 0) {
    pending.push({ sentence, actor: who, t: now });
    if (!draining) {
      draining = true;
      void activityHandle().ready.then(() => {
        draining = false;
        drainPending();
      });
    }
    return;
  }
  if (activityHandle().writable()) {
    park({ sentence, actor: who, t: now });
    return;
  }
  const failed = activitySet.apply((list) =>
    appendActivity(activityList(list), sentence, who, now),
  );
  if (failed) park({ sentence, actor: who, t: now });
}

/**
 * The sentence as a step of a posting, chained on the log's value at that moment. Null when
 * the log takes no sentence now (before the main screen, while loading or damaged): then the
 * caller hands the sentence to log() once its posting is done.
 */
export function activityStep(...sentences: readonly string[]): Step | null {
  if (!accepting || pending.length > 0 || activityHandle().writable()) return null;
  const who = actor();
  const now = Date.now();
  return activitySet.step((list) =>
    sentences.reduce(
      (next, sentence) => appendActivity(next, sentence, who, now),
      activityList(list),
    ),
  );
}

/**
 * Posts with the sentence (or several, in order) as one of its steps; the sentences are logged
 * apart, after a successful posting, when the log takes no step now.
 */
export function withSentence(
  sentence: string | readonly string[],
  post: (extra: readonly Step[]) => string,
): string {
  const sentences = typeof sentence === "string" ? [sentence] : sentence;
  const step = activityStep(...sentences);
  const failed = post(step ? [step] : []);
  if (!failed && !step) for (const each of sentences) log(each);
  return failed;
}

/** An audit record as a step of a posting. */
export function auditStep(record: AuditRecord): Step {
  return auditSet.step((list) => prependAudit(auditList(list), record));
}

/** A new audit record for the current user. */
export function newAudit(kind: string, what: string, why: string): AuditRecord {
  return buildAudit(kind, what, why, actor()?.name ?? "");
}

/** Puts an audit record in front of the trail; "" when stored, else why not. */
export function audit(kind: string, what: string, why: string): string {
  return auditSet.apply((list) => prependAudit(auditList(list), newAudit(kind, what, why)));
}

/** Start of the message when a deletion's audit record could not be stored. */
export const AUDIT_NOT_STORED = "مفيش حذف حصل: سجل الحذف ما اتحفظش.";

/** "" when the audit trail takes a record now, else the message of a deletion refused for it. */
export function auditRefusal(): string {
  const refusal = auditHandle().writable();
  return refusal ? `${AUDIT_NOT_STORED} ${refusal}` : "";
}

/** Marks an audit record as the one of a deletion posting, so the recycle bin files it. */
export function noteDeletion(record: AuditRecord): void {
  deletionReasons.set(record.id, record.why);
}

/**
 * The reason of the deletion whose posting put this audit record on top of the trail; null
 * for any other record (a restore, a stock count, one read from a backup).
 */
export function deletionReason(auditId: string): string | null {
  return deletionReasons.get(auditId) ?? null;
}

/** Forgets the log's state, as a fresh page would; for tests. */
export function resetActivityLog(): void {
  accepting = false;
  pending = [];
  draining = false;
  deletionReasons.clear();
}
