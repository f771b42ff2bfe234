// The record sets several screens share. Each business module registers its own at load;
// the main screen shows content only once every registered set has loaded.
import { useSyncExternalStore } from "react";
import { toast } from "../ui/toast";
import { type RecordSet, singleKeySet } from "./recordSet";

const sharedSets: RecordSet<unknown>[] = [];
const byKey = new Map<string, RecordSet<unknown>>();

/** Adds a set to those the main screen waits for; returns it. */
export function registerSharedSet<T>(set: RecordSet<T>): RecordSet<T> {
  const shared = set as RecordSet<unknown>;
  if (!sharedSets.includes(shared)) sharedSets.push(shared);
  for (const key of set.keys) byKey.set(key, shared);
  return set;
}

/** A shared set kept in one store key, as stored. */
export function registerSharedKey<T>(name: string, defaultValue: T, full?: string): RecordSet<T> {
  const existing = byKey.get(name);
  if (existing) return existing as RecordSet<T>;
  return registerSharedSet(singleKeySet(name, defaultValue, full));
}

/**
 * The shared set of a key another module owns, for a module that only reads and restores it
 * (the recycle bin, the backup). Until the owner registers, the set is opened with the same
 * default; the owner then gets this very set.
 */
export function openSharedKey<T>(name: string, defaultValue: T): RecordSet<T> {
  return (
    (byKey.get(name) as RecordSet<T> | undefined) ??
    registerSharedSet(singleKeySet(name, defaultValue))
  );
}

/** The shared set kept in the named key; throws for a key no module registered. */
export function sharedSetOf<T>(name: string): RecordSet<T> {
  const set = byKey.get(name);
  if (!set) throw new Error("no shared record set holds " + name);
  return set as RecordSet<T>;
}

function subscribeAll(listener: () => void): () => void {
  const stops = sharedSets.map((set) => set.subscribe(listener));
  return () => stops.forEach((stop) => stop());
}

const allReady = () => sharedSets.every((set) => set.ready());

/** True once every shared set has loaded. */
export function useSharedReady(): boolean {
  return useSyncExternalStore(subscribeAll, allReady, allReady);
}

/** A record set's current value, redrawn when it changes. */
export function useRecordSet<T>(set: RecordSet<T>): T {
  return useSyncExternalStore(set.subscribe, set.get, set.get);
}

/**
 * A shared single-key set as value and setter. The setter's function form receives the
 * set's current value; a refusal is shown in the toast and changes nothing.
 */
export function useSharedKey<T>(name: string): [T, (next: T | ((current: T) => T)) => string] {
  const set = sharedSetOf<T>(name);
  const value = useRecordSet(set);
  const setValue = (next: T | ((current: T) => T)) => {
    const err = set.apply((current) =>
      typeof next === "function" ? (next as (current: T) => T)(current) : next,
    );
    toast(err);
    return err;
  };
  return [value, setValue];
}
