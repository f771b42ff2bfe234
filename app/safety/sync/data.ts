// The data side of a run: this device's snapshot, the file's reader, the merge by record and
// the writing of the result, with the keys that tell whether anything differs.
import type { Snapshot } from "../syncReader";
import { fullKey } from "./canonical";
import { mergeSnapshots } from "./merge";
import type { SyncData } from "./run";
import { applySnapshot, localSnapshot, readSyncFile, syncFileText } from "./snapshot";

export const syncData: SyncData<Snapshot> = {
  local: localSnapshot,
  read(text) {
    const read = readSyncFile(text);
    return read.ok ? read.snapshot : null;
  },
  merge: mergeSnapshots,
  // The full key carries the tombstones and every record's stamp and revive time, so newer
  // stamps count as a change even where the contents are equal.
  changed: (merged, local) => fullKey(merged) !== fullKey(local),
  sameAsFile: (merged, file) => fullKey(merged) === fullKey(file),
  apply: (merged) => applySnapshot(merged, true),
  fileText: syncFileText,
  mod: (snapshot) => snapshot.mod,
};
