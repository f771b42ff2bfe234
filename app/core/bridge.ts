// The page's side of the native bridge. The desktop host binds page globals (`kelvorSave`,
// `kelvorExport`, `kelvorOpen`, `kelvorAuto`, `kelvorDrive`, `kelvorUpd`); the phone shell
// injects the object `kelvorAndroid`; a plain browser has neither. Everything is read at call
// time, never cached, because the phone shell may inject its object after the first script ran.
//
// `kelvorDrive` and `kelvorUpd` answer null at once and deliver their answer later through
// `window.__driveCb(id, text)`; the pending-call registry below routes each answer to the call
// that waits for it.
import { recordId } from "./values";

export type HostKind = "desktop" | "android" | "browser";

/** Desktop save dialog: resolves to the saved path, or "" when the user cancelled. */
export type DesktopExport = (name: string, data: string) => Promise<unknown>;

/** The phone shell's bridge; it counts as present only when `save` is a function. */
export interface AndroidBridge {
  save(name: string, mediaType: string, data: string): unknown;
  share?: (name: string, mediaType: string, data: string) => unknown;
  print?: (title: string) => unknown;
  /** Same convention as `kelvorDrive`: answers later through `window.__driveCb`. */
  drive?: (operation: string, argumentsJson: string, callbackId: string) => unknown;
}

type Bound = (...args: string[]) => unknown;

interface BridgeGlobals {
  kelvorSave?: unknown;
  kelvorExport?: unknown;
  kelvorOpen?: unknown;
  kelvorAuto?: unknown;
  kelvorAutoPart?: unknown;
  kelvorDrive?: unknown;
  kelvorUpd?: unknown;
  kelvorAndroid?: unknown;
  __driveCb?: unknown;
}

type DesktopName = "kelvorSave" | "kelvorExport" | "kelvorOpen" | "kelvorAuto" | "kelvorDrive";
const DESKTOP_NAMES: readonly DesktopName[] = [
  "kelvorSave",
  "kelvorExport",
  "kelvorOpen",
  "kelvorAuto",
  "kelvorDrive",
];

function pageGlobals(): BridgeGlobals {
  return globalThis as BridgeGlobals;
}

function bound(name: keyof BridgeGlobals): Bound | undefined {
  const g = pageGlobals();
  const fn = g[name];
  if (typeof fn !== "function") return undefined;
  return (...args) => (fn as Bound).apply(g, args);
}

export function androidBridge(): AndroidBridge | undefined {
  const bridge = pageGlobals().kelvorAndroid as Partial<AndroidBridge> | null | undefined;
  if (!bridge || typeof bridge !== "object" || typeof bridge.save !== "function") return undefined;
  return bridge as AndroidBridge;
}

/** The desktop host wins over the phone shell; with neither the page is a plain browser. */
export function hostKind(): HostKind {
  if (DESKTOP_NAMES.some((name) => bound(name))) return "desktop";
  if (androidBridge()) return "android";
  return "browser";
}

/** Update support exists only where the host bound `kelvorUpd` (updates switched on). */
export function hasUpdates(): boolean {
  return bound("kelvorUpd") !== undefined;
}

export function desktopExport(): DesktopExport | undefined {
  const call = bound("kelvorExport");
  if (!call) return undefined;
  return async (name, data) => call(name, data);
}

// ---------------------------------------------------------------------------------------------
// Pending-call registry

type Continuation = (text: string) => void;

const pending = new Map<string, Continuation>();

/** Drive calls: a record id with the prefix "cb". */
export function driveCallId(now: number = Date.now(), random: () => number = Math.random): string {
  return recordId("cb", now, random);
}

/** Update calls: "u" and a random base-36 text. */
export function updateCallId(random: () => number = Math.random): string {
  return "u" + random().toString(36).slice(2);
}

/** An id no waiting call holds yet; a clash (same millisecond, same random) draws again. */
function freshId(make: () => string): string {
  for (;;) {
    const id = make();
    if (!pending.has(id)) return id;
  }
}

/**
 * The page function the host calls with every asynchronous answer. An id nobody waits for (a
 * late answer after a timeout, a forged call) is dropped.
 */
export function receiveAnswer(id: unknown, text: unknown): void {
  if (typeof id !== "string") return;
  const continuation = pending.get(id);
  if (!continuation) return;
  pending.delete(id);
  continuation(typeof text === "string" ? text : String(text ?? ""));
}

/** Makes `window.__driveCb` route answers into the registry; called before every call. */
export function installAnswerCallback(): void {
  const g = pageGlobals();
  if (g.__driveCb !== receiveAnswer) g.__driveCb = receiveAnswer;
}

/** How many calls still wait for their answer. */
export function pendingCalls(): number {
  return pending.size;
}

function isThenable(value: unknown): value is PromiseLike<unknown> {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as { then?: unknown }).then === "function"
  );
}

/**
 * Registers `id`, starts the call and waits for the answer. Resolves to `undefined` when the
 * call threw or was rejected, or when `limitMs` passed first (after telling `onTimeout`);
 * either way the entry is gone, so a late answer is dropped.
 */
