// The settings record for screens: always read through the normaliser, changed through one
// function that receives the current record and returns the new one.
import { useCallback, useMemo } from "react";
import { registerSharedKey, useRecordSet } from "../core/records/shared";
import { registerBrandSource } from "../core/brand";
import { PRODUCT_NAME } from "../core/shell/product";
import { registerMainScreenHook } from "../core/shell/mainScreenParts";
import { toast } from "../core/ui/toast";
import { applyCurrencies } from "./currency";
import {
  DEFAULT_SETTINGS,
  SETTINGS_KEY,
  companyLine,
  companyNote,
  normaliseSettings,
  type Settings,
} from "./settings";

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

registerBrandSource(() => {
  const settings = normaliseSettings(settingsSet.get());
  return {
    name: String(settings.co.name ?? "").trim() || PRODUCT_NAME,
    line: companyLine(settings),
    note: companyNote(settings),
    logo: "",
  };
});
