// The crash trial of the store in WebKitGTK: a burst of writes in the app, the host killed
// with its engine processes at a random moment, a restart and the integrity check. First twenty
// bursts of records (customers, ledger entries, counters), then a hundred of cashier sales and
// due closings, each of which must be found whole or absent. Prints figures; asserts nothing.
// KELVORA_CRASH_RECORD_TRIALS and KELVORA_CRASH_TRIALS set other counts.
import { Home } from "../e2e-webkit/driver";
import {
  CrashHome,
  NOTHING,
  OLD_CHANGE_MS,
  type Expected,
  burstAndKill,
  growLedger,
  inspect,
  joined,
  seeded,
  trialSeed,
} from "../e2e-webkit/crashTrial";

/** Trials of sales and due closings, each looked at for being whole or absent. */
const TRIALS = Number(process.env.KELVORA_CRASH_TRIALS ?? 100);
/** Trials of the records burst (customers, ledger entries, counters), run first. */
const RECORDS_TRIALS = Number(process.env.KELVORA_CRASH_RECORD_TRIALS ?? 20);
/** Entries on the seeded customer's ledger before the first trial. */
const LEDGER = Number(process.env.KELVORA_CRASH_LEDGER ?? 5000);
/** The kill comes this long after the burst starts, at most. */
const LONGEST_BURST_MS = 3000;

/** The trial's randomness: KELVORA_CRASH_SEED replays a printed run. */
const SEED = trialSeed();

function withoutLost(expected: Expected, lost: readonly string[]): Expected {
  const gone = new Set(lost);
  return {
    names: expected.names.filter((name) => !gone.has(name)),
    entries: expected.entries.filter((id) => !gone.has(id)),
    // A counter found behind is looked at again from the next trial's changes on.
    stamp: lost.some((item) => item.startsWith("acct.")) ? 0 : expected.stamp,
    postings: 0,
  };
}

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

export async function main(): Promise<void> {
  const home = new Home();
  const trial = new CrashHome(home);
  const restarts: number[] = [];
  const random = seeded(SEED);
  console.log(`crash trial seed ${SEED} (KELVORA_CRASH_SEED=${SEED} replays it)`);
  try {
    await trial.start();
    await growLedger(trial.session!, LEDGER);
    await recordsTrials(trial, random, restarts);
    await acrossMediaTrials(trial, random, restarts);
    console.log(`restart to ready, median: ${median(restarts)} ms`);
  } finally {
    await trial.stop();
    home.remove();
  }
}

/** Bursts of customers, ledger entries and counters: what was older than a second must survive. */
async function recordsTrials(
  trial: CrashHome,
  random: () => number,
  restarts: number[],
): Promise<void> {
  let damaged = 0;
  let lossy = 0;
  let smallLossy = 0;
  let checked = 0;
  let expected = NOTHING;
  for (let run = 1; run <= RECORDS_TRIALS; run++) {
    const killAfterMs = random() * LONGEST_BURST_MS;
    const old = await burstAndKill(trial.session!, { run, killAfterMs, oldChanges: true });
    expected = joined(expected, old);
    checked += old.names.length + old.entries.length;
    await trial.afterKill();
    restarts.push(await trial.start());
    const findings = await inspect(trial.session!, expected);
    if (findings.integrity.length) damaged += 1;
    if (findings.lost.length) lossy += 1;
    if (findings.smallLost.length) smallLossy += 1;
    const shown = [...findings.integrity, ...findings.lost, ...findings.smallLost];
    if (shown.length) {
      console.log(
        `trial ${run}, killed ${killAfterMs.toFixed(0)} ms into the burst: ${shown.length} found wrong: ${shown.slice(0, 4).join("; ")}`,
      );
    }
    // A loss is counted once: later trials look only for what this one still found.
    expected = withoutLost(expected, [...findings.lost, ...findings.smallLost]);
  }
  console.log(
    `trials ${RECORDS_TRIALS} (ledger of ${LEDGER}+ entries, kill within ${LONGEST_BURST_MS} ms of the burst's start)`,
  );
  console.log(`customers and entries older than ${OLD_CHANGE_MS} ms at a kill: ${checked}`);
  console.log(`trials with an integrity error: ${damaged} (goal 0)`);
  console.log(`trials that lost a change older than ${OLD_CHANGE_MS} ms: ${lossy} (goal 0)`);
  console.log(`trials whose small (localStorage) counter was behind: ${smallLossy}`);
}

/** Bursts of sales and due closings: each must be found whole or absent after the kill. */
async function acrossMediaTrials(
  trial: CrashHome,
  random: () => number,
  restarts: number[],
): Promise<void> {
  let damaged = 0;
  let halfApplied = 0;
  let postings = 0;
  let found = { sales: 0, closings: 0 };
  // Run numbers go on from the records trials, so each run has its own customer and item.
  for (let run = RECORDS_TRIALS + 1; run <= RECORDS_TRIALS + TRIALS; run++) {
    const killAfterMs = random() * LONGEST_BURST_MS;
    const made = await burstAndKill(trial.session!, {
      run,
      killAfterMs,
      oldChanges: false,
      acrossMedia: true,
    });
    postings += made.postings;
    await trial.afterKill();
    restarts.push(await trial.start());
    const findings = await inspect(trial.session!, made, run);
    if (findings.integrity.length) damaged += 1;
    halfApplied += findings.acrossMedia.half;
    found = {
      sales: found.sales + findings.acrossMedia.sales,
      closings: found.closings + findings.acrossMedia.closings,
    };
    const shown = [...findings.integrity, ...findings.halfApplied];
    if (shown.length) {
      console.log(
        `trial ${run} across media, killed ${killAfterMs.toFixed(0)} ms into the burst: ${shown.slice(0, 4).join("; ")}`,
      );
    }
  }
  console.log(
    `trials across media ${TRIALS} (a cashier sale and a due closed with its ledger entry per tick, kill within ${LONGEST_BURST_MS} ms of the burst's start)`,
  );
  console.log(
    `postings made before a kill: ${postings}; found after the restart: ${found.sales} sales, ${found.closings} due closings`,
  );
  console.log(`trials across media with an integrity error: ${damaged} (goal 0)`);
  console.log(`half-applied: ${halfApplied} of ${postings} (goal 0)`);
}
