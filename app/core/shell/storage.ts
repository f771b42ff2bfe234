// The shell's only door to persisted data. Until the keyed store is part of the build this
// keeps every key in localStorage with the store's handle shape, so switching to the store
// changes this file only.
import { useState, useSyncExternalStore } from "react";

export interface KeyStatus {
  readonly status: "saved";
  readonly ready: boolean;
}

export type SetValue<T> = (next: T | ((current: T) => T)) => void;

export interface Snapshot<T> {
  readonly value: T;
  readonly status: KeyStatus;
}

export interface KeyHandle<T> {
  readonly name: string;
  readonly set: SetValue<T>;
  snapshot(): Snapshot<T>;
  subscribe(listener: () => void): () => void;
}

export function rawGet(name: string): string | null {
  try {
    return globalThis.localStorage?.getItem(name) ?? null;
  } catch {
    return null;
  }
}

export function rawSet(name: string, text: string): boolean {
  try {
    globalThis.localStorage?.setItem(name, text);
    return true;
  } catch {
    return false;
  }
}

export function rawDel(name: string): void {
  try {
    globalThis.localStorage?.removeItem(name);
  } catch {
    // nothing to remove
  }
}

/** Opens a key outside a component; each opening keeps its own value in memory. */
export function openKey<T>(name: string, defaultValue: T): KeyHandle<T> {
  const listeners = new Set<() => void>();
  let value = defaultValue;
  const text = rawGet(name);
  if (text !== null) {
    try {
      value = JSON.parse(text) as T;
    } catch {
      // unreadable text: the default shows and the stored text stays untouched
    }
  }
  let snap: Snapshot<T> = { value, status: { status: "saved", ready: true } };
  return {
    name,
    set(next) {
      value = typeof next === "function" ? (next as (current: T) => T)(value) : next;
      rawSet(name, JSON.stringify(value) ?? "null");
      snap = { value, status: snap.status };
      for (const listener of listeners) listener();
    },
    snapshot: () => snap,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Opens a key for the life of the component: value, setter and status. */
export function useStoreKey<T>(name: string, defaultValue: T): [T, SetValue<T>, KeyStatus] {
  const [handle, setHandle] = useState(() => openKey(name, defaultValue));
  if (handle.name !== name) setHandle(openKey(name, defaultValue));
  const snap = useSyncExternalStore(handle.subscribe, handle.snapshot, handle.snapshot);
  return [snap.value, handle.set, snap.status];
}

/** Reads a JSON key directly; undefined when missing or unreadable. */
export function readJson(name: string): unknown {
  const text = rawGet(name);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function writeJson(name: string, value: unknown): boolean {
  return rawSet(name, JSON.stringify(value) ?? "null");
}
