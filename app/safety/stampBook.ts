// How the synchronisation stamps are stored: a list whose first element holds the device's
// times (`mod`, `hi` and any other member) and whose other elements are buckets of one map
// each (record stamps, tombstones, revive times), an id always in the same bucket. A posting
// replaces the few buckets its ids fall in and the head, so the store rewrites only the chunks
// around them, never the whole map; unchanged buckets stay the same objects. The sync file and
// the backup document still carry whole maps: those are assembled when asked for, once per
// stored value.

export type TimeMap = Readonly<Record<string, number>>;

/** The three maps, by the names the files use. */
export type MapName = "stamps" | "tomb" | "rev";
export const MAP_NAMES: readonly MapName[] = ["stamps", "tomb", "rev"];

/**
 * Buckets per map. The store estimates an array of up to 200 elements by measuring each new
 * element, so the whole book stays below that (3 × 64 + the head).
 */
export const BUCKETS = 64;

export interface Bucket {
  readonly k: MapName;
  readonly b: number;
  readonly m: TimeMap;
}

export type Head = Readonly<Record<string, unknown>> & {
  readonly mod: number;
  readonly hi: number;
};

/** The stored value: the head, then BUCKETS buckets of each map in MAP_NAMES order. */
export type Book = readonly [Head, ...Bucket[]];

/** The bucket an id falls in: FNV-1a over its UTF-16 units. */
export function bucketOf(id: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < id.length; i++) {
    h ^= id.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return (h >>> 0) % BUCKETS;
}

const slotOf = (name: MapName, bucket: number) => 1 + MAP_NAMES.indexOf(name) * BUCKETS + bucket;

/** A writable map without a prototype, so an id such as "__proto__" is a member like any other. */
export function emptyTimes(): Record<string, number> {
  return Object.create(null) as Record<string, number>;
}

function ownTimes(value: unknown): Record<string, number> {
  const out = emptyTimes();
  if (typeof value !== "object" || value === null || Array.isArray(value)) return out;
  for (const [id, t] of Object.entries(value)) if (typeof t === "number") out[id] = t;
  return out;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** True for a value in the stored list shape (against the older single object). */
export function isBook(value: unknown): value is Book {
  return Array.isArray(value) && value.length === 1 + MAP_NAMES.length * BUCKETS;
}

function sameTimes(a: TimeMap, b: TimeMap): boolean {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  for (const id of keys) if (!Object.hasOwn(b, id) || b[id] !== a[id]) return false;
  return true;
}

/**
 * The book holding these maps and other members; a bucket whose content equals the previous
 * book's is that same object, so the store keeps its chunk.
 */
export function toBook(meta: object, previous?: unknown): Book {
  const { stamps, tomb, rev, ...rest } = meta as Readonly<Record<string, unknown>>;
  const mod = typeof rest.mod === "number" ? rest.mod : 0;
  const maps: Record<MapName, unknown> = { stamps, tomb, rev };
  const old = isBook(previous) ? previous : undefined;
  const head = { ...rest, mod, hi: typeof rest.hi === "number" ? rest.hi : mod };
  const book: unknown[] = [head];
  for (const name of MAP_NAMES) {
    const parts: Record<string, number>[] = [];
    for (let b = 0; b < BUCKETS; b++) parts.push(emptyTimes());
    const source = ownTimes(maps[name]);
    for (const id of Object.keys(source)) {
      parts[bucketOf(id)]![id] = source[id]!;
      // A value written before `hi` was kept: the largest time it holds is the highest seen.
      if (typeof rest.hi !== "number" && source[id]! > head.hi) head.hi = source[id]!;
    }
    parts.forEach((m, b) => {
      const was = old?.[slotOf(name, b)] as Bucket | undefined;
      book.push(was && sameTimes(was.m, m) ? was : { k: name, b, m });
    });
  }
  return book as unknown as Book;
}

// Whole maps are assembled once per stored value: the book is immutable, so the same list has
// the same maps.
const assembled = new WeakMap<object, Record<MapName, TimeMap>>();

/** The whole maps of a book. */
export function bookMaps(book: Book): Record<MapName, TimeMap> {
  const known = assembled.get(book);
  if (known) return known;
  const out = {} as Record<MapName, Record<string, number>>;
  for (const name of MAP_NAMES) {
    const map = emptyTimes();
    for (let b = 0; b < BUCKETS; b++) {
      const bucket = book[slotOf(name, b)] as Bucket | undefined;
      const m = isRecord(bucket?.m) ? bucket.m : {};
      for (const id of Object.keys(m)) if (typeof m[id] === "number") map[id] = m[id];
    }
    out[name] = map;
  }
  assembled.set(book, out);
  return out;
}

/** The time a map of the book holds for an id, reading only the id's bucket. */
export function bookTime(book: Book, name: MapName, id: string): number | undefined {
  const bucket = book[slotOf(name, bucketOf(id))] as Bucket | undefined;
  const m = bucket?.m;
  if (!isRecord(m) || !Object.hasOwn(m, id)) return undefined;
  const t = m[id];
  return typeof t === "number" ? t : undefined;
}

/** Times to set (a number) or remove (undefined), per map. */
export type BookEdits = Partial<Record<MapName, ReadonlyMap<string, number | undefined>>>;

/**
 * The book after these edits and head members: only the buckets an edit falls in are copied,
 * each once; every other element is the same object as before.
 */
export function editBook(book: Book, edits: BookEdits, head: Partial<Head>): Book {
  const next = book.slice() as unknown as unknown[];
  next[0] = { ...book[0], ...head };
  for (const name of MAP_NAMES) {
    const changes = edits[name];
    if (!changes) continue;
    const copies = new Map<number, Record<string, number>>();
    for (const [id, t] of changes) {
      const b = bucketOf(id);
      let m = copies.get(b);
      if (!m) {
        m = ownTimes((book[slotOf(name, b)] as Bucket | undefined)?.m);
        copies.set(b, m);
      }
      if (t === undefined) delete m[id];
      else m[id] = t;
    }
    for (const [b, m] of copies) next[slotOf(name, b)] = { k: name, b, m };
  }
  return next as unknown as Book;
}
