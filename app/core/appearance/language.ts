// The interface language, the language of documents, and the screen zoom: three small
// records read at load and applied to the document element.
export const LANG_KEY = "acct.lang.v1";
export const ZOOM_KEY = "acct.zoom.v1";
export const DOC_LANG_EVENT = "kv-lang";

export type Lang = "ar" | "en";
export interface Language {
  readonly app: Lang;
  readonly doc: Lang;
}

function lang(value: unknown): Lang | undefined {
  return value === "ar" || value === "en" ? value : undefined;
}

/** Reads the stored record; the interface defaults to Arabic, documents to the interface. */
export function readLanguage(text: string | null): Language {
  let raw: { app?: unknown; doc?: unknown } = {};
  try {
    const parsed = text === null ? null : (JSON.parse(text) as unknown);
    if (parsed && typeof parsed === "object") raw = parsed as typeof raw;
  } catch {
    // unreadable: defaults
  }
  const app = lang(raw.app) ?? "ar";
  return { app, doc: lang(raw.doc) ?? app };
}

/** What a change of language has to do once written: reload the page or tell the documents. */
export function languageChange(before: Language, after: Language): "reload" | "event" | "none" {
  if (before.app !== after.app) return "reload";
  return before.doc !== after.doc ? "event" : "none";
}

/** The locale dates and numbers are shown in. */
export function localeOf(language: Lang): string {
  return language === "en" ? "en-GB" : "ar-EG";
}

/** Sets lang, direction and data-lang on the document element. */
export function applyLanguage(app: Lang, root: HTMLElement): void {
  root.lang = app;
  root.dir = app === "en" ? "ltr" : "rtl";
  root.dataset.lang = app;
}

export const ZOOM_MIN = 0.8;
export const ZOOM_MAX = 1.6;

/** A stored zoom factor, kept only within its range. */
export function readZoom(text: string | null): number {
  const value = text === null || text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(value) && value >= ZOOM_MIN && value <= ZOOM_MAX ? value : 1;
}

/** One step of the zoom control: rounded to one decimal and clamped to the range. */
export function stepZoom(current: number, by: number): number {
  const next = Math.round((current + by) * 10) / 10;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, next));
}

export function zoomPercent(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}
