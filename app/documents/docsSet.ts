// The owner of the documents ("acct.docs.v1", in issue order) and of the highest number used
// per kind ("acct.seq.v1"). A number is never handed out twice: a deleted document may
// already be in the customer's hands, and the recycle bin may bring it back.
import { registerSharedKey } from "../core/records/shared";
import type { Step } from "../core/records/recordSet";
import { binEntries } from "../safety/bin/bin";
import { binSet } from "../safety/bin/binSets";
import { type DocKind, type DocumentRecord, KINDS, isDocKind } from "./record";

export const DOCS_KEY = "acct.docs.v1";
export const SEQ_KEY = "acct.seq.v1";

export const docsSet = registerSharedKey<unknown>(DOCS_KEY, []);
export const seqSet = registerSharedKey<unknown>(SEQ_KEY, {});

const readCache = new WeakMap<object, readonly DocumentRecord[]>();

/** The stored documents; anything that is not a document is left out. */
export function readDocs(value: unknown): readonly DocumentRecord[] {
  if (!Array.isArray(value)) return [];
  const cached = readCache.get(value);
  if (cached) return cached;
  const docs = (value as DocumentRecord[]).filter(
    (doc) => doc && typeof doc.id === "string" && isDocKind(doc.kind) && typeof doc.no === "string",
  );
  readCache.set(value, docs);
  return docs;
}

export function currentDocs(): readonly DocumentRecord[] {
  return readDocs(docsSet.get());
}

export type Sequences = Readonly<Record<string, number>>;

export function readSequences(value: unknown): Sequences {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Sequences) : {};
}

/** The sequence part of a document number of that kind, 0 when it is not one. */
export function sequenceOf(kind: DocKind, no: unknown): number {
  const prefix = KINDS[kind].prefix;
  if (typeof no !== "string" || !no.startsWith(prefix)) return 0;
  const digits = no.slice(prefix.length);
  return /^\d+$/.test(digits) ? Number(digits) : 0;
}

function binnedDocs(): readonly { kind?: unknown; no?: unknown }[] {
  const docs: { kind?: unknown; no?: unknown }[] = [];
  for (const entry of binEntries(binSet.get())) {
    const doc = entry.kind === "doc" ? (entry.p?.d as { kind?: unknown; no?: unknown }) : null;
    if (doc && typeof doc === "object") docs.push(doc);
  }
  return docs;
}

/** The highest sequence of a kind ever used: the stored figure, the store and the bin. */
export function highestSequence(kind: DocKind): number {
  let high = Number(readSequences(seqSet.get())[kind]) || 0;
  for (const doc of [...currentDocs(), ...binnedDocs()]) {
    if (doc.kind === kind) high = Math.max(high, sequenceOf(kind, doc.no));
  }
  return high;
}

export function formatNumber(kind: DocKind, sequence: number): string {
  return KINDS[kind].prefix + String(sequence).padStart(4, "0");
}

/** The number for a new document of that kind. */
export function nextDocumentNumber(kind: DocKind): string {
  return formatNumber(kind, highestSequence(kind) + 1);
}

/** The step that keeps a number as the kind's highest used. */
export function sequenceStep(kind: DocKind, no: string): Step {
  const used = sequenceOf(kind, no);
  return seqSet.step((value) => {
    const seqs = readSequences(value);
    return (Number(seqs[kind]) || 0) >= used ? value : { ...seqs, [kind]: used };
  });
}
