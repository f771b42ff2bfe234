// The one deletion flow every destructive action goes through, in a fixed order: a reason,
// the delete PIN when one is set, then one posting that holds the audit record, the removal
// and the activity sentence: all three are stored together or none is, so the trail only
// tells what really went, and the recycle bin files what that posting removed.
import { joinFirstPosting, post } from "../records/recordSet";
import { runDeleteCheck } from "../ui/buttonGuard";
import {
  activityStep,
  auditRefusal,
  auditStep,
  log as writeLog,
  newAudit,
  noteDeletion,
} from "./log";

export const DELETE_REASON_LABEL = "سبب الحذف (إجباري)";
export const DELETE_REASON_EXAMPLE = "مثال: اتسجلت غلط / مكررة / رجوع بضاعة";
export const DELETE_CONFIRM = "تأكيد الحذف";
export const DELETE_CANCEL = "إلغاء";
export const REASON_MIN = 3;
export const REASON_MAX = 200;
/** A removal that threw instead of answering; its audit record was taken back. */
export const REMOVAL_FAILED =
  "مفيش حذف حصل: حصل خطأ أثناء الحذف. جرّب تاني، ولو اتكرر افتح مركز الفحص والصحة.";
/** Only reachable by a caller that skips the prompt with a short reason. */
export const REASON_REQUIRED = "اكتب سبب الحذف (3 حروف على الأقل).";

/** Whether "تأكيد الحذف" may be pressed: 3 to 200 characters once trimmed. */
export function reasonAccepted(reason: string): boolean {
  const length = [...reason.trim()].length;
  return length >= REASON_MIN && length <= REASON_MAX;
}

export interface Deletion {
  /** Audit kind ("ledger", "party", "doc", …). */
  readonly kind: string;
  /** Audit sentence: what is being deleted. */
  readonly what: string;
  /** Activity sentence written once the removal is done. */
  readonly sentence: string;
  /**
   * Optional last look before anything is written ("" to go on, else the message); the
   * place to notice that the record is already gone.
   */
  readonly check?: () => string;
  /**
   * Work that must finish before anything is removed and may take long, such as saving a
   * safety copy through a save dialog: "" to go on, else the message.
   */
  readonly prepare?: () => Promise<string>;
  /**
   * Performs the removal through post(): "" when done, else the message. Its first posting
   * also carries the audit record and the activity sentence, so a refused removal leaves
   * neither behind.
   */
  readonly remove: () => string | void;
}

export interface DeletionResult {
  readonly done: boolean;
  /** Why it did not happen; "" when done or when the PIN check was turned down. */
  readonly message: string;
}

export type PinCheck = () => Promise<boolean>;

export interface DeletionSteps {
  readonly pinCheck: PinCheck;
}

// The delete PIN check is the one guarded buttons run: it passes at once while no PIN is set,
// and the login work installs the real check with setDeleteCheck.
function defaultSteps(): DeletionSteps {
  return { pinCheck: runDeleteCheck };
}

async function passes(check: PinCheck): Promise<boolean> {
  try {
    return await check();
  } catch {
    return false;
  }
}

async function prepared(deletion: Deletion): Promise<string> {
  if (!deletion.prepare) return "";
  try {
    return await deletion.prepare();
  } catch {
    return REMOVAL_FAILED;
  }
}

/**
 * Runs a confirmed deletion with the reason the user typed. Callers with a fixed reason
 * (deleting all customers behind the PIN) call this directly instead of the prompt.
 */
export async function runDeletion(
  deletion: Deletion,
  reason: string,
  steps: DeletionSteps = defaultSteps(),
): Promise<DeletionResult> {
  const why = reason.trim();
  if (!reasonAccepted(why)) return { done: false, message: REASON_REQUIRED };
  if (!(await passes(steps.pinCheck))) return { done: false, message: "" };
  const refusal = deletion.check?.() ?? "";
  if (refusal) return { done: false, message: refusal };
  const notReady = await prepared(deletion);
  if (notReady) return { done: false, message: notReady };
  // The record may have gone while the preparation waited.
  const gone = deletion.prepare ? (deletion.check?.() ?? "") : "";
  if (gone) return { done: false, message: gone };
  const unstored = auditRefusal();
  if (unstored) return { done: false, message: unstored };
  const record = newAudit(deletion.kind, deletion.what, why);
  noteDeletion(record);
  const sentence = activityStep(deletion.sentence);
  const extra = sentence ? [auditStep(record), sentence] : [auditStep(record)];
  let failure: string;
  let joined = false;
  try {
    const run = joinFirstPosting(extra, () => deletion.remove());
    failure = run.result ?? "";
    joined = run.joined;
  } catch {
    failure = REMOVAL_FAILED;
  }
  if (failure) return { done: false, message: failure };
  // A removal made without a posting: its record and sentence are stored on their own.
  const logged = sentence !== null && (joined || post(...extra) === "");
  if (!logged) writeLog(deletion.sentence);
  return { done: true, message: "" };
}
