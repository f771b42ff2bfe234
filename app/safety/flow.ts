// The restore steps in the order the user meets them: every refusal comes before the restore
// point taken for undoing, and that point before the first change of data.
import { storesReady } from "./access";
import { LABELS, addPoint, metaSet, readMeta } from "./points";
import {
  type RestoreOptions,
  applyReplace,
  mergeDocument,
  mergeMessage,
  planMerge,
  planReplace,
} from "./restore";
import { T } from "./texts";
import { type SaveTarget, defaultSaveTarget, writeBackupFile } from "./backup";

export type ReplaceOutcome =
  | { readonly kind: "done"; readonly text: string }
  | { readonly kind: "refused"; readonly text: string }
  /** The point for undoing could not be saved; nothing changed. The user may go on without. */
  | { readonly kind: "noPoint"; readonly text: string };

export async function replaceAll(
  inner: string,
  options: RestoreOptions & { readonly withoutPoint?: boolean } = {},
): Promise<ReplaceOutcome> {
  await storesReady();
  const plan = planReplace(inner, options);
  if (!plan.ok) return { kind: "refused", text: plan.text };
  if (!options.withoutPoint) {
    const point = await addPoint("pre", LABELS.pre);
    if (!point.ok) return { kind: "noPoint", text: T.prePointFailed };
  }
  const err = await applyReplace(plan.plan, options);
  if (err) return { kind: "refused", text: err };
  return { kind: "done", text: options.withoutPoint ? T.replacedNoPoint : T.replaced };
}

export async function mergeAll(inner: string, options: RestoreOptions = {}) {
  await storesReady();
  // Every refusal first, then the point for undoing, then the merge itself on the data as it
  // is after the point was saved.
  const plan = planMerge(inner, options);
  if (!plan.ok) return { kind: "refused" as const, text: plan.text };
  const point = await addPoint("pre", LABELS.pre);
  if (!point.ok) return { kind: "refused" as const, text: T.prePointFailed };
  const result = mergeDocument(inner, options);
  return result.ok
    ? { kind: "done" as const, text: mergeMessage(result.removed) }
    : { kind: "refused" as const, text: result.text };
}

export interface SaveNowOutcome {
  /** The screen's line. */
  readonly text: string;
  /** True when a file was written and a restore point added. */
  readonly saved: boolean;
  /** True only when the host confirmed that it wrote the file. */
  readonly confirmed: boolean;
}

/** Save now: the file, then a restore point and the metadata. */
export async function saveNow(
  password: string | undefined,
  target: SaveTarget = defaultSaveTarget,
  now = Date.now(),
): Promise<SaveNowOutcome> {
  const outcome = await writeBackupFile(password, target);
  if (outcome.err) return { text: outcome.err, saved: false, confirmed: false };
  const label = outcome.encrypted ? LABELS.encryptedFile : LABELS.file;
  await addPoint("manual", label, now);
  metaSet.apply((current) => ({ ...readMeta(current), file: now, snap: now }));
  return { text: T.savedScreen(outcome.encrypted), saved: true, confirmed: outcome.confirmed };
}
