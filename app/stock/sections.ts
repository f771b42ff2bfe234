// Item sections. An item's section is only its text `sec`; the catalogue of sections guides
// naming. The user's own sections live in a small store key and, once saved, replace the general list.
import { useSyncExternalStore } from "react";
import { compareNames, nameKey, recordId } from "../core/values";
import { storeStorage } from "../core/store";
import { type Item } from "./items";
import { ACTIVITY_GROUPS, BASE_SECTIONS, FOOD_SECTIONS, type Section } from "./sectionsData";

export type { Section } from "./sectionsData";

export const SECX_KEY = "acct.secx.v1";
export const NO_ROOM = "مفيش مساحة كفاية";
export const BASE_RESTORED = "رجعت الأقسام العامة";
export const ALL_PRESENT = "كل أصناف القسم موجودة بالفعل.";

/** The drug catalogue as a section: its names come from "drugs.js", not from a list. */
export const DRUG_SECTION: Section & { readonly drug: true } = {
  id: "ph-db",
  name: "أدوية بالأسماء التجارية (فهرس مصر)",
  unit: "علبة",
  items: [],
  drug: true,
};

export function groupAddedText(group: string): string {
  return `اتضافت أقسام: ${group}. أقسامك الحالية فضلت زي ما هي.`;
}

export function sectionAddedText(names: readonly string[]): string {
  return names.length === 1
    ? `اتضاف القسم: ${names[0]}`
    : `اتضافت ${names.length} قسم. أقسامك القديمة فضلت زي ما هي.`;
}

export function itemsAddedText(n: number, section: string): string {
  return `تمت إضافة ${n} صنف من قسم ${section}.`;
}

function cleanSection(value: unknown): Section | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.name !== "string") return null;
  return {
    id: typeof raw.id === "string" && raw.id ? raw.id : recordId("sec"),
    name: raw.name,
    unit: typeof raw.unit === "string" ? raw.unit : "",
    items: Array.isArray(raw.items)
      ? raw.items.filter((x): x is string => typeof x === "string")
      : [],
  };
}

/** The user's saved sections; empty when none are saved or the stored text is unreadable. */
export function readUserSections(storage: Pick<Storage, "getItem"> = storeStorage): Section[] {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(SECX_KEY) ?? "null");
    if (!Array.isArray(parsed)) return [];
    return parsed.map(cleanSection).filter((s): s is Section => s !== null);
  } catch {
    return [];
  }
}

// Screens that show sections redraw when the saved list changes here or in another window.
let version = 0;
const listeners = new Set<() => void>();
function changed(): void {
  version++;
  for (const listener of listeners) listener();
}
function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === SECX_KEY || event.key === null) changed();
  };
  window.addEventListener("storage", onStorage);
  return () => {
    listeners.delete(listener);
    window.removeEventListener("storage", onStorage);
  };
}

/** Saves the whole list; "" or the refusal when storage is full. */
export function saveUserSections(
  list: readonly Section[],
  storage: Pick<Storage, "setItem"> = storeStorage,
): string {
  try {
    storage.setItem(SECX_KEY, JSON.stringify(list));
  } catch {
    return NO_ROOM;
  }
  changed();
  return "";
}

/** Deletes the saved list, so the general sections apply again. */
export function clearUserSections(storage: Pick<Storage, "removeItem"> = storeStorage): void {
  try {
    storage.removeItem(SECX_KEY);
  } catch {
    // Nothing saved stays nothing saved.
  }
  changed();
}

/** The user's sections, redrawn on every change. */
export function useUserSections(): Section[] {
  const v = useSyncExternalStore(subscribe, () => version);
  return cachedUser(v);
}
let cache: { v: number; list: Section[] } | null = null;
function cachedUser(v: number): Section[] {
  if (!cache || cache.v !== v) cache = { v, list: readUserSections() };
  return cache.list;
}

/** What the section editor shows: the user's sections, or the general ones when none are saved. */
export function editorSections(user: readonly Section[]): readonly Section[] {
  return user.length ? user : BASE_SECTIONS;
}

