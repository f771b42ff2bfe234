// The backup document of the current data, the full document with the archive, and saving a
// backup file.
import { blobGet } from "../core/store";
import { saveBackupFile } from "../core/bridge";
import { normaliseSettings, readStored, storesReady } from "./access";
import { type SyncStamps, buildDocument, buildFullDocument, type FullFailure } from "./document";
import { ARCH_BLOB_PREFIX, ARCH_NAME } from "./keys";
import { currentStamps, syncSet } from "./syncMeta";
import { T } from "./texts";
import { type Counts, countsOf, makeBackupFile } from "./wrapper";

let lastLength: number | undefined;
let stampsOf: { readonly raw: unknown; readonly stamps: SyncStamps } | undefined;

/** The stamps read once per stored value, so an unchanged tombstone map keeps its text. */
function documentStamps(): SyncStamps {
  const raw = syncSet.get();
  const known = stampsOf;
  if (known && known.raw === raw) return known.stamps;
  const stamps = currentStamps();
  stampsOf = { raw, stamps };
  return stamps;
}

/** The backup document of the data as it is now (the stores must have loaded). */
export function currentDocument(): string {
  const text = buildDocument({
    read: readStored,
    settings: normaliseSettings,
    stamps: documentStamps(),
  });
  lastLength = text.length;
  return text;
}

/**
 * The length of the document last built (the daily file builds one after every change), so a
 * screen can show the backup's size without building it; undefined before the first build.
 */
export function lastDocumentLength(): number | undefined {
  return lastLength;
}

function archiveIndex(): readonly unknown[] {
  const index = readStored(ARCH_NAME);
  return Array.isArray(index) ? index : [];
}

/** True while the device keeps an archive of old ledger years. */
export function hasArchive(): boolean {
  return archiveIndex().length > 0;
}

function readsAsJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

export type FullResult = { ok: true; text: string } | { ok: false; why: FullFailure };

/**
 * The current document with the archive texts; fails when an archive text cannot be read. A
 * caller that has just built the document passes it, so it is not built twice.
 */
export async function currentFullDocument(document?: string): Promise<FullResult> {
  await storesReady();
  return buildFullDocument(document ?? currentDocument(), {
    index: archiveIndex(),
    text: async (id) => {
      if (typeof indexedDB === "undefined") return undefined;
      const stored = await blobGet(ARCH_BLOB_PREFIX + id);
      // A damaged text would make the whole file unreadable; it counts as missing.
      return stored !== null && readsAsJson(stored) ? stored : null;
    },
  });
}

const COUNTED = [
  "acct.slot1.v1",
  "acct.slot2.v1",
  "acct.slot3.v1",
  "acct.inv.v1",
  "acct.docs.v1",
  "acct.cash.v1",
  "acct.chq.v1",
] as const;

let counted: { readonly values: readonly unknown[]; readonly counts: Counts } | undefined;

/**
 * The counts of the data as it is now. Checking every party takes a while in a big shop, so
 * the counts are kept until one of the counted keys changes (a screen asks on every render).
 */
export function currentCounts(): Counts {
  const values = COUNTED.map((name) => readStored(name));
  const known = counted;
  if (known && known.values.every((value, i) => value === values[i])) return known.counts;
  const parties: unknown[] = [];
  for (const slot of values.slice(0, 3)) if (Array.isArray(slot)) parties.push(...slot);
  const list = (value: unknown) => (Array.isArray(value) ? value : []);
  const counts = countsOf({
    customers: parties,
    inv: list(values[3]),
    docs: list(values[4]),
    cash: list(values[5]),
    chq: list(values[6]),
  }) ?? { acc: 0, mov: 0, inv: 0, doc: 0, cash: 0, chq: 0 };
  counted = { values, counts };
  return counts;
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** The browser download's file name for a backup made on the given day. */
export function downloadName(now: Date, encrypted: boolean): string {
  const day = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
  return "Kelvora-backup-" + day + (encrypted ? "-enc" : "") + ".json";
}

export interface SaveOutcome {
  /** "" when saved; else the message to show. */
  readonly err: string;
  /** True only when the file is known to have been written (the desktop save dialog). */
  readonly confirmed: boolean;
  readonly encrypted: boolean;
}

/** Where the file goes: the desktop save dialog, or a browser download. */
export type SaveTarget = (
  text: string,
  name: string,
) => Promise<"saved" | "downloaded" | "cancelled" | "failed">;

function offerDownload(text: string, name: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

export const defaultSaveTarget: SaveTarget = async (text, name) => {
  const answer = await saveBackupFile(text);
  if (answer.ok) return answer.text ? "saved" : "cancelled";
  // The host was there but its save call failed: that is no cancel.
  if (answer.why === "failed") return "failed";
  offerDownload(text, name);
  return "downloaded";
};

/** Builds the full document and writes it as a backup file, encrypted with a password. */
export async function writeBackupFile(
  password: string | undefined,
  target: SaveTarget = defaultSaveTarget,
): Promise<SaveOutcome> {
  const encrypted = password !== undefined;
  const fail = (err: string): SaveOutcome => ({ err, confirmed: false, encrypted });
  try {
    const full = await currentFullDocument();
    if (!full.ok) return fail(full.why === "shape" ? T.saveFailed : T.archiveBroken);
    const file = await makeBackupFile(
      full.text,
      currentCounts(),
      password === undefined ? {} : { password },
    );
    if (!file.ok) {
      if (file.err === "short") return fail(T.shortPassword);
      if (file.err === "nocrypto") return fail(T.noCrypto);
      return fail(T.saveFailed);
    }
    const where = await target(file.text, downloadName(new Date(), encrypted));
    if (where === "cancelled") return fail(T.saveCancelled);
    if (where === "failed") return fail(T.saveFailed);
    return { err: "", confirmed: where === "saved", encrypted };
  } catch {
    return fail(T.saveFailed);
  }
}
