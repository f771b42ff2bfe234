// React binding of the store: a component opens a key once and gets value, setter and status.

import { useState, useSyncExternalStore } from "react";
import {
  type EngineStatus,
  type KeyHandle,
  type KeyStatus,
  type SetValue,
  engineStatus,
  openKey,
  subscribeEngine,
} from "./engine";

/**
 * Opens a store key for the life of the component. The setter is stable, and its function
 * form always receives the latest value set through it, even before the next render.
 */
export function useStoreKey<T>(name: string, defaultValue: T): [T, SetValue<T>, KeyStatus] {
  const [handle, setHandle] = useState<KeyHandle<T>>(() => openKey(name, defaultValue));
  if (handle.name !== name) setHandle(openKey(name, defaultValue));
  const snapshot = useSyncExternalStore(handle.subscribe, handle.snapshot, handle.snapshot);
  return [snapshot.value, handle.set, snapshot.status];
}

/** The engine status for the health screen, re-rendering when it changes. */
export function useEngineStatus(): EngineStatus {
  return useSyncExternalStore(subscribeEngine, engineStatus, engineStatus);
}
