// Drug names for item suggestions, from the page script "drugs.js" when the served tree has
// it. The script sets a global catalogue; it is loaded on first need, and a failed load is
// tried again on the next need. Suggestions are on only when the user ticked them.
import { searchKey } from "../core/values";
import { storeStorage } from "../core/store";

export const DRUGS_KEY = "acct.drugs.v1";
export const DRUGS_MISSING = "فهرس الأدوية مش متضمن في النسخة دي.";
export const DRUGS_FAILED = "فهرس الأدوية مش متاح دلوقتي. جرّب تاني بعد ما الصفحة تتحمل.";
export const DRUGS_NOTE =
  "اقتراحات من فهرس أدوية مصر (لقطة يونيو 2026، آخر تحديث منشور). راجع الاسم والتركيز بنفسك، والسعر بتكتبه إنت.";
export const DRUG_PREFIX = "فهرس الأدوية · ";

/** A row: trade name, Arabic name, active ingredients, category index. */
export type DrugRow = readonly [string, string, string, number];

export interface DrugCatalogue {
  readonly v: string;
  readonly src: string;
  readonly c: readonly string[];
  readonly r: readonly DrugRow[];
}

export interface PreparedCatalogue extends DrugCatalogue {
  /** Search key of each row's names and ingredients, in row order. */
  readonly k: readonly string[];
}

export interface DrugSuggestion {
  readonly name: string;
  readonly info: string;
}

declare global {
  interface Window {
    __KV_DRUGS?: DrugCatalogue;
  }
}

export function prepareCatalogue(raw: DrugCatalogue): PreparedCatalogue {
  return { ...raw, k: raw.r.map((row) => searchKey(`${row[0]} ${row[1]} ${row[2]}`)) };
}

const HIT_LIMIT = 400;

/** Up to 8 drugs whose key holds every word of the query, those starting with its first word first. */
export function drugSuggestions(catalogue: PreparedCatalogue, query: string): DrugSuggestion[] {
  const words = searchKey(query).split(" ").filter(Boolean);
  if (!words.length) return [];
  const hits: number[] = [];
  for (let i = 0; i < catalogue.r.length && hits.length < HIT_LIMIT; i++) {
    const key = catalogue.k[i]!;
    if (words.every((word) => key.includes(word))) hits.push(i);
  }
  const first = words[0]!;
  const rank = (i: number) => (catalogue.k[i]!.startsWith(first) ? 0 : 1);
  // The sort is stable, so file order stays within each rank.
  return hits
    .sort((a, b) => rank(a) - rank(b))
    .slice(0, 8)
    .map((i) => {
      const row = catalogue.r[i]!;
      const info = [row[2].toLowerCase(), catalogue.c[row[3]] ?? ""].filter(Boolean).join(" · ");
      return { name: row[0], info: info.slice(0, 70) };
    });
}

/**
 * The drug section's list: rows by trade name, narrowed to a first letter (Latin capitals
 * only) and to rows whose key holds every typed word.
 */
export function drugSectionRows(
  catalogue: PreparedCatalogue,
  letter: string,
  query: string,
): DrugSuggestion[] {
  const words = searchKey(query).split(" ").filter(Boolean);
  const rows: { name: string; info: string }[] = [];
  catalogue.r.forEach((row, i) => {
    if (letter && row[0].trim().charAt(0).toUpperCase() !== letter) return;
    if (!words.every((word) => catalogue.k[i]!.includes(word))) return;
    const info = [row[1], row[2].toLowerCase(), catalogue.c[row[3]] ?? ""].filter(Boolean);
    rows.push({ name: row[0], info: info.join(" · ").slice(0, 70) });
  });
  return rows.sort((a, b) => a.name.localeCompare(b.name, "en"));
}

/** The Latin capitals that start some trade name, for the drug section's letter bar. */
export function drugLetters(catalogue: PreparedCatalogue): string[] {
  const found = new Set<string>();
  for (const row of catalogue.r) {
    const first = row[0].trim().charAt(0).toUpperCase();
    if (first >= "A" && first <= "Z") found.add(first);
  }
  return [...found].sort();
}

export const DRUG_PAGE = 100;

/** Whether the user turned drug suggestions on. */
export function drugsEnabled(storage: Pick<Storage, "getItem"> = storeStorage): boolean {
  try {
    return storage.getItem(DRUGS_KEY) === "1";
  } catch {
    return false;
  }
}

let loaded: PreparedCatalogue | null = null;
let loading: Promise<PreparedCatalogue | null> | null = null;

/** The catalogue, loading "drugs.js" on first need; null when it cannot be had now. */
export function loadDrugs(doc: Document = document): Promise<PreparedCatalogue | null> {
  if (loaded) return Promise.resolve(loaded);
  if (loading) return loading;
  loading = new Promise<PreparedCatalogue | null>((done) => {
    const finish = () => {
      const raw = window.__KV_DRUGS;
      loaded = raw && Array.isArray(raw.r) ? prepareCatalogue(raw) : null;
      // A failed load is retried on the next need.
      loading = null;
      done(loaded);
    };
    if (window.__KV_DRUGS) return finish();
    const script = doc.createElement("script");
    script.src = "drugs.js";
    script.async = true;
    script.onload = finish;
    script.onerror = () => {
      script.remove();
      loading = null;
      done(null);
    };
    doc.head.appendChild(script);
  });
  return loading;
}

/** Whether the served tree carries the catalogue at all. */
export async function drugsShipped(): Promise<boolean> {
  try {
    const answer = await fetch("drugs.js", { method: "HEAD" });
    return answer.ok;
  } catch {
    return false;
  }
}

/** Forgets a loaded catalogue; for tests. */
export function resetDrugs(): void {
  loaded = null;
  loading = null;
}
