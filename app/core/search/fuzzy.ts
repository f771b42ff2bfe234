// The fuzzy score that ranks names against a typed query, forgiving Arabic letter variants,
// diacritics, partial words and small misspellings.
import { nameKey } from "../values";

function pairs(text: string): string[] {
  const joined = text.replace(/ /g, "");
  const out: string[] = [];
  for (let i = 0; i + 1 < joined.length; i++) out.push(joined.slice(i, i + 2));
  return out;
}

/** 0–100; both sides are reduced with the name key first. */
export function fuzzyScore(query: string, name: string): number {
  const q = nameKey(query);
  const n = nameKey(name);
  return fuzzyKeys(q, n);
}

// Names repeat from keystroke to keystroke: their keys and letter pairs are kept, so typing
// over thousands of names compares texts instead of reducing every name again.
const KEPT_NAMES = 50_000;
const nameKeys = new Map<string, string>();
const namePairSets = new Map<string, ReadonlySet<string>>();

function kept<V>(map: Map<string, V>, key: string, make: () => V): V {
  let value = map.get(key);
  if (value === undefined) {
    if (map.size >= KEPT_NAMES) map.clear();
    value = make();
    map.set(key, value);
  }
  return value;
}

function keyOfName(name: string): string {
  return kept(nameKeys, name, () => nameKey(name));
}

/** The score of a query and a name already reduced with the name key. */
export function fuzzyKeys(q: string, n: string): number {
  if (!q || !n) return 0;
  if (n.startsWith(q)) return 100;
  if (n.includes(q)) return 90;
  const words = q.split(" ").filter(Boolean);
  if (words.length > 1 && words.every((word) => n.includes(word))) return 80;
  const queryPairs = pairs(q);
  if (queryPairs.length < 2) return 0;
  const namePairs = kept(namePairSets, n, () => new Set(pairs(n)));
  const found = queryPairs.filter((pair) => namePairs.has(pair)).length;
  const r = found / queryPairs.length;
  return r >= 0.6 ? Math.round(r * 60) : 0;
}

/** The records with a positive score, best first (ties keep their order), at most `limit`. */
export function topByScore<T>(
  query: string,
  records: readonly T[],
  nameOf: (record: T) => string,
  limit: number,
): { record: T; score: number }[] {
  const q = nameKey(query);
  if (!q) return [];
  const scored: { record: T; score: number; i: number }[] = [];
  records.forEach((record, i) => {
    const score = fuzzyKeys(q, keyOfName(nameOf(record)));
    if (score > 0) scored.push({ record, score, i });
  });
  scored.sort((a, b) => b.score - a.score || a.i - b.i);
  return scored.slice(0, limit).map(({ record, score }) => ({ record, score }));
}
