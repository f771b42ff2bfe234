// The party slots as one record set for the screens: read from the shell's shared keys, and
// changed only through the pure slot operations, which refuse a change that does not fit.
import { useCallback, useMemo } from "react";
import { allParties, writeSlots, type SlotChange, type Slots } from "../parties";
import type { Party } from "../records";
import { useSharedKey } from "../../core/shell/shared";
import { storageGuard } from "../../core/store";
import { toast } from "../../core/ui";

function asSlot(value: unknown): readonly Party[] {
  return Array.isArray(value) ? (value as Party[]) : [];
}

export interface PartiesApi {
  readonly slots: Slots;
  readonly parties: readonly Party[];
  /**
   * Applies a slot change: writes the slots when it is ok and they fit, else shows its
   * message. Returns "" when written, else the message; nothing is written on failure.
   */
  readonly apply: (change: (slots: Slots) => SlotChange) => string;
}

export function useParties(): PartiesApi {
  const [one, setOne] = useSharedKey<readonly Party[]>("acct.slot1.v1");
  const [two, setTwo] = useSharedKey<readonly Party[]>("acct.slot2.v1");
  const [three, setThree] = useSharedKey<readonly Party[]>("acct.slot3.v1");
  const slots = useMemo<Slots>(() => [asSlot(one), asSlot(two), asSlot(three)], [one, two, three]);
  const parties = useMemo(() => allParties(slots), [slots]);
  const apply = useCallback(
    (change: (slots: Slots) => SlotChange) => {
      const result = change(slots);
      const err =
        result.err ||
        writeSlots(result.slots, storageGuard, (next) => {
          // Unchanged slots keep their identity and need no write.
          if (next[0] !== slots[0]) setOne(next[0]);
          if (next[1] !== slots[1]) setTwo(next[1]);
          if (next[2] !== slots[2]) setThree(next[2]);
        });
      toast(err);
      return err;
    },
    [slots, setOne, setTwo, setThree],
  );
  return { slots, parties, apply };
}
