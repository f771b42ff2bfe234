// The appointments the party reports weigh (the earliest due still to collect), read from the
// set the dues folder registers. Without one the reports simply see no dues.
import { useSyncExternalStore } from "react";
import type { RecordSet } from "../../core/records/recordSet";
import type { PendingDue } from "../partyReports";

interface DuesSource {
  readonly set: RecordSet<unknown>;
  readonly read: (value: unknown) => readonly PendingDue[];
}

let source: DuesSource | null = null;

export function registerPendingDues<T>(
  set: RecordSet<T>,
  read: (value: T) => readonly PendingDue[],
): void {
  source = {
    set: set as RecordSet<unknown>,
    read: read as (value: unknown) => readonly PendingDue[],
  };
}

const none = () => () => {};
const nothing = () => undefined;

/** The stored dues value, redrawn when it changes, and its reader. */
export function usePendingDuesValue(): { value: unknown; read: DuesSource["read"] } {
  const value = useSyncExternalStore(
    source ? source.set.subscribe : none,
    source ? source.set.get : nothing,
    source ? source.set.get : nothing,
  );
  return { value, read: source ? source.read : () => [] };
}
