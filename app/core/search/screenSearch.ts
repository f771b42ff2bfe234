// The screen and settings search: the places inside screens (each with the path of labels a
// deep link follows) and every screen title with its keywords. Each module registers the
// places and words of the screens and settings sections it registers.
import { SCREEN_TABLE, isRegistered } from "../shell/screens";
import { searchKey } from "../values";

export interface IndexRow {
  readonly label: string;
  readonly keywords: string;
  readonly screen: string;
  /** Steps separated by ">"; a step starting with "*" clicks that button. "" opens the screen. */
  readonly path: string;
  readonly where: string;
}

export interface ScreenHit {
  readonly label: string;
  readonly screen: string;
  readonly path: string;
  readonly where: string;
  readonly rank: number;
}

/** One place inside a screen: its label, words people type for it, its screen, path and where-shown text. */
export function place(
  label: string,
  keywords: string,
  screen: string,
  path: string,
  where: string,
): IndexRow {
  return { label, keywords, screen, path, where };
}

export interface ScreenPlaces {
  /** Words people type for the screen beyond its title. */
  readonly keywords?: string;
  /** Places inside the screen that a deep link opens. */
  readonly rows?: readonly IndexRow[];
}

const keywordsByScreen = new Map<string, string>();
const rowsByOwner = new Map<string, readonly IndexRow[]>();
let rowList: readonly IndexRow[] = [];
let keywordTable: Readonly<Record<string, string>> = {};

function rebuild(): void {
  rowList = [...rowsByOwner.values()].flat();
  keywordTable = Object.fromEntries(keywordsByScreen);
}

/**
 * A screen's own search words and places, registered by the module that registers the
 * screen, so a new screen is found without touching any central list.
 */
export function registerScreenPlaces(screen: string, places: ScreenPlaces): void {
  if (places.keywords) keywordsByScreen.set(screen, places.keywords);
  else keywordsByScreen.delete(screen);
  rowsByOwner.set("screen:" + screen, places.rows ?? []);
  rebuild();
}

/** Places that another registry brings (a settings section, for one), under its own owner name. */
export function registerPlaces(owner: string, rows: readonly IndexRow[]): void {
  rowsByOwner.set(owner, rows);
  rebuild();
}

/** Every registered place, in registration order. */
export function registeredPlaces(): readonly IndexRow[] {
  return rowList;
}

/** Every registered keyword text by screen id. */
export function registeredKeywords(): Readonly<Record<string, string>> {
  return keywordTable;
}

/** The search key with the article "ال" removed at the start of every word. */
export function screenKey(text: string): string {
  return searchKey(text)
    .split(" ")
    .map((word) => (word.startsWith("ال") && word.length > 2 ? word.slice(2) : word))
    .join(" ");
}

const HIDDEN_FROM_SEARCH = new Set(["more", "stmt"]);

/** Every row and screen title the query matches, best rank first (ties keep index order). */
export interface SearchPlaces {
  readonly rows: readonly IndexRow[];
  readonly screens: readonly { readonly id: string; readonly title: string }[];
  readonly keywords: Readonly<Record<string, string>>;
  /** True for screens this application has built. */
  readonly exists: (screen: string) => boolean;
}

function registered(): SearchPlaces {
  return {
    rows: rowList,
    screens: SCREEN_TABLE,
    keywords: keywordTable,
    exists: isRegistered,
  };
}

export function screenSearch(
  query: string,
  allowed: (screen: string) => boolean,
  places: SearchPlaces = registered(),
): ScreenHit[] {
  const { rows, exists } = places;
  const q = screenKey(query);
  if (!q) return [];
  const words = q.split(" ");
  const hits: ScreenHit[] = [];
  const pathless = new Set<string>();
  const labelRank = (label: string, fallback: number) => {
    const key = screenKey(label);
    if (key.includes(q)) return 0;
    const labelWords = key.split(" ");
    return labelWords.some((lw) => words.some((w) => lw.startsWith(w))) ? 1 : fallback;
  };
  for (const row of rows) {
    if (!exists(row.screen) || !allowed(row.screen)) continue;
    const hay = screenKey(`${row.label} ${row.keywords} ${row.where}`);
    if (!words.every((word) => hay.includes(word))) continue;
    if (!row.path) pathless.add(row.screen);
    hits.push({ ...row, rank: labelRank(row.label, 2) });
  }
  for (const info of places.screens) {
    if (HIDDEN_FROM_SEARCH.has(info.id) || pathless.has(info.id)) continue;
    if (!exists(info.id) || !allowed(info.id)) continue;
    const hay = screenKey(`${info.title} ${places.keywords[info.id] ?? ""}`);
    if (!words.every((word) => hay.includes(word))) continue;
    hits.push({
      label: info.title,
      screen: info.id,
      path: "",
      where: "",
      rank: labelRank(info.title, 1),
    });
  }
  return hits
    .map((hit, i) => ({ hit, i }))
    .sort((a, b) => a.hit.rank - b.hit.rank || a.i - b.i)
    .map(({ hit }) => hit);
}
