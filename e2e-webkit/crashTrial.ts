// One crash trial of the store in WebKitGTK: a burst of writes in the app, the host and its
// engine processes killed at a random moment, a restart, and the integrity check. The WebKit
// suite runs a few trials, the bench a hundred; both go through this module.
import type { WebDriver } from "selenium-webdriver";
import { type Home, WebKitDriver, customerNames, hostsGone, killHosts } from "./driver";

/** The seeded customer: its ledger is the large one the bursts add entries to. */
export const LEDGER_PARTY = "c-seed-1";
/** Keys the burst changes besides the parties: a large one and a small one, no screen holds. */
export const COUNTER_KEYS = { large: "acct.asg.v1", small: "acct.lost.v1" } as const;
/** A change this old when the host dies must have been committed. */
export const OLD_CHANGE_MS = 1000;

/**
 * What must be found after a restart: customers, ledger entries and the counters' least values;
 * and how many postings across media (sales, due closings) the page made before the kill.
 */
export interface Expected {
  readonly names: readonly string[];
  readonly entries: readonly string[];
  readonly stamp: number;
  readonly postings: number;
}

export const NOTHING: Expected = { names: [], entries: [], stamp: 0, postings: 0 };

export function joined(a: Expected, b: Expected): Expected {
  return {
    names: [...a.names, ...b.names],
    entries: [...a.entries, ...b.entries],
    stamp: Math.max(a.stamp, b.stamp),
    postings: a.postings + b.postings,
  };
}

/** The trial's randomness: KELVORA_CRASH_SEED replays a printed run. */
export function trialSeed(): number {
  const given = Number(process.env.KELVORA_CRASH_SEED);
  return Number.isInteger(given) ? given : Date.now() % 2 ** 31;
}

/** A small seeded generator (mulberry32): the same seed gives the same kill moments. */
export function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface Findings {
  /** The integrity check's complaints ("" items never appear): damaged chunks or its error. */
  readonly integrity: readonly string[];
  /** Expected changes not found in IndexedDB: customer names, entry ids, the large counter. */
  readonly lost: readonly string[];
  /**
   * The small (localStorage) counter behind its value. The engine writes localStorage to disk
   * on its own schedule, so a kill of its processes can take the last small writes with it;
   * that is a figure to watch, not a guarantee the store can give.
   */
  readonly smallLost: readonly string[];
  /** Postings across media found in part: a sale or a due closing neither whole nor absent. */
  readonly halfApplied: readonly string[];
  /** Sales and due closings found after the restart, whole or not; how many were half. */
  readonly acrossMedia: {
    readonly sales: number;
    readonly closings: number;
    readonly half: number;
  };
}

// Each tick adds a customer, posts an entry on the large ledger and moves both counters to a
// new stamp; every change is logged with the page's clock. Across media, each tick instead
// makes two postings that change a large key and a small key together, on the run's own
// records: a cashier sale and a due closed with its ledger entry; the page counts those
// accepted. The burst runs until the page dies or another part takes over
// (`window.__kvTrial.part`; 0 stops it).
const BURST = `const [run, part, keys, party, acrossMedia, done] = arguments;
  const trial = (window.__kvTrial ??= { log: [], postings: 0 });
  trial.part = part;
  trial.large ??= window.__kvStore.openKey(keys.large, null);
  trial.small ??= window.__kvStore.openKey(keys.small, null);
  (async () => {
    await trial.large.ready;
    for (let i = 0; trial.part === part; i++) {
      const tag = run + "-" + part + "-" + i;
      if (acrossMedia) {
        if (window.__kvPost.sellOne(run, 10) === "") trial.postings++;
        if (window.__kvPost.closeOneDue(run, part * 100000 + i + 1) === "") trial.postings++;
        await new Promise((next) => setTimeout(next, 10));
        continue;
      }
      const change = { t: 0, name: "", entry: "", stamp: run * 1000000 + part * 100000 + i };
      if (window.__kvPost.addCustomer("تجربة " + tag) === "") change.name = "تجربة " + tag;
      const entry = { id: "e-trial-" + tag, d: "5/3/2026", t: "قيد " + tag, db: 1, cr: 0, qi: 0, qo: 0, p: 0 };
      if (window.__kvPost.postEntry(party, entry) === "") change.entry = entry.id;
      trial.large.set({ stamp: change.stamp });
      trial.small.set({ stamp: change.stamp });
      change.t = Date.now();
      trial.log.push(change);
      await new Promise((next) => setTimeout(next, 10));
    }
  })();
  done();`;

