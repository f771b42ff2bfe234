// The one constructor of ledger entries. Every writer builds its entries here, so every stored
// entry carries all five numbers as finite numbers; a missing or unreadable number would
// otherwise spoil every balance that adds it up.
import type { Entry } from "./records";

export type EntryFields = Omit<Entry, "db" | "cr" | "qi" | "qo" | "p"> & {
  readonly db?: unknown;
  readonly cr?: unknown;
  readonly qi?: unknown;
  readonly qo?: unknown;
  readonly p?: unknown;
};

function finite(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The entry with debit, credit, both quantities and the price as finite numbers (0 when not). */
export function makeEntry(fields: EntryFields): Entry {
  return {
    ...fields,
    db: finite(fields.db),
    cr: finite(fields.cr),
    qi: finite(fields.qi),
    qo: finite(fields.qo),
    p: finite(fields.p),
  };
}
