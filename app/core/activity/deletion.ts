// The one deletion flow every destructive action goes through, in a fixed order: a reason,
// the delete PIN when one is set, the audit record, the removal, the activity sentence.
// The audit record comes before the removal so the recycle bin sees the fresh reason, and it
// never outlives a removal that did not happen: the trail only tells what really went.
import { runDeleteCheck } from "../ui/buttonGuard";
import { type AuditOutcome, auditDeletion, log as writeLog, withdrawAudit } from "./log";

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
   * Performs the removal: "" when done, else the message. When it fails or throws, no
   * sentence is written and the audit record is taken back.
   */
  readonly remove: () => string | void | Promise<string | void>;
}

export interface DeletionResult {
  readonly done: boolean;
  /** Why it did not happen; "" when done or when the PIN check was turned down. */
  readonly message: string;
}

export type PinCheck = () => Promise<boolean>;

export interface DeletionSteps {
  readonly pinCheck: PinCheck;
  /** Stores the audit record: its id, or the message when it could not be kept. */
  readonly audit: (kind: string, what: string, why: string) => AuditOutcome;
  /** Takes back the audit record of a removal that did not happen. */
  readonly withdraw: (id: string) => void;
  readonly log: (sentence: string) => void;
}

// The delete PIN check is the one guarded buttons run: it passes at once while no PIN is set,
// and the login work installs the real check with setDeleteCheck.
function defaultSteps(): DeletionSteps {
  return { pinCheck: runDeleteCheck, audit: auditDeletion, withdraw: withdrawAudit, log: writeLog };
}

async function passes(check: PinCheck): Promise<boolean> {
  try {
    return await check();
  } catch {
    return false;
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
  const audited = steps.audit(deletion.kind, deletion.what, why);
  if (audited.message) return { done: false, message: audited.message };
  let failure: string;
  try {
    failure = (await deletion.remove()) ?? "";
  } catch {
    failure = REMOVAL_FAILED;
  }
  if (failure) {
    steps.withdraw(audited.id);
    return { done: false, message: failure };
  }
  steps.log(deletion.sentence);
  return { done: true, message: "" };
}
