// Applies the appearance preferences at start and again when they or the system's dark
// setting change.
import { rawGet } from "../shell/storage";
import { PREFS_EVENT, PREFS_KEY, applyPrefs, readPrefs } from "./theme";

export function startAppearance(): void {
  const root = document.documentElement;
  const dark = window.matchMedia?.("(prefers-color-scheme: dark)");
  const apply = () => applyPrefs(readPrefs(rawGet(PREFS_KEY)), root, dark?.matches ?? false);
  apply();
  window.addEventListener(PREFS_EVENT, apply);
  dark?.addEventListener?.("change", apply);
}