/** The changes logged so far, or only those older than `olderThanMs` by the page's clock. */
const LOGGED = `const [olderThanMs, flush, done] = arguments;
  const trial = window.__kvTrial;
  const limit = Date.now() - olderThanMs;
  const made = trial.log.filter((change) => change.t <= limit);
  trial.log = trial.log.filter((change) => change.t > limit);
  const expected = {
    names: made.map((change) => change.name).filter(Boolean),
    entries: made.map((change) => change.entry).filter(Boolean),
    stamp: Math.max(0, ...made.map((change) => change.stamp)),
    postings: 0,
  };
  if (!flush) return done(expected);
  window.__kvFlush().then(() => done(expected), (error) => done({ error: String(error) }));`;

async function logged(session: WebDriver, olderThanMs: number, flush: boolean) {
  const expected = await session.executeAsyncScript<Expected | { error: string }>(
    LOGGED,
    olderThanMs,
    flush,
  );
  if ("error" in expected) throw new Error(`the store did not commit: ${expected.error}`);
  return expected;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Gives the seeded customer a ledger of `count` more entries and commits it. */
export async function growLedger(session: WebDriver, count: number): Promise<void> {
  const refusal = await session.executeAsyncScript<string>(
    `const [party, count, done] = arguments;
     const entries = Array.from({ length: count }, (_, i) => ({ id: "e-large-" + i,
       d: "1/2/2026", t: "فاتورة مبيعات رقم " + i, db: 100 + i, cr: i % 3 ? 0 : 50,
       qi: 0, qo: 0, p: 0 }));
     const refusal = window.__kvPost.postEntries(party, entries);
     if (refusal) return done(refusal);
     window.__kvFlush().then(() => done(""), (error) => done(String(error)));`,
    LEDGER_PARTY,
    count,
  );
  if (refusal !== "") throw new Error(`the ledger could not grow: ${refusal}`);
}

/** Opens the run's own customer, item and box for the postings across media, and commits. */
async function prepareRun(session: WebDriver, run: number): Promise<void> {
  const refusal = await session.executeAsyncScript<string>(
    `const [run, done] = arguments;
     window.__kvPost.prepareRun(run).then((refusal) => {
       if (refusal) return done(refusal);
       window.__kvFlush().then(() => done(""), (error) => done(String(error)));
     }, (error) => done(String(error)));`,
    run,
  );
  if (refusal !== "") throw new Error(`the run's records could not be opened: ${refusal}`);
}

/**
 * Runs the integrity check and looks for every expected change; after a burst across media,
 * also for every posting of that run found in part.
 */
export async function inspect(
  session: WebDriver,
  expected: Expected,
  acrossMediaRun?: number,
): Promise<Findings> {
  const report = await session.executeAsyncScript<{ ok: boolean; err?: string; bad: string[] }>(
    "const done = arguments[0]; window.__kvStore.verifyAll().then(done);",
  );
  const integrity = report.ok ? [] : report.err ? [report.err, ...report.bad] : report.bad;
  const names = new Set(await customerNames(session));
  const found = await session.executeAsyncScript<{ entries: string[]; stamps: number[] }>(
    `const [party, keys, done] = arguments;
     const ledger = window.__kvPost.parties().flat().find((p) => p.id === party);
     const stampOf = (value) => (value && typeof value.stamp === "number" ? value.stamp : 0);
     window.__kvStore.loadLargeKey(keys.large).then((large) => done({
       entries: (ledger ? ledger.e : []).map((entry) => entry.id),
       stamps: [stampOf(large.found ? large.value : null),
                stampOf(JSON.parse(window.__kvStore.rawGet(keys.small) ?? "null"))],
     }));`,
    LEDGER_PARTY,
    COUNTER_KEYS,
  );
  const entries = new Set(found.entries);
  const [largeStamp = 0, smallStamp = 0] = found.stamps;
  const lost = [
    ...expected.names.filter((name) => !names.has(name)),
    ...expected.entries.filter((id) => !entries.has(id)),
    ...(largeStamp < expected.stamp
      ? [`${COUNTER_KEYS.large} ${largeStamp} < ${expected.stamp}`]
      : []),
  ];
  const smallLost =
    smallStamp < expected.stamp ? [`${COUNTER_KEYS.small} ${smallStamp} < ${expected.stamp}`] : [];
  const run = acrossMediaRun ?? 0;
  const media = !run
    ? { sales: 0, closings: 0, halfApplied: [], halfCount: 0 }
    : await session.executeAsyncScript<{
        sales: number;
        closings: number;
        halfApplied: string[];
        halfCount: number;
      }>(
        `const [run, done] = arguments;
     window.__kvPost.acrossMediaFindings(run).then(done, (error) =>
       done({ sales: 0, closings: 0, halfApplied: [String(error)], halfCount: 1 }));`,
        run,
      );
  return {
    integrity,
    lost,
    smallLost,
    halfApplied: media.halfApplied.map((what) => `run ${run}: ${what}`),
    acrossMedia: { sales: media.sales, closings: media.closings, half: media.halfCount },
  };
}

export interface TrialPlan {
  readonly run: number;
  /** With a commit: the burst runs this long, then the store commits what was made so far. */
  readonly commitAfterMs?: number;
  /** Then the burst runs on for this long before the host is killed. */
  readonly killAfterMs: number;
  /** Whether the changes older than a second at the kill count as ones that must survive. */
  readonly oldChanges: boolean;
  /** A burst of sales and due closings on the run's own records instead of the records burst. */
  readonly acrossMedia?: boolean;
}

/**
 * Runs a burst in the started host and kills the host in its midst. Gives what must survive:
 * every change committed by the planned commit and, if the plan says so, every change older
 * than a second (a matter of the store's timing, so only the bench counts them); and the count
 * of postings across media made before the kill, each of which must be found whole or absent.
 */
export async function burstAndKill(session: WebDriver, plan: TrialPlan): Promise<Expected> {
  let expected = NOTHING;
  let part = 1;
  const media = plan.acrossMedia ?? false;
  if (media) await prepareRun(session, plan.run);
  if (plan.commitAfterMs !== undefined) {
    await session.executeAsyncScript(BURST, plan.run, part++, COUNTER_KEYS, LEDGER_PARTY, media);
    await sleep(plan.commitAfterMs);
    await session.executeScript("window.__kvTrial.part = 0;");
    expected = await logged(session, 0, true);
  }
  await session.executeAsyncScript(BURST, plan.run, part, COUNTER_KEYS, LEDGER_PARTY, media);
  await sleep(plan.killAfterMs);
  const old = plan.oldChanges ? await logged(session, OLD_CHANGE_MS, false) : NOTHING;
  const postings = await session.executeScript<number>("return window.__kvTrial.postings;");
  killHosts();
  return { ...joined(expected, old), postings };
}

/** A home whose host is started and killed again and again, each start a new driver. */
export class CrashHome {
  private webkit: WebKitDriver | undefined;
  session: WebDriver | undefined;

  constructor(readonly home: Home) {}

  /** Starts the host and waits for the app; gives the time that took. */
  async start(): Promise<number> {
    const started = Date.now();
    this.webkit = await WebKitDriver.start(this.home);
    this.session = await this.webkit.openHost();
    return Date.now() - started;
  }

  /** After a kill: the dead session is dropped and its driver ended. */
  async afterKill(): Promise<void> {
    this.session = undefined;
    await hostsGone();
    await this.webkit?.stop();
    this.webkit = undefined;
  }

  async stop(): Promise<void> {
    if (this.session) await this.session.quit().catch(() => undefined);
    this.session = undefined;
    killHosts();
    await hostsGone().catch(() => undefined);
    await this.webkit?.stop();
    this.webkit = undefined;
  }
}
