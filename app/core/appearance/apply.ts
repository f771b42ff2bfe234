// Applies the appearance preferences, the interface language and the zoom at start, and
// again when they or the system's dark setting change.
import { rawGet, rawSet } from "../shell/storage";
import dictionary from "./dictionary.json";
import "./looks.css";
import {
  DOC_LANG_EVENT,
  LANG_KEY,
  type Language,
  ZOOM_KEY,
  applyLanguage,
  languageChange,
  readLanguage,
  readZoom,
} from "./language";
import { startLiveTranslation } from "./liveTranslate";
import { PREFS_EVENT, PREFS_KEY, type Prefs, applyPrefs, readPrefs } from "./theme";
import { makeTranslator } from "./translate";

export const ZOOM_EVENT = "kv-zoom";

export function startAppearance(): void {
  const root = document.documentElement;
  const dark = window.matchMedia?.("(prefers-color-scheme: dark)");
  const apply = () => applyPrefs(readPrefs(rawGet(PREFS_KEY)), root, dark?.matches ?? false);
  apply();
  window.addEventListener(PREFS_EVENT, apply);
  dark?.addEventListener?.("change", apply);

  const zoom = () => root.style.setProperty("zoom", String(readZoom(rawGet(ZOOM_KEY))));
  zoom();
  window.addEventListener(ZOOM_EVENT, zoom);

  const { app } = readLanguage(rawGet(LANG_KEY));
  applyLanguage(app, root);
  if (app === "en") startLiveTranslation(root, makeTranslator(dictionary));
}

/** Writes the whole preference record and applies it. */
export function savePrefs(prefs: Prefs): boolean {
  if (!rawSet(PREFS_KEY, JSON.stringify(prefs))) return false;
  window.dispatchEvent(new Event(PREFS_EVENT));
  return true;
}

export function saveZoom(zoom: number): boolean {
  if (!rawSet(ZOOM_KEY, String(zoom))) return false;
  window.dispatchEvent(new Event(ZOOM_EVENT));
  return true;
}

/** Writes the language record; a new interface language needs a fresh page. */
export function saveLanguage(next: Language): boolean {
  const before = readLanguage(rawGet(LANG_KEY));
  if (!rawSet(LANG_KEY, JSON.stringify(next))) return false;
  const change = languageChange(before, next);
  if (change === "reload") setTimeout(() => window.location.reload(), 120);
  else if (change === "event") window.dispatchEvent(new Event(DOC_LANG_EVENT));
  return true;
}
