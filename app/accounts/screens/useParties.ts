// The party slots as the screens see them: a view over the parties' owner, redrawn when it
// changes. Changes go to the owner, which computes them from its current slots.
import { useMemo } from "react";
import { useRecordSet } from "../../core/records/shared";
import { toast } from "../../core/ui";
import { allParties, type SlotChange, type Slots } from "../parties";
import { partiesSet, slotChange } from "../partiesSet";
import type { Party } from "../records";

export interface PartiesApi {
  readonly slots: Slots;
  readonly parties: readonly Party[];
  /**
   * Applies a slot change to the current slots: "" when written, else the message (already
   * shown); nothing is written on failure.
   */
  readonly apply: (change: (slots: Slots) => SlotChange) => string;
}

/** Applies a slot change through the owner and shows a refusal in the toast. */
export function applySlots(change: (slots: Slots) => SlotChange): string {
  const err = partiesSet.apply(slotChange(change));
  toast(err);
  return err;
}

export function useParties(): PartiesApi {
  const slots = useRecordSet(partiesSet);
  const parties = useMemo(() => allParties(slots), [slots]);
  return { slots, parties, apply: applySlots };
}
