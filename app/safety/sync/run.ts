// One synchronisation run and what keeps runs apart: download the shared file, merge it with
// this device's records, apply the result here, and upload it when the file differs. Only
// one run goes at a time; a request during a run becomes one follow-up run shortly after.
import type { DriveReply } from "../../core/bridge";
import type { SyncAccount } from "./account";
import { ARCHIVE_STOP, DAMAGED_FILE, TOO_BIG, syncMessage } from "./messages";

export type Relay = (
  operation: string,
  args?: Readonly<Record<string, string>>,
) => Promise<DriveReply>;

/** The data side of a run: snapshots of the records, the file's reader and the merge. */
export interface SyncData<S> {
  /** The records of this device now. */
  local(): S;
  /** The snapshot in a file text, or null when the text cannot be read as one. */
  read(text: string): S | null;
  merge(local: S, other: S): S;
  /** Whether applying `merged` would change this device's records or stamps. */
  changed(merged: S, local: S): boolean;
  /** Whether the file holds exactly `merged`, stamps included. */
  sameAsFile(merged: S, file: S): boolean;
  /** Writes the merged snapshot here; "" or the refusal. */
  apply(merged: S): string;
  /** The file text of a snapshot with the given modification stamp. */
  fileText(merged: S, mod: number): string;
  mod(snapshot: S): number;
}

export type SyncStatus =
  | { readonly kind: "idle" }
  | { readonly kind: "busy" }
  | { readonly kind: "ok"; readonly at: string }
  | { readonly kind: "error"; readonly message: string };

export interface RunnerDeps<S> {
  readonly relay: Relay;
  readonly data: SyncData<S>;
  readonly account: () => SyncAccount;
  /** Switches synchronisation off after the relay lost the sign-in. */
  readonly switchOff: () => void;
  /** True once every record set a snapshot reads has loaded. */
  readonly ready: () => boolean;
  /** True while the device keeps an archive of old ledger years. */
  readonly archived: () => boolean;
  readonly now?: () => number;
  readonly againMs?: number;
}

export const AGAIN_MS = 800;

/** Local time as HH:MM. */
export function clockText(ms: number): string {
  const at = new Date(ms);
  const two = (n: number) => String(n).padStart(2, "0");
  return two(at.getHours()) + ":" + two(at.getMinutes());
}

export interface Runner {
  /** Starts a run, or marks a follow-up when one is going; resolves when this call is done. */
  run(): Promise<void>;
  status(): SyncStatus;
  subscribe(listener: () => void): () => void;
  running(): boolean;
  /** True while a follow-up run waits for its start. */
  followUpPending(): boolean;
  /** Stops follow-ups; a run under way still finishes. */
  stop(): void;
}

export function createRunner<S>(deps: RunnerDeps<S>): Runner {
  const now = deps.now ?? Date.now;
  const againMs = deps.againMs ?? AGAIN_MS;
  const listeners = new Set<() => void>();
  let status: SyncStatus = { kind: "idle" };
  let running = false;
  let again = false;
  let stopped = false;
  let followUp: ReturnType<typeof setTimeout> | undefined;

  const setStatus = (next: SyncStatus) => {
    status = next;
    for (const listener of [...listeners]) listener();
  };

  /** One pass through the steps; the error text, or "" when every step succeeded. */
  const pass = async (account: SyncAccount): Promise<string> => {
    const client = { cid: account.cid, sec: account.sec };
    const got = await deps.relay("get", client);
    if (!got.ok) return got.err;
    const local = deps.data.local();
    let merged = local;
    let file: S | null = null;
    if (got.found === true) {
      file = deps.data.read(typeof got.text === "string" ? got.text : "");
      if (file === null) return DAMAGED_FILE;
      merged = deps.data.merge(local, file);
    }
    const changed = deps.data.changed(merged, local);
    if (changed && deps.data.apply(merged)) return TOO_BIG;
    if (file === null || !deps.data.sameAsFile(merged, file)) {
      const mod = changed ? now() : Math.max(deps.data.mod(local), file ? deps.data.mod(file) : 0);
      const put = await deps.relay("put", { ...client, text: deps.data.fileText(merged, mod) });
      if (!put.ok) return put.err;
    }
    return "";
  };

  const run = async (): Promise<void> => {
    const account = deps.account();
    if (!deps.ready() || !account.on || !account.cid) return;
    if (deps.archived()) {
      setStatus({ kind: "error", message: ARCHIVE_STOP });
      return;
    }
    if (running) {
      again = true;
      return;
    }
    running = true;
    setStatus({ kind: "busy" });
    try {
      const err = await pass(account);
      if (err === "") setStatus({ kind: "ok", at: clockText(now()) });
      else {
        if (err === "signed_out") deps.switchOff();
        setStatus({ kind: "error", message: syncMessage(err) });
      }
    } catch (error) {
      // A fault in the data side must not leave the run busy for ever; the shell's error
      // capture records it for the health screen.
      setStatus({ kind: "error", message: syncMessage("app") });
      setTimeout(() => {
        throw error;
      });
    } finally {
      running = false;
      if (again && !stopped) {
        again = false;
        followUp = setTimeout(() => {
          followUp = undefined;
          void run();
        }, againMs);
      }
    }
  };

  return {
    run,
    status: () => status,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    running: () => running,
    followUpPending: () => followUp !== undefined,
    stop() {
      stopped = true;
      again = false;
      if (followUp !== undefined) clearTimeout(followUp);
    },
  };
}
