// The settings record for screens: always read through the normaliser, changed through one
// function that receives the latest record and returns the new one.
import { useCallback, useMemo, useSyncExternalStore } from "react";
import type { KeyHandle } from "../core/store";
import { useSharedKey } from "../core/shell/shared";
import { applyCurrencies } from "./currency";
import { SETTINGS_KEY, normaliseSettings, type Settings } from "./settings";

export type SettingsUpdate = (change: (current: Settings) => Settings) => void;

export function useSettings(): [Settings, SettingsUpdate] {
  const [stored, setStored] = useSharedKey<unknown>(SETTINGS_KEY);
  const settings = useMemo(() => normaliseSettings(stored), [stored]);
  const update = useCallback<SettingsUpdate>(
    (change) => setStored((current: unknown) => change(normaliseSettings(current))),
    [setStored],
  );
  return [settings, update];
}

/**
 * Keeps the currency tables in step with the settings record. The main screen calls it once,
 * above every screen: the tables are rebuilt while it draws, before any screen beneath reads
 * a name or symbol, and its redraw redraws them all, so a renaming shows everywhere at once.
 */
export function useAppliedCurrencies(settingsHandle: KeyHandle<unknown>): void {
  const stored = useSyncExternalStore(
    settingsHandle.subscribe,
    () => settingsHandle.snapshot().value,
    () => settingsHandle.snapshot().value,
  );
  // Rebuilding the tables is idempotent, so doing it while drawing is safe.
  useMemo(() => applyCurrencies(normaliseSettings(stored).cur), [stored]);
}
