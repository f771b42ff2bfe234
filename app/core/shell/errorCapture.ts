// Capture of uncaught errors: a short list for the health screen (at most one record per
// 4 s, so a burst of failures leaves one record instead of flooding the list) and the raw
// record of the very last error with its place, for diagnostics.

export const ERRORS_KEY = "acct.errs.v1";
export const LAST_ERROR_KEY = "acct.lasterr.v1";
export const ERROR_TOAST = 'حصل خطأ في البرنامج. افتح "مركز الفحص والصحة" من المزيد لتفاصيله.';
export const RECORD_GAP_MS = 4000;
export const KEPT_ERRORS = 30;
const MESSAGE_CHARS = 220;
const LAST_CHARS = 600;
const STACK_CHARS = 560;

export interface ErrorRecord {
  readonly t: number;
  readonly m: string;
}

function messageOf(value: unknown): string {
  if (value && typeof value === "object" && "message" in value) {
    const message = (value as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return "";
}

/** The text of an uncaught error event: the error's message, else the event's. */
export function errorEventText(error: unknown, eventMessage: string | undefined): string {
  return messageOf(error) || eventMessage || "خطأ";
}

/** The text of an unhandled rejection: the reason's message, else the reason itself. */
export function rejectionText(reason: unknown): string {
  const message = messageOf(reason);
  if (message) return message;
  if (reason === undefined || reason === null || reason === "") return "خطأ";
  return typeof reason === "string" ? reason : String(reason);
}

/** Layout observers report harmless loop notices as errors; they are not faults. */
export function isIgnored(text: string): boolean {
  return /resizeobserver/i.test(text);
}

/** Reads the stored list; anything that is not a list of records reads as empty. */
export function readErrors(stored: unknown): ErrorRecord[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (x): x is ErrorRecord =>
      !!x && typeof x === "object" && typeof x.t === "number" && typeof x.m === "string",
  );
}

/** Decides which errors are recorded: the first, then none until 4 s after it. */
export class ErrorThrottle {
  private last = -Infinity;

  /** The record to put first in the list, or null when the error is not recorded. */
  take(text: string, now: number): ErrorRecord | null {
    if (isIgnored(text)) return null;
    if (now - this.last < RECORD_GAP_MS) return null;
    this.last = now;
    return { t: now, m: text.slice(0, MESSAGE_CHARS) };
  }
}

/** The list with a new record first, keeping the newest 30. */
export function withError(list: readonly ErrorRecord[], record: ErrorRecord): ErrorRecord[] {
  return [record, ...list].slice(0, KEPT_ERRORS);
}

function fileName(source: string | undefined): string {
  if (!source) return "";
  const path = source.split(/[?#]/)[0] ?? "";
  return path.slice(path.lastIndexOf("/") + 1);
}

export function lastErrorOfEvent(
  now: number,
  message: string,
  source: string | undefined,
  line: number | undefined,
): ErrorRecord {
  const m = `${message} @${fileName(source)}:${line ?? 0}`;
  return { t: now, m: m.slice(0, LAST_CHARS) };
}

export function lastErrorOfRejection(now: number, reason: unknown): ErrorRecord {
  return { t: now, m: ("promise: " + rejectionText(reason)).slice(0, LAST_CHARS) };
}

export function lastErrorOfRender(now: number, stack: string): ErrorRecord {
  return { t: now, m: ("render: " + stack.slice(0, STACK_CHARS)).slice(0, LAST_CHARS) };
}
