// Synchronisation in the running page: the status poll at start and on showing again, and the
// one window that runs the schedule. Both windows of the application share one engine
// and one storage, so two schedules would merge the same records twice at once; a Web Lock
// makes one window the runner, and a broadcast channel carries its status and the other
// window's "sync now" across.
import { useSyncExternalStore } from "react";
import { hasDriveRelay } from "../../core/bridge";
import { readOptions } from "../../core/store/options";
import { readStored, storesLoaded, storesReady } from "../access";
import { hasArchive } from "../backup";
import { accountSet, currentAccount, updateAccount } from "./account";
import { syncData } from "./data";
import { syncRelay } from "./relay";
import { type Runner, type SyncStatus, createRunner } from "./run";
import { pollStatus } from "./signin";
import { startSchedule } from "./schedule";
import { onLocalChange } from "./tracker";

const LOCK_NAME = "kv-sync-runs";
const CHANNEL_NAME = "kv-sync";

type Message =
  | { readonly kind: "status"; readonly status: SyncStatus }
  | { readonly kind: "run" }
  | { readonly kind: "changed" }
  | { readonly kind: "hello" };

let runner: Runner | undefined;
/** The schedule's listeners for edits, here or in the other window. */
const edits = new Set<() => void>();
let channel: BroadcastChannel | undefined;
let shown: SyncStatus = { kind: "idle" };
const listeners = new Set<() => void>();

function show(status: SyncStatus): void {
  shown = status;
  for (const listener of [...listeners]) listener();
}

function subscribeStatus(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The last known run status, from whichever window runs the schedule. */
export function useSyncStatus(): SyncStatus {
  return useSyncExternalStore(
    subscribeStatus,
    () => shown,
    () => shown,
  );
}

function makeRunner(): Runner {
  return createRunner({
    relay: syncRelay,
    data: syncData,
    account: currentAccount,
    switchOff: () => void updateAccount({ on: false }),
    ready: storesLoaded,
    archived: hasArchive,
  });
}

/** True in the window that runs the schedule. */
export function runsSchedule(): boolean {
  return runner !== undefined;
}

/** The status shown now. */
export function shownStatus(): SyncStatus {
  return shown;
}

const pause = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/**
 * In the window that runs the schedule: waits for a run under way (and its follow-up), runs
 * once more and settles the same way; the status that run ended with. Elsewhere the shown one.
 */
export async function runHere(): Promise<SyncStatus> {
  const own = runner;
  if (!own) return shown;
  const settle = async () => {
    while (own.running() || own.followUpPending()) await pause(50);
  };
  await settle();
  await own.run();
  await settle();
  return own.status();
}

/** "زامن الآن": runs here when this window runs the schedule, else asks that window. */
export function syncNow(): void {
  if (runner) void runner.run();
  else channel?.postMessage({ kind: "run" } satisfies Message);
}

function periodMs(): number {
  return readOptions(readStored("acct.opt.v1")).syncSec * 1000;
}

function onWake(listener: () => void): () => void {
  const visibility = () => listener();
  window.addEventListener("focus", listener);
  window.addEventListener("online", listener);
  document.addEventListener("visibilitychange", visibility);
  return () => {
    window.removeEventListener("focus", listener);
    window.removeEventListener("online", listener);
    document.removeEventListener("visibilitychange", visibility);
  };
}

/** Runs the schedule in this window from now on. */
function lead(): void {
  const own = makeRunner();
  runner = own;
  own.subscribe(() => {
    show(own.status());
    channel?.postMessage({ kind: "status", status: own.status() } satisfies Message);
  });
  // Edits of this window, and those the other window reports, come through noteEdit.
  const onEdit = (listener: () => void) => {
    edits.add(listener);
    return () => edits.delete(listener);
  };
  startSchedule({
    runner: own,
    periodMs: periodMs(),
    hidden: () => document.hidden,
    onLocalChange: onEdit,
    onWake,
  });
  // Switching on (a sign-in here or in the other window) starts a run at once.
  let wasOn = currentAccount().on;
  accountSet.subscribe(() => {
    const on = currentAccount().on;
    if (on && !wasOn) void own.run();
    wasOn = on;
  });
}

function openChannel(): void {
  if (typeof BroadcastChannel === "undefined") return;
  channel = new BroadcastChannel(CHANNEL_NAME);
  channel.onmessage = (event: MessageEvent<Message>) => {
    const message = event.data;
    if (message.kind === "status" && !runner) show(message.status);
    else if (message.kind === "run" && runner) void runner.run();
    else if (message.kind === "changed") noteEdit();
    else if (message.kind === "hello" && runner) {
      channel?.postMessage({ kind: "status", status: runner.status() } satisfies Message);
    }
  };
  channel.postMessage({ kind: "hello" } satisfies Message);
}

function noteEdit(): void {
  for (const listener of [...edits]) listener();
}

/** Takes the runner's lock for the page's whole life; the other window waits in line. */
function whenFirstWindow(start: () => void): void {
  const locks = (navigator as { locks?: LockManager }).locks;
  if (!locks || typeof locks.request !== "function") {
    start();
    return;
  }
  void locks.request(LOCK_NAME, () => {
    start();
    return new Promise<void>(() => undefined);
  });
}

let started = false;

/** Starts synchronisation once per page; nothing happens without a relay. */
export function ensureSync(): void {
  if (started || !hasDriveRelay()) return;
  started = true;
  void storesReady().then(() => {
    openChannel();
    // Only this page's own postings count as edits: reloads and applied merges stamp nothing.
    onLocalChange(() => {
      if (runner) noteEdit();
      else channel?.postMessage({ kind: "changed" } satisfies Message);
    });
    void pollStatus();
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden) void pollStatus();
    });
    whenFirstWindow(lead);
  });
}
