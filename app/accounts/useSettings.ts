// The settings record for screens: always read through the normaliser, changed through one
// function that receives the current record and returns the new one.
import { useCallback, useMemo } from "react";
import { registerSharedKey, useRecordSet } from "../core/records/shared";
import { registerCompanySource } from "../core/brand";
import { registerMainScreenHook } from "../core/shell/mainScreenParts";
import { toast } from "../core/ui/toast";
import { applyCurrencies } from "./currency";
import { DEFAULT_SETTINGS, SETTINGS_KEY, normaliseSettings, type Settings } from "./settings";

export type SettingsUpdate = (change: (current: Settings) => Settings) => void;

/** The owner of the settings record. */
export const settingsSet = registerSharedKey<unknown>(SETTINGS_KEY, DEFAULT_SETTINGS);

export function useSettings(): [Settings, SettingsUpdate] {
  const stored = useRecordSet(settingsSet);
  const settings = useMemo(() => normaliseSettings(stored), [stored]);
  const update = useCallback<SettingsUpdate>(
    (change) => toast(settingsSet.apply((current) => change(normaliseSettings(current)))),
    [],
  );
  return [settings, update];
}

/**
 * Keeps the currency tables in step with the settings record. The main screen calls it on
 * every draw, above every screen: the tables are rebuilt while it draws, before any screen
 * beneath reads a name or symbol, and its redraw redraws them all, so a renaming shows
 * everywhere at once.
 */
function useAppliedCurrencies(): void {
  const stored = useRecordSet(settingsSet);
  // Rebuilding the tables is idempotent, so doing it while drawing is safe.
  useMemo(() => applyCurrencies(normaliseSettings(stored).cur), [stored]);
}

registerMainScreenHook(useAppliedCurrencies);

// The printed identity takes the company details from here; the brand record fills the rest.
let lastStored: unknown = undefined;
let lastCompany = DEFAULT_SETTINGS.co;
registerCompanySource(() => {
  const stored = settingsSet.get();
  if (stored !== lastStored) {
    lastStored = stored;
    lastCompany = normaliseSettings(stored).co;
  }
  return lastCompany;
}, settingsSet.subscribe);
