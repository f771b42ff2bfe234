// The bin's watch over the record sets: after every change, once every watched set has
// loaded, the sets are compared with the previous look. What disappeared is filed in the bin
// only when the posting that removed it was a deletion: the deletion flow posts its audit
// record with the removal, so a new deletion record on top of the audit trail marks it.
// Imports undone, repairs and restored backups leave the bin alone, and a deletion that
// waited long (a slow save dialog) is filed all the same.
import { auditSet, deletionReason } from "../../core/activity/log";
import { auditList } from "../../core/activity/audit";
import { optionsSet } from "../../core/records/optionsSet";
import { readOptions } from "../../core/store/options";
import { toast } from "../../core/ui/toast";
import { type Snapshot, binEntries, capture, withCaptured, withoutExpired } from "./bin";
import { binSet, snapshotNow, watchedReady, watchedSets } from "./binSets";

let previous: Snapshot | null = null;
/** Id of the newest audit record at the previous look. */
let previousAudit = "";
let scheduled = false;
let started = false;

/** Retention days chosen in the options. */
export function binDays(): number {
  return readOptions(optionsSet.get()).binDays;
}

/** Compares the sets with the previous look and files what a fresh deletion removed. */
export function compareNow(now: number = Date.now()): void {
  scheduled = false;
  if (!watchedReady() || !binSet.ready()) return;
  const current = snapshotNow();
  const before = previous;
  const newest = auditList(auditSet.get())[0]?.id ?? "";
  const auditBefore = previousAudit;
  previous = current;
  previousAudit = newest;
  if (!before || newest === auditBefore) return;
  const why = deletionReason(newest);
  if (why === null) return;
  const found = capture(before, current, { at: now, why });
  if (found.length === 0) return;
  toast(
    binSet.apply((bin) => withCaptured(withoutExpired(binEntries(bin), binDays(), now), found)),
  );
}

function schedule(): void {
  if (scheduled) return;
  scheduled = true;
  // A posting sets all its sets in one tick; compare once it has finished.
  queueMicrotask(() => compareNow());
}

/** Drops entries past the retention; nothing is written when none expired. */
export function pruneBin(now: number = Date.now()): void {
  if (!binSet.ready()) return;
  const bin = binEntries(binSet.get());
  const kept = withoutExpired(bin, binDays(), now);
  if (kept !== bin) binSet.apply(() => kept);
}

/** Starts watching; the first look is taken once every set has loaded. */
export function startBinCapture(): void {
  if (started) return;
  started = true;
  for (const set of watchedSets) set.subscribe(schedule);
  auditSet.subscribe(schedule);
  void Promise.all([...watchedSets.map((set) => set.whenReady), binSet.whenReady]).then(() => {
    compareNow();
    pruneBin();
  });
}

/** Forgets the previous look and the watch, as a fresh page would; for tests. */
export function resetBinCapture(): void {
  previous = null;
  previousAudit = "";
  scheduled = false;
  started = false;
}
