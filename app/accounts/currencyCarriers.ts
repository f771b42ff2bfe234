// Record sets outside the parties whose records carry a currency (cash boxes, deals). Their
// owners register them; a currency any of them uses cannot be deleted.
import { useSyncExternalStore } from "react";
import type { RecordSet } from "../core/records/recordSet";

const carriers: RecordSet<unknown>[] = [];
let lastValues: readonly unknown[] = [];

export function registerCurrencyCarrier<T>(set: RecordSet<T>): void {
  const carrier = set as RecordSet<unknown>;
  if (!carriers.includes(carrier)) carriers.push(carrier);
}

function subscribe(listener: () => void): () => void {
  const stops = carriers.map((set) => set.subscribe(listener));
  return () => stops.forEach((stop) => stop());
}

function snapshot(): readonly unknown[] {
  const values = carriers.map((set) => set.get());
  const same = values.length === lastValues.length && values.every((v, i) => v === lastValues[i]);
  if (!same) lastValues = values;
  return lastValues;
}

/** The stored values of every carrier, redrawn when one changes. */
export function useCurrencyCarriers(): readonly unknown[] {
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
