// Writing a whole document into the record sets: the one path of a restore's replace, a
// restore's merge and a synchronisation's result. Every key is a step of one posting, so a
// refusal anywhere (a set still loading, a damaged activity log, a full disk) leaves
// everything as it was, and a success means everything landed.
import type { Slots } from "../accounts/parties";
import type { Party } from "../accounts/records";
import { type Change, type RecordSet, type Step, refuse } from "../core/records/recordSet";
import { isLargeKey, sizeEstimate } from "../core/store";
import { ownerOfKey, partiesSet } from "./access";
import { canonicalJson } from "./sync/canonical";

/** Refusal of a merged value whose key changed after the merge read it (another window). */
export const CHANGED_MEANWHILE = "البيانات اتغيرت أثناء الدمج، هنعيد الدمج تاني.";

export interface DocumentWrite {
  /** Every party the document holds. */
  readonly parties: readonly Party[];
  /** Store key → the document's whole value for it. */
  readonly values: ReadonlyMap<string, unknown>;
  /** Store key → a change computed from the key's value when the posting runs. */
  readonly changes?: ReadonlyMap<string, Change<unknown>>;
  /**
   * A merged document was computed from the values stored now: each of its values applies
   * only while its key still holds them. When another window's write gets in first, the
   * change is refused (and dropped from the replay), so that write is never overwritten
   * with values merged without it; the next run merges again.
   */
  readonly merged: boolean;
}

export type DocumentSteps =
  | { readonly ok: true; readonly steps: readonly Step[] }
  | { readonly ok: false; readonly text: string };

function sameList(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((element, i) => element === b[i]);
}

/**
 * The parties over the three slots: each known party stays in its slot, so unchanged slots are
 * not written again; new parties go to the smallest slot.
 */
export function placeParties(current: Slots, parties: readonly Party[]): Slots {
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

function valueStep<T>(set: RecordSet<T>, base: T, value: T, merged: boolean): Step {
  return set.step((current) => (!merged || current === base ? value : refuse(CHANGED_MEANWHILE)));
}

/**
 * The steps that write a document, or the refusal `tooBig` when a large key would pass
 * `limit`. A key whose value is already the document's (the same object, or for a small key
 * the same content) gets no step, so nothing unchanged is written again.
 */
export function documentSteps(write: DocumentWrite, limit: number, tooBig: string): DocumentSteps {
  const stored = partiesSet.get();
  const slots = placeParties(stored, write.parties);
  if (slots.some((slot) => sizeEstimate(slot) > limit)) return { ok: false, text: tooBig };
  const steps: Step[] = [valueStep(partiesSet, stored, slots, write.merged)];
  for (const [name, value] of write.values) {
    const set = ownerOfKey(name);
    const before = set.get();
    if (before === value) continue;
    if (isLargeKey(name)) {
      if (sizeEstimate(value) > limit) return { ok: false, text: tooBig };
    } else if (canonicalJson(before) === canonicalJson(value)) continue;
    steps.push(valueStep(set, before, value, write.merged));
  }
  for (const [name, change] of write.changes ?? []) steps.push(ownerOfKey(name).step(change));
  return { ok: true, steps };
}
