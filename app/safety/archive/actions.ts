// The archive run, its undo and the read-only view against the stored data. A run saves a
// backup file first; every change is one posting, so a refusal leaves parties, index and blobs
// as they were.
import { registerStoreCheck } from "../../core/health/sources";
import { post, refuse } from "../../core/records/recordSet";
import { untracked } from "../../core/records/postHook";
import { blobDel, blobGet, blobPut } from "../../core/store";
import { recordId } from "../../core/values";
import { partiesSet, readStored, setOf, storesReady } from "../access";
import { saveNow } from "../flow";
import { ARCH_BLOB_PREFIX, ARCH_NAME } from "../keys";
import { syncIsOn } from "../syncMeta";
import { T } from "../texts";
import {
  AT,
  type ArchiveBlock,
  type ArchiveText,
  archiveRun,
  archiveUndo,
  periodText,
  readArchiveText,
  readIndex,
} from "./ledger";

export const RUN = {
  noBlobs: "الأرشفة متاحة في تطبيق الموبايل والويندوز بس، مش في النسخة اللي على المتصفح.",
  syncOn:
    "المزامنة شغالة: الأرشفة مش متاحة معاها لأن الأرشيف بيتحفظ على الجهاز ده بس. اقفل المزامنة الأول.",
  saveCancelled: "اتلغى حفظ ملف النسخة الاحتياطية، فالأرشفة اتلغت وما اتغيّرتش أي بيانات.",
  mobileCancelled: "اتلغت الأرشفة وما اتغيّرتش أي بيانات.",
  blobFailed: "تعذر حفظ الأرشيف بشكل سليم، فما اتغيّرتش أي بيانات.",
  failed: "تعذر إتمام الأرشفة، فما اتغيّرتش أي بيانات.",
  done: (n: number, from: number, to: number) =>
    "تمت أرشفة " +
    n +
    " حركة " +
    (from === to ? "سنة " + from : "من " + from + " إلى " + to) +
    ". الأرصدة زي ما هي، وتقدر تتراجع من تحت.",
  undone: (n: number, from: number, to: number) =>
    "اتعمل تراجع: رجعت " + n + " حركة من " + from + " إلى " + to + ".",
  viewMissing: "ملف الأرشيف ده مش موجود.",
  viewDamaged: "ملف الأرشيف تالف.",
  broken: T.archiveBroken,
} as const;

function archSet() {
  const set = setOf(ARCH_NAME);
  if (!set) throw new Error("archive index");
  return set;
}

export function archiveBlocks(): ArchiveBlock[] {
  return readIndex(readStored(ARCH_NAME));
}

/** Why archiving cannot start here; "" when it can. */
export function archiveBlocked(): string {
  if (typeof indexedDB === "undefined") return RUN.noBlobs;
  if (syncIsOn()) return RUN.syncOn;
  return "";
}

export interface RunOptions {
  /** Saves the backup file (save now of the backup screen). */
  readonly save?: () => Promise<{ saved: boolean; confirmed: boolean }>;
  /** Asked when the host cannot confirm the file was written; true goes on. */
  readonly confirmSaved?: () => Promise<boolean>;
  readonly now?: number;
}

/** Archives the year; returns the message for the user. */
export async function runArchive(year: number, options: RunOptions = {}): Promise<string> {
  const blocked = archiveBlocked();
  if (blocked) return blocked;
  const saved = await (options.save ?? (() => saveNow(undefined)))();
  if (!saved.saved) return RUN.saveCancelled;
  if (!saved.confirmed && !(await (options.confirmSaved ?? (async () => false))())) {
    return RUN.mobileCancelled;
  }
  let blobName = "";
  try {
    await storesReady();
    const at = options.now ?? Date.now();
    const id = recordId("ar", at);
    const planned = archiveRun(partiesSet.get(), year, id, at);
    if (!planned.ok) return planned.text;
    const text = JSON.stringify(planned.text);
    blobName = ARCH_BLOB_PREFIX + id;
    if (!(await blobPut(blobName, text))) {
      await blobDel(blobName);
      return RUN.blobFailed;
    }
    // Recomputed on the parties as they are when posting: a change made while the blob was
    // being written would not be in the stored text, so it refuses instead. Archived entries
    // move out of the working data without being deleted, so they leave no tombstones.
    const refused = untracked(() =>
      post(
        partiesSet.step((slots) => {
          const again = archiveRun(slots, year, id, at);
          if (!again.ok) return refuse(again.text);
          if (JSON.stringify(again.text) !== text) return refuse(RUN.failed);
          return again.slots;
        }),
        archSet().step((index) => [planned.block, ...(Array.isArray(index) ? index : [])]),
      ),
    );
    if (refused) {
      await blobDel(blobName);
      return refused;
    }
    return RUN.done(planned.block.n, planned.block.from, planned.block.to);
  } catch {
    if (blobName) await blobDel(blobName).catch(() => false);
    return RUN.failed;
  }
}

/** Returns a block's entries to their parties; the message for the user. */
export async function undoArchive(blockId: string): Promise<string> {
  try {
    await storesReady();
    const block = archiveBlocks().find((b) => b.id === blockId);
    if (!block) return AT.undoMissing;
    const text = readArchiveText(await blobGet(ARCH_BLOB_PREFIX + block.id));
    if (!text) return AT.undoMissing;
    let count = 0;
    // Entries coming back from the archive were never deleted: nothing to stamp or revive.
    const refused = untracked(() =>
      post(
        partiesSet.step((slots) => {
          const result = archiveUndo(slots, block, text);
          if (!result.ok) return refuse(result.text);
          count = result.count;
          return result.slots;
        }),
        archSet().step((index) =>
          (Array.isArray(index) ? index : []).filter(
            (b) => (b as { id?: unknown } | null)?.id !== block.id,
          ),
        ),
      ),
    );
    if (refused) return refused;
    await blobDel(ARCH_BLOB_PREFIX + block.id);
    return RUN.undone(count, block.from, block.to);
  } catch {
    return AT.undoFailed;
  }
}

export type ViewResult = { ok: true; text: ArchiveText } | { ok: false; text: string };

/** A block's archived entries, read only. */
export async function viewArchive(blockId: string): Promise<ViewResult> {
  const raw = await blobGet(ARCH_BLOB_PREFIX + blockId).catch(() => null);
  if (raw === null) return { ok: false, text: RUN.viewMissing };
  const text = readArchiveText(raw);
  return text ? { ok: true, text } : { ok: false, text: RUN.viewDamaged };
}

function parses(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

/** "" while every archive text is stored and readable; otherwise the message that says so. */
export async function archiveIntact(): Promise<string> {
  const blocks = archiveBlocks();
  if (blocks.length === 0) return "";
  if (typeof indexedDB === "undefined") return RUN.broken;
  for (const block of blocks) {
    const text = await blobGet(ARCH_BLOB_PREFIX + block.id).catch(() => null);
    if (text === null || !parses(text)) return RUN.broken;
  }
  return "";
}

export { periodText };

registerStoreCheck("archive", archiveIntact);
