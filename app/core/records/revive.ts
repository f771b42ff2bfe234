// Records that come back (an undo, the recycle bin, a restore) must not be deleted again by
// the next synchronisation. The owner of the sync metadata sets the rule that marks them
// revived; every path that brings records back adds its step to the same posting.
import type { Step } from "./recordSet";

/** The step that marks these record ids revived at the given time, or null for none. */
export type ReviveRule = (ids: readonly string[], at: number) => Step | null;

let rule: ReviveRule | null = null;

export function setReviveRule(next: ReviveRule | null): void {
  rule = next;
}

/** The revive step to post with records that come back; empty while no rule is set. */
export function reviveSteps(ids: readonly string[], at: number): Step[] {
  if (ids.length === 0 || !rule) return [];
  const step = rule(ids, at);
  return step ? [step] : [];
}
