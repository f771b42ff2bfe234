// Restore points: up to eight copies of the whole data kept inside the application, the text
// of each in the blob store. Automatic points are thinned so they never crowd out the others.
import { dayOf, recordId } from "../core/values";
import { registerSharedKey } from "../core/records/shared";
import { blobDel, blobGet, blobPut } from "../core/store";
import { currentCounts, currentFullDocument } from "./backup";
import { type Counts, algorithmOf, checkStructure, fingerprint, fingerprintAs } from "./wrapper";

export const HISTORY_NAME = "acct.bk.hist.v1";
export const META_NAME = "acct.bk.meta.v1";
export const POINT_BLOB_PREFIX = "acct.bkd.";
export const MAX_POINTS = 8;

export type PointKind = "manual" | "auto" | "pre";

export const KIND_TEXT: Readonly<Record<PointKind, string>> = {
  manual: "يدوية",
  auto: "تلقائية",
  pre: "قبل استرجاع",
};

export const LABELS = {
  quick: "نقطة استرجاع يدوية",
  file: "نسخة يدوية (ملف)",
  encryptedFile: "نسخة مشفّرة (ملف)",
  daily: "نسخة تلقائية يومية",
  pre: "تلقائي قبل الاسترجاع (للتراجع)",
} as const;

export interface RestorePoint {
  readonly id: string;
  readonly ts: number;
  readonly kind: PointKind;
  readonly label: string;
  readonly sum: string;
  readonly size: number;
  readonly counts: Counts;
  readonly data?: string;
  readonly bl?: 1;
}

export interface BackupMeta {
  readonly file: number;
  readonly snap: number;
  readonly auto: number;
}

export const META_DEFAULT: BackupMeta = { file: 0, snap: 0, auto: 0 };

export const historySet = registerSharedKey<unknown>(HISTORY_NAME, []);
export const metaSet = registerSharedKey<unknown>(META_NAME, META_DEFAULT);

export function pointsOf(value: unknown): RestorePoint[] {
  return Array.isArray(value) ? (value as RestorePoint[]) : [];
}

export function readMeta(value: unknown): BackupMeta {
  const record = (typeof value === "object" && value !== null ? value : {}) as Record<
    string,
    unknown
  >;
  const n = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  return { file: n(record.file), snap: n(record.snap), auto: n(record.auto) };
}

/** The list after adding a point: older automatic points beyond the newest two go, then eight at most. */
export function thinnedList(list: readonly RestorePoint[], point: RestorePoint): RestorePoint[] {
  let kept = list;
  if (list.filter((p) => p.kind === "auto").length >= 3) {
    let autos = 0;
    kept = list.filter((p) => p.kind !== "auto" || ++autos <= 2);
  }
  return [point, ...kept].slice(0, MAX_POINTS);
}

/** Writes the list; when it does not fit, drops the oldest points until it does. */
function writeList(list: RestorePoint[]): RestorePoint[] | undefined {
  if (list.length === 0) return historySet.apply(() => list) === "" ? list : undefined;
  for (let n = list.length; n >= 1; n--) {
    const next = list.slice(0, n);
    if (historySet.apply(() => next) === "") return next;
  }
  return undefined;
}

async function dropBlobs(before: readonly RestorePoint[], after: readonly RestorePoint[]) {
  const kept = new Set(after.map((p) => p.id));
  for (const point of before) {
    if (point.bl === 1 && !kept.has(point.id)) await blobDel(POINT_BLOB_PREFIX + point.id);
  }
}

export type AddResult = { ok: true; point: RestorePoint } | { ok: false };

/** Adds a restore point of the current data. */
export async function addPoint(
  kind: PointKind,
  label: string,
  now = Date.now(),
): Promise<AddResult> {
  const full = await currentFullDocument();
  if (!full.ok) return { ok: false };
  const text = full.text;
  const id = recordId("bk", now);
  const base = {
    id,
    ts: now,
    kind,
    label,
    sum: await fingerprint(text),
    size: text.length,
    counts: currentCounts(),
  };
  const stored = typeof indexedDB !== "undefined" && (await blobPut(POINT_BLOB_PREFIX + id, text));
  const point: RestorePoint = stored ? { ...base, bl: 1 } : { ...base, data: text };
  const before = pointsOf(historySet.get());
  const written = writeList(thinnedList(before, point));
  if (!written) {
    if (stored) await blobDel(POINT_BLOB_PREFIX + id);
    return { ok: false };
  }
  await dropBlobs([...before, point], written);
  metaSet.apply((current) => {
    const meta = readMeta(current);
    return { ...meta, snap: now, ...(kind === "auto" ? { auto: now } : {}) };
  });
  return { ok: true, point };
}

/** The stored text of a point; null when it is missing. */
export async function pointText(point: RestorePoint): Promise<string | null> {
  if (point.bl === 1) return blobGet(POINT_BLOB_PREFIX + point.id);
  return typeof point.data === "string" ? point.data : null;
}

/** The point's text when it is intact, else null. */
export async function intactText(point: RestorePoint): Promise<string | null> {
  const text = await pointText(point);
  if (text === null) return null;
  // Compared only by the algorithm the point names; one this page cannot compute is not a
  // damage, and the structure is still checked.
  const sum = await fingerprintAs(text, algorithmOf(point.sum));
  if (sum !== null && sum !== point.sum) return null;
  return text;
}

export const POINT_OK = "سليمة ✓";
export const POINT_BAD = "تالفة ✗";
export const POINT_FAILED = "النسخة دي فشل فيها فحص السلامة، ما اتغيّرتش أي بيانات.";

export async function checkPoint(point: RestorePoint): Promise<string> {
  const text = await intactText(point);
  return text !== null && checkStructure(text) ? POINT_OK : POINT_BAD;
}

export async function deletePoint(point: RestorePoint): Promise<void> {
  const before = pointsOf(historySet.get());
  writeList(before.filter((p) => p.id !== point.id));
  if (point.bl === 1) await blobDel(POINT_BLOB_PREFIX + point.id);
}

/**
 * Calendar days since the last saved file; 999 when none was ever saved. A file saved late
 * yesterday is a day old this morning, whatever the hour, and daylight saving moves nothing.
 */
export function daysSinceFile(meta: BackupMeta, now = Date.now()): number {
  if (!meta.file) return 999;
  return dayOf(new Date(now)) - dayOf(new Date(meta.file));
}
