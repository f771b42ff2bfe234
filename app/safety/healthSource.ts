// What the data checks read from the backups: the time of the latest one of any kind, the
// saved file, a restore point or the daily automatic point.
import { registerHealthSource } from "../core/health/sources";
import { historySet, metaSet, pointsOf, readMeta } from "./points";

/** Epoch ms of the newest backup the metadata or the history knows; 0 when none. */
export function latestBackup(): number {
  const meta = readMeta(metaSet.get());
  let latest = Math.max(meta.file, meta.snap, meta.auto);
  for (const point of pointsOf(historySet.get())) {
    const ts = Number(point?.ts);
    if (Number.isFinite(ts) && ts > latest) latest = ts;
  }
  return latest;
}

registerHealthSource("backups", () => ({ lastBackup: latestBackup() }));
