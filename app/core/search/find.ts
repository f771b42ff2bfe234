// The searches over business records. Core cannot read the business modules, so each module
// registers its groups: the general search screen's groups and the quick search's groups.
// Normalised texts are cached per record object (records are never changed in place), so a
// keystroke only compares texts.
import type { PermissionGroup } from "../permissions";
import { matchKey } from "../values";

export interface FoundRow {
  readonly key: string;
  /** The first line: a description, a name or a number. */
  readonly title: string;
  readonly detail?: string;
  /** User data shown before the detail (a party or box name), left alone by English mode. */
  readonly who?: string;
  /** Amount or balance, shown at the end of the line. */
  readonly figure?: string;
  /** Fuzzy score of a name match (quick search groups). */
  readonly score?: number;
  /** True when the title is user data that English mode must leave alone. */
  readonly data?: boolean;
  readonly open?: (navigate: (screen: string) => void) => void;
}

export interface FindResult {
  readonly count: number;
  readonly rows: readonly FoundRow[];
}

export interface FindGroup {
  readonly id: string;
  readonly title: string;
  readonly order: number;
  /** Permission group the user needs to see this group. */
  readonly perm: PermissionGroup;
  /** Every match counted, the first `limit` rows built; `q` is reduced with the match key. */
  readonly search: (q: string, limit: number) => FindResult;
}

const findGroups = new Map<string, FindGroup>();
const quickGroups = new Map<string, FindGroup>();

export function registerFindGroup(group: FindGroup): void {
  findGroups.set(group.id, group);
}

/** A group of the header's quick search; `q` is the raw query there (fuzzy names). */
export function registerQuickGroup(group: FindGroup): void {
  quickGroups.set(group.id, group);
}

const byOrder = (a: FindGroup, b: FindGroup) => a.order - b.order;

export const FIND_SHOWN = 15;

export interface GroupResult extends FindResult {
  readonly group: FindGroup;
}

/** The general search: every group the user may see, non-empty ones only. */
export function runFind(
  query: string,
  may: (perm: PermissionGroup) => boolean,
  limit: number = FIND_SHOWN,
): GroupResult[] {
  const q = matchKey(query);
  if (!q) return [];
  return [...findGroups.values()]
    .sort(byOrder)
    .filter((group) => may(group.perm))
    .map((group) => ({ group, ...group.search(q, limit) }))
    .filter((result) => result.count > 0);
}

export function runQuick(query: string, may: (perm: PermissionGroup) => boolean): GroupResult[] {
  if (!query.trim()) return [];
  return [...quickGroups.values()]
    .sort(byOrder)
    .filter((group) => may(group.perm))
    .map((group) => ({ group, ...group.search(query, 6) }))
    .filter((result) => result.count > 0);
}

const SEPARATOR = "\u0001";
// One cache per list of fields, so one record can be searched by different fields.
const caches = new WeakMap<object, WeakMap<object, string>>();

/**
 * The record's listed fields, each turned into text and reduced with the match key, joined so
 * that a query can only match inside one field. Cached per record object and list of fields
 * (pass the same function each time).
 */
export function searchText(record: object, fields: (record: never) => readonly unknown[]): string {
  let texts = caches.get(fields);
  if (!texts) {
    texts = new WeakMap();
    caches.set(fields, texts);
  }
  let text = texts.get(record);
  if (text === undefined) {
    text = (fields as (record: object) => readonly unknown[])(record)
      .map((field) => (field == null ? "" : matchKey(String(field))))
      .join(SEPARATOR);
    texts.set(record, text);
  }
  return text;
}

/**
 * Collects matches in the order given, newest first when `newestFirst`: counts every match and
 * keeps the rows of the first `limit` only.
 */
export function collect<T>(
  records: Iterable<T>,
  matches: (record: T) => boolean,
  row: (record: T) => FoundRow,
  limit: number,
  newestFirst = false,
): FindResult {
  const hits: T[] = [];
  let count = 0;
  for (const record of records) {
    if (!matches(record)) continue;
    count += 1;
    if (newestFirst) {
      hits.push(record);
      if (hits.length > limit) hits.shift();
    } else if (hits.length < limit) hits.push(record);
  }
  if (newestFirst) hits.reverse();
  return { count, rows: hits.map(row) };
}
