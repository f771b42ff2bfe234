// The owner of the parties: the three slot keys as one record set. Every change to a party or
// its entries goes through here, from a screen, a posting or a background job alike.
import { type Change, type RecordSet, defineRecordSet, refuse } from "../core/records/recordSet";
import { registerSharedSet } from "../core/records/shared";
import {
  SLOT_DEFAULTS,
  SLOT_KEYS,
  STORAGE_FULL_TEXT,
  type SlotChange,
  type Slots,
} from "./parties";
import type { Party } from "./records";

function asSlot(value: unknown): readonly Party[] {
  return Array.isArray(value) ? (value as Party[]) : [];
}

export const partiesSet: RecordSet<Slots> = registerSharedSet(
  defineRecordSet<Slots>({
    keys: SLOT_KEYS.map((name, i) => ({ name, default: SLOT_DEFAULTS[i] })),
    read: (values) => [asSlot(values[0]), asSlot(values[1]), asSlot(values[2])],
    write: (slots) => slots,
    full: STORAGE_FULL_TEXT,
  }),
);

/** A change in the slot operations' shape (ok, err, slots) as a record-set change. */
export function slotChange(change: (slots: Slots) => SlotChange): Change<Slots> {
  return (slots) => {
    const result = change(slots);
    return result.ok ? result.slots : refuse(result.err);
  };
}