function waitForAnswer(
  id: string,
  start: () => unknown,
  limitMs?: number,
  onTimeout?: () => void,
): Promise<string | undefined> {
  installAnswerCallback();
  return new Promise((resolve) => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const finish = (text: string | undefined) => {
      if (timer !== undefined) clearTimeout(timer);
      pending.delete(id);
      resolve(text);
    };
    pending.set(id, (text) => finish(text));
    if (limitMs !== undefined) {
      timer = setTimeout(() => {
        onTimeout?.();
        finish(undefined);
      }, limitMs);
    }
    try {
      const started = start();
      if (isThenable(started)) {
        started.then(undefined, () => {
          if (pending.has(id)) finish(undefined);
        });
      }
    } catch {
      finish(undefined);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Drive and Gemini relay

export type DriveReply =
  | ({ readonly ok: true } & Readonly<Record<string, unknown>>)
  | { readonly ok: false; readonly err: string };

/** Bridge-level failures, besides the relay's own error codes. */
export const DRIVE_UNSUPPORTED = "unsupported";
export const DRIVE_BAD_REPLY = "bad_reply";
export const DRIVE_BRIDGE = "bridge";
/** A call whose answer did not come within its time limit; a later answer is dropped. */
export const DRIVE_TIMEOUT = "timeout";

function relayFunction(): Bound | undefined {
  const desktop = bound("kelvorDrive");
  if (desktop) return desktop;
  const android = androidBridge();
  if (android && typeof android.drive === "function") {
    const drive = android.drive;
    return (...args) => drive.apply(android, args as [string, string, string]);
  }
  return undefined;
}

export function hasDriveRelay(): boolean {
  return relayFunction() !== undefined;
}

/** Reads the relay's reply text; anything but a JSON object with a boolean `ok` is bad. */
export function readDriveReply(text: string): DriveReply {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { ok: false, err: DRIVE_BAD_REPLY };
  }
  if (!value || typeof value !== "object" || Array.isArray(value)) {
    return { ok: false, err: DRIVE_BAD_REPLY };
  }
  const record = value as Record<string, unknown>;
  if (record.ok === true) return record as DriveReply;
  if (record.ok === false) {
    return { ok: false, err: typeof record.err === "string" ? record.err : DRIVE_BAD_REPLY };
  }
  return { ok: false, err: DRIVE_BAD_REPLY };
}

/**
 * One relay operation ("signin", "status", "signout", "gem", "get", "put"). Without
 * `limitMs` it waits as long as the host takes (the host bounds every exchange itself); with
 * it, a call still unanswered then resolves to "timeout" and its late answer is dropped.
 */
export async function driveCall(
  operation: string,
  args: Readonly<Record<string, string>> = {},
  limitMs?: number,
): Promise<DriveReply> {
  const relay = relayFunction();
  if (!relay) return { ok: false, err: DRIVE_UNSUPPORTED };
  const id = freshId(() => driveCallId());
  let timedOut = false;
  const text = await waitForAnswer(
    id,
    () => relay(operation, JSON.stringify(args), id),
    limitMs,
    () => {
      timedOut = true;
    },
  );
  if (text === undefined) return { ok: false, err: timedOut ? DRIVE_TIMEOUT : DRIVE_BRIDGE };
  return readDriveReply(text);
}

// ---------------------------------------------------------------------------------------------
// Updates

export const UPDATE_CALL_LIMIT_MS = 120_000;
/** The answer of a failed, missing, thrown or timed-out update call. */
export const UPDATE_ERR = "err";

/** One update operation: "check", "status" or "ok:" + version code. */
export async function updateCall(operation: string): Promise<string> {
  const upd = bound("kelvorUpd");
  if (!upd) return UPDATE_ERR;
  const id = freshId(() => updateCallId());
  const text = await waitForAnswer(id, () => upd(operation, id), UPDATE_CALL_LIMIT_MS);
  return text ?? UPDATE_ERR;
}

// ---------------------------------------------------------------------------------------------
// File functions of the desktop host (they answer directly)

/** The host's text answer, or why there is none: no such function, or the call failed. */
export type HostText = { readonly ok: true; readonly text: string } | HostFailure;
export interface HostFailure {
  readonly ok: false;
  readonly why: "missing" | "failed";
}

/** Calls a host function that answers text; a missing function, a call that throws or
 * rejects, and an answer that is not text are told apart from every text answer. */
export async function hostText(call: Bound | undefined, args: string[]): Promise<HostText> {
  if (!call) return { ok: false, why: "missing" };
  try {
    const answer = await call(...args);
    return typeof answer === "string" ? { ok: true, text: answer } : { ok: false, why: "failed" };
  } catch {
    return { ok: false, why: "failed" };
  }
}

function callForText(name: DesktopName, args: string[]): Promise<HostText> {
  return hostText(bound(name), args);
}

/** Save dialog for a backup file: the saved path, or "" when cancelled or not written. */
export function saveBackupFile(text: string): Promise<HostText> {
  return callForText("kelvorSave", [text]);
}

/** Save dialog for any file; data is text or "base64:" + standard Base64. */
export function exportFile(name: string, data: string): Promise<HostText> {
  return callForText("kelvorExport", [name, data]);
}

/** Open dialog for a backup file: its content, or "" when cancelled or unreadable. */
export function openBackupFile(): Promise<HostText> {
  return callForText("kelvorOpen", []);
}

/** Characters of the daily backup handed to the host per call. */
export const AUTO_PIECE = 1_000_000;

/**
 * The silent daily backup file: the host's status message, or "". A host that takes the text
 * in pieces gets it that way, one piece per task, so no single call turns the whole text into
 * one message while the page waits.
 */
export async function autoBackup(text: string): Promise<HostText> {
  const part = bound("kelvorAutoPart");
  if (!part || text.length <= AUTO_PIECE) return callForText("kelvorAuto", [text]);
  for (let i = 0, start = 0; ; i++) {
    let end = Math.min(text.length, start + AUTO_PIECE);
    // A piece never ends between the two halves of a character outside the basic plane.
    const lastCode = text.charCodeAt(end - 1);
    if (end < text.length && lastCode >= 0xd800 && lastCode <= 0xdbff) end -= 1;
    const last = end === text.length;
    const answer = await hostText(part, [String(i), last ? "1" : "0", text.slice(start, end)]);
    if (!answer.ok || last || answer.text) return answer;
    start = end;
  }
}
