// The change tracker: every posting that changes a synchronised set also stamps, in the same
// posting, the records it changed and tombstones the ones it removed. Reloads, another
// window's writes and applied merges are not postings of this page's own changes and stamp
// nothing.
import { allParties, type Slots } from "../../accounts/parties";
import { type SetChange as Change, setPostHook } from "../../core/records/postHook";
import { DOC_KEYS, SETTINGS_NAME, SLOT_NAMES } from "../keys";
import { syncSet } from "../syncMeta";
import { SYNC_SETS, type SyncSetName } from "../syncReader";
import { type MemberChange, trackStored } from "./stamps";

const memberOfKey = new Map<string, SyncSetName | "set">();
for (const key of DOC_KEYS) {
  if (key.name && (SYNC_SETS as readonly string[]).includes(key.k)) {
    memberOfKey.set(key.name, key.k as SyncSetName);
  }
}
memberOfKey.set(SETTINGS_NAME, "set");

const listeners = new Set<() => void>();

/** Calls the listener after each posting that stamped a local change. */
export function onLocalChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The synchronised sets among the sets a posting changes. */
export function memberChanges(changes: readonly Change[]): MemberChange[] {
  const out: MemberChange[] = [];
  for (const change of changes) {
    if (change.set === syncSet) continue;
    const name = change.set.keys[0] ?? "";
    if ((SLOT_NAMES as readonly string[]).includes(name)) {
      out.push({
        member: "customers",
        before: allParties(change.before as Slots),
        after: allParties(change.after as Slots),
      });
      continue;
    }
    const member = memberOfKey.get(name);
    if (member) out.push({ member, before: change.before, after: change.after });
  }
  return out;
}

setPostHook((changes) => {
  const tracked = memberChanges(changes);
  if (tracked.length === 0) return null;
  return syncSet.step((current) => {
    const next = trackStored(current, tracked, Date.now());
    if (!next) return current;
    queueMicrotask(() => listeners.forEach((listener) => listener()));
    return next;
  });
});
