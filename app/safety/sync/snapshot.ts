// The synchronised data as one snapshot: taken from the stores, written back after a merge,
// and carried in the synchronisation file. Writing a merge back takes the winner's stamps and
// stamps nothing itself, so records the merge removed leave no new tombstones behind.
import type { Party } from "../../accounts/records";
import type { Slots } from "../../accounts/parties";
import { untracked } from "../../core/records/postHook";
import { type Step, post } from "../../core/records/recordSet";
import { activityHandle } from "../../core/activity/log";
import { sizeEstimate, storageLimit } from "../../core/store";
import { partiesSet, readStored, setOf, writeRaw } from "../access";
import { DOC_KEYS, SETTINGS_NAME } from "../keys";
import { localSnapshot as storedSets } from "../restore";
import { syncSet } from "../syncMeta";
import { type ReadFailure, type Snapshot, SYNC_SETS, readSnapshot } from "../syncReader";
import { canonicalJson } from "./canonical";
import { appliedMeta, readMeta } from "./stamps";

/** The refusal of a merged result that does not fit this device's storage. */
export const TOO_BIG = "الحجم أكبر من المساحة المتاحة";

/** The synchronised sets as they are now, with this device's stamps and times. */
export function localSnapshot(): Snapshot {
  const meta = readMeta(syncSet.get());
  return { ...storedSets(), tomb: meta.tomb, mod: meta.mod, stamps: meta.stamps, rev: meta.rev };
}

function sameList(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((element, i) => element === b[i]);
}

/**
 * The parties over the three slots: each known party stays in its slot, so unchanged slots are
 * not written again; new parties go to the smallest slot.
 */
function placeParties(current: Slots, parties: readonly Party[]): Slots {
  const slotOf = new Map<string, number>();
  current.forEach((slot, i) => slot.forEach((party) => slotOf.set(party.id, i)));
  const slots: Party[][] = [[], [], []];
  const fresh: Party[] = [];
  for (const party of parties) {
    const i = slotOf.get(party.id);
    if (i === undefined) fresh.push(party);
    else slots[i]!.push(party);
  }
  const sizes = slots.map((slot) => sizeEstimate(slot));
  for (const party of fresh) {
    let best = 0;
    for (const i of [1, 2]) if (sizes[i]! < sizes[best]!) best = i;
    slots[best]!.push(party);
    // The estimate of a long list is a sum per element, so it grows by the party alone.
    sizes[best]! += 160 + 110 * (Array.isArray(party.e) ? party.e.length : 0);
  }
  const kept = slots.map((slot, i) => (sameList(slot, current[i]!) ? current[i]! : slot));
  return [kept[0]!, kept[1]!, kept[2]!];
}

export interface ApplyOptions {
  readonly limit?: number;
  readonly now?: number;
}

/**
 * Writes a merged snapshot: every record set in one posting, with the winner's stamps, the
 * later tombstones and revive times, and `mod` set to now when asked. "" when written, else
 * the refusal (nothing written).
 */
export function applySnapshot(m: Snapshot, stampNow: boolean, options: ApplyOptions = {}): string {
  const slots = placeParties(partiesSet.get(), m.customers as Party[]);
  const limit = options.limit ?? storageLimit();
  const checked = [...slots, m.inv, m.cash, m.deals, m.rates, m.ship];
  if (checked.some((value) => sizeEstimate(value) > limit)) return TOO_BIG;
  const now = options.now ?? Date.now();
  const steps: Step[] = [partiesSet.step(() => slots) as Step];
  const raw: [string, unknown][] = [];
  for (const key of DOC_KEYS) {
    if (!(SYNC_SETS as readonly string[]).includes(key.k)) continue;
    if (key.k === "customers" || key.k === "act") continue;
    const value = m[key.k as keyof Snapshot] as readonly unknown[];
    if (key.k === "urs" && value.length === 0) continue;
    const set = setOf(key.name);
    if (set) steps.push(set.step(() => value));
    else if (readStored(key.name) !== value) raw.push([key.name, value]);
  }
  const settings = setOf(SETTINGS_NAME);
  if (settings && canonicalJson(settings.get()) !== canonicalJson(m.set)) {
    steps.push(settings.step(() => m.set));
  }
  steps.push(syncSet.step((current) => appliedMeta(readMeta(current), m, stampNow, now)));
  const refused = untracked(() => post(...steps));
  if (refused) return refused;
  const activity = activityHandle();
  if (activity.value() !== m.act) activity.set(() => m.act as never);
  for (const [name, value] of raw) writeRaw(name, value);
  return "";
}

/**
 * The synchronisation file. Stamps and revive times travel with the sets; an older
 * application ignores both members and drops them when it writes the file.
 */
export function syncFileText(m: Snapshot, mod: number): string {
  const doc: Record<string, unknown> = { v: 5 };
  for (const name of SYNC_SETS) doc[name] = m[name];
  doc.tomb = m.tomb;
  doc.mod = mod;
  doc.set = m.set;
  doc.stamps = m.stamps ?? {};
  doc.rev = m.rev ?? {};
  return JSON.stringify(doc);
}

export type SyncFileRead = { ok: true; snapshot: Snapshot } | { ok: false; why: ReadFailure };

/** Reads the synchronisation file; "arch" for a file that holds an archive, "x" when unreadable. */
export function readSyncFile(text: string): SyncFileRead {
  return readSnapshot(text);
}
