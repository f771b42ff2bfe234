// The cash boxes for screens, redrawn when they change.
import { useRecordSet } from "../core/records/shared";
import { type CashBox, readBoxes } from "./cash";
import { cashSet } from "./cashSet";

export function useBoxes(): readonly CashBox[] {
  return readBoxes(useRecordSet(cashSet));
}
