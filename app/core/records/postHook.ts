// One module may add a step to every posting, computed from the values the posting changes:
// the synchronisation owner stamps changed records and tombstones removed ones this way, so
// the stamps are written together with the change that caused them, or not at all. Core only
// offers the hook; it knows nothing of what the step does.
import type { RecordSet, Step } from "./recordSet";

/** One set a posting changes: its value before and the value the posting computed. */
export interface SetChange {
  readonly set: RecordSet<unknown>;
  readonly before: unknown;
  readonly after: unknown;
}

/** The step to add to a posting that changes these sets, or null for none. */
export type PostHook = (changes: readonly SetChange[]) => Step | null;

let hook: PostHook | null = null;
let quiet = 0;

export function setPostHook(next: PostHook | null): void {
  hook = next;
}

/**
 * Runs postings that carry no change of the user's own: an applied merge brings records with
 * their own stamps, which a hook must not overwrite with "now".
 */
export function untracked<T>(run: () => T): T {
  quiet += 1;
  try {
    return run();
  } finally {
    quiet -= 1;
  }
}

/** The hook's step for a posting, or null (no hook, nothing changed, or an untracked posting). */
export function postHookStep(changes: readonly SetChange[]): Step | null {
  if (!hook || quiet > 0 || changes.length === 0) return null;
  return hook(changes);
}
