// The owner of the documents ("acct.docs.v1", in issue order) and of their numbers. A number
// is never handed out twice: a deleted document may already be in the customer's hands, and
// the recycle bin may bring it back.
import { registerSharedKey } from "../core/records/shared";
import type { Step } from "../core/records/recordSet";
import {
  highestSequence as highestOfKind,
  registerNumberSource,
  sequenceStep as kindSequenceStep,
} from "../core/records/numbers";
import { type DocKind, type DocumentRecord, KINDS, isDocKind } from "./record";

export { SEQ_KEY, type Sequences, readSequences, seqSet } from "../core/records/numbers";

export const DOCS_KEY = "acct.docs.v1";

export const docsSet = registerSharedKey<unknown>(DOCS_KEY, []);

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

/** The sequence part of a document number of that kind, 0 when it is not one. */
export function sequenceOf(kind: DocKind, no: unknown): number {
  const prefix = KINDS[kind].prefix;
  if (typeof no !== "string" || !no.startsWith(prefix)) return 0;
  const digits = no.slice(prefix.length);
  return /^\d+$/.test(digits) ? Number(digits) : 0;
}

/** The highest sequence of a kind ever used: the stored figure, the store and the bin. */
export function highestSequence(kind: DocKind): number {
  return highestOfKind(kind, (no) => sequenceOf(kind, no));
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
  return kindSequenceStep(kind, sequenceOf(kind, no));
}

registerNumberSource(currentDocs);
