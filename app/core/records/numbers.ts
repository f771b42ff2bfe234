// Numbers never repeat: every numbered kind (documents, and whatever is numbered next) takes
// its number from the highest ever used for the kind, kept in "acct.seq.v1" (kind → highest),
// and from the numbered records anywhere they may still be: their own set, the recycle bin.
// The folders that hold numbered records register where to find them.
import type { Step } from "./recordSet";
import { registerSharedKey } from "./shared";

export const SEQ_KEY = "acct.seq.v1";

export const seqSet = registerSharedKey<unknown>(SEQ_KEY, {});

export type Sequences = Readonly<Record<string, number>>;

/** A numbered record as the sources give it: its kind and its number text. */
export interface NumberedRecord {
  readonly kind?: unknown;
  readonly no?: unknown;
}

type NumberSource = () => Iterable<NumberedRecord>;

const sources: NumberSource[] = [];

/** Adds a place numbered records may be in (a record set, the bin). */
export function registerNumberSource(source: NumberSource): void {
  if (!sources.includes(source)) sources.push(source);
}

export function readSequences(value: unknown): Sequences {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Sequences) : {};
}

/**
 * The highest sequence of a kind ever used: the stored figure and every registered record of
 * the kind, read by `sequenceOf` (0 for a number that is not one of the kind).
 */
export function highestSequence(kind: string, sequenceOf: (no: unknown) => number): number {
  let high = Number(readSequences(seqSet.get())[kind]) || 0;
  for (const source of sources) {
    for (const record of source()) {
      if (record.kind === kind) high = Math.max(high, sequenceOf(record.no));
    }
  }
  return high;
}

/** The step that keeps a sequence as the kind's highest used. */
export function sequenceStep(kind: string, used: number): Step {
  return seqSet.step((value) => {
    const seqs = readSequences(value);
    return (Number(seqs[kind]) || 0) >= used ? value : { ...seqs, [kind]: used };
  });
}