/** Every ready-made section: the general ones, the food ones, then those of each business kind. */
export function readySections(): readonly Section[] {
  return [...BASE_SECTIONS, ...FOOD_SECTIONS, ...ACTIVITY_GROUPS.flatMap((g) => g.secs)];
}

/**
 * Merges sections into a saved list: a section already there (same id or name) gains only the
 * item names it lacks (trimmed comparison); an unknown section is appended whole.
 */
export function mergeSections(saved: readonly Section[], incoming: readonly Section[]): Section[] {
  const next = [...saved];
  for (const section of incoming) {
    const at = next.findIndex((s) => s.id === section.id || s.name === section.name);
    if (at < 0) {
      next.push({ ...section, items: [...section.items] });
      continue;
    }
    const have = new Set(next[at]!.items.map((x) => x.trim()));
    const more = section.items.filter((x) => !have.has(x.trim()));
    if (more.length) next[at] = { ...next[at]!, items: [...next[at]!.items, ...more] };
  }
  return next;
}

/**
 * The catalogue that guides naming: the user's sections (or the general ones), the food
 * sections and the ready-made ones. A name is kept only in the first section that lists it;
 * each section's names are in name order.
 */
export function catalogue(user: readonly Section[]): Section[] {
  const seenNames = new Set<string>();
  const seenSections = new Set<string>();
  const out: Section[] = [];
  const all = [
    ...editorSections(user),
    ...FOOD_SECTIONS,
    ...ACTIVITY_GROUPS.flatMap((g) => g.secs),
  ];
  for (const section of all) {
    if (seenSections.has(section.id) || seenSections.has(section.name)) continue;
    seenSections.add(section.id).add(section.name);
    const items: string[] = [];
    for (const name of section.items) {
      const key = nameKey(name);
      if (!key || seenNames.has(key)) continue;
      seenNames.add(key);
      items.push(name.trim());
    }
    out.push({ ...section, items: items.sort(compareNames) });
  }
  return out;
}

export interface CatalogueName {
  readonly name: string;
  readonly key: string;
  readonly section: Section;
}

export function catalogueNames(sections: readonly Section[]): CatalogueName[] {
  return sections.flatMap((section) =>
    section.items.map((name) => ({ name, key: nameKey(name), section })),
  );
}

/**
 * Catalogue names for a typed query: every query word must be in the name. Names starting
 * with the whole query come first, then those with a word starting with the query's first
 * word; shorter names first within a rank. At most `limit`.
 */
export function suggestNames(
  names: readonly CatalogueName[],
  query: string,
  limit = 8,
): CatalogueName[] {
  const q = nameKey(query);
  const words = q.split(" ").filter(Boolean);
  if (!words.length) return [];
  const rank = (key: string) =>
    key.startsWith(q) ? 0 : key.split(" ").some((w) => w.startsWith(words[0]!)) ? 1 : 2;
  return names
    .filter((n) => words.every((w) => n.key.includes(w)))
    .map((n) => ({ n, r: rank(n.key) }))
    .sort((a, b) => a.r - b.r || a.n.key.length - b.n.key.length)
    .slice(0, limit)
    .map((x) => x.n);
}

/**
 * Opens every name of a section that is not an item yet (trimmed exact comparison) as an item
 * with the section's unit and no moves.
 */
export function withSectionItems(
  items: readonly Item[],
  section: Section,
  now: number = Date.now(),
): { items: readonly Item[]; n: number } {
  const have = new Set(items.map((item) => item.name.trim()));
  const added: Item[] = [];
  for (const raw of section.items) {
    const name = raw.trim();
    if (!name || have.has(name)) continue;
    have.add(name);
    added.push({
      id: recordId("i", now),
      ts: now,
      name,
      unit: section.unit,
      m: [],
      sec: section.name,
    });
  }
  return { items: added.length ? [...items, ...added] : items, n: added.length };
}

/** A new section for the editor: it goes first. */
export function newSection(now: number = Date.now()): Section {
  return { id: recordId("sec", now), name: "قسم جديد", unit: "قطعة", items: [] };
}

/** A section's items as typed one per line; blank lines dropped. */
export function itemsFromLines(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
}
