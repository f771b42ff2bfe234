// The daily backup file: after the data has been quiet for 2.5 seconds, the full document goes
// to the desktop host, which writes today's file. Record texts are cached, so rebuilding the
// document after one change costs the changed records and the joins, not the whole data.
import { activityHandle } from "../core/activity/log";
import { autoBackup } from "../core/bridge";
import { partiesSet, readStored, setOf, storesReady } from "./access";
import { currentDocument, currentFullDocument } from "./backup";
import { warmTexts } from "./document";
import { documentStoreKeys } from "./keys";
import { T } from "./texts";
import { toast } from "../core/ui/toast";

export const QUIET_MS = 2500;
/** Small keys are written without a notice; a slow look catches their changes too. */
export const SLOW_LOOK_MS = 60_000;

export interface DailyOptions {
  readonly quietMs?: number;
  readonly slowLookMs?: number;
  readonly send?: (text: string) => Promise<unknown>;
  /** Tells the user the day's file could not be made; once until a file is made again. */
  readonly report?: (text: string) => void;
  /** Told when an attempt has ended, whatever came of it. */
  readonly attempted?: () => void;
}

function hasDesktopSave(): boolean {
  return typeof (globalThis as { kelvorSave?: unknown }).kelvorSave === "function";
}

/** Starts the daily file; returns the stop. Does nothing without the desktop host. */
export function startDailyFile(options: DailyOptions = {}): () => void {
  const quietMs = options.quietMs ?? QUIET_MS;
  const send = options.send ?? ((text: string) => autoBackup(text));
  const report = options.report ?? ((text: string) => toast(text));
  let reported = false;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let lastSent: string | undefined;
  let running = false;
  let again = false;
  const stops: (() => void)[] = [];

  const run = async () => {
    if (stopped) return;
    if (running) {
      again = true;
      return;
    }
    running = true;
    try {
      const text = currentDocument();
      if (text !== lastSent) {
        const full = await currentFullDocument(text);
        if (full.ok) {
          await send(full.text);
          lastSent = text;
          reported = false;
        } else if (!reported) {
          // Only the archive texts can stop the file; saying nothing would leave the user
          // believing in backups that are not being made.
          reported = true;
          report(T.archiveBroken);
        }
      }
    } catch {
      // The daily file is a silent safety net; the next change tries again.
    } finally {
      running = false;
      options.attempted?.();
      if (again) {
        again = false;
        schedule();
      }
    }
  };
  const schedule = () => {
    if (stopped) return;
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => void run(), quietMs);
  };

  void storesReady().then(async () => {
    if (stopped) return;
    await warmTexts(documentStoreKeys().map((name) => readStored(name)));
    if (stopped) return;
    stops.push(partiesSet.subscribe(schedule));
    stops.push(activityHandle().subscribe(schedule));
    for (const name of documentStoreKeys()) {
      const set = setOf(name);
      if (set) stops.push(set.subscribe(schedule));
    }
    const look = setInterval(schedule, options.slowLookMs ?? SLOW_LOOK_MS);
    stops.push(() => clearInterval(look));
    schedule();
  });
  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
    for (const stop of stops) stop();
  };
}

let started = false;

/** Starts the daily file once per page, on the desktop host only. */
export function ensureDailyFile(): void {
  if (started || !hasDesktopSave()) return;
  started = true;
  startDailyFile();
}
