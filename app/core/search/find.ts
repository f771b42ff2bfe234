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
/**
 * The reader of a record's listed fields, each turned into text and reduced with the match
 * key, joined so that a query can only match inside one field. Texts are cached per record
 * object, which stays valid because records are never changed in place.
 */
export function textReader<T extends object>(
  fields: (record: T) => readonly unknown[],
): (record: T) => string {
  const texts = new WeakMap<T, string>();
  return (record) => {
    let text = texts.get(record);
    if (text === undefined) {
      text = fields(record)
        .map((field) => (field == null ? "" : matchKey(String(field))))
        .join(SEPARATOR);
      texts.set(record, text);
    }
    return text;
  };
}

/** The last `limit` values pushed, newest first on `newest()`. */
export class LastOnes<T> {
  private readonly ring: T[] = [];
  private next = 0;
  constructor(private readonly limit: number) {}
  push(value: T): void {
    if (this.ring.length < this.limit) this.ring.push(value);
    else this.ring[this.next] = value;
    this.next = (this.next + 1) % this.limit;
  }
  newest(): T[] {
    const n = this.ring.length;
    const out: T[] = [];
    for (let i = 1; i <= n; i++) out.push(this.ring[(this.next - i + n) % n]!);
    return out;
  }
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
  const first: T[] = [];
  const last = new LastOnes<T>(limit);
  let count = 0;
  for (const record of records) {
    if (!matches(record)) continue;
    count += 1;
    if (newestFirst) last.push(record);
    else if (first.length < limit) first.push(record);
  }
  return { count, rows: (newestFirst ? last.newest() : first).map(row) };
}
