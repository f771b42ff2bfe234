// Pure pieces of the large-key layout: chunk grouping, chunk hashes, element texts and the
// size estimate. Nothing here touches storage.

/** A chunk is closed after the element that brings its text length to this many UTF-16 units. */
export const CHUNK_UNITS = 262_144;

/** Blob texts are cut into pieces of this many characters. */
export const BLOB_PIECE = 200_000;

/** One stored chunk as the write state remembers it. */
export interface StoredChunk {
  /** The element objects the chunk was built from; null for the single chunk of a non-array value. */
  readonly refs: readonly unknown[] | null;
  readonly str: string;
  readonly hash: string;
  /**
   * True when something may follow the chunk: its texts reached CHUNK_UNITS, or it was ended
   * where a stored chunk could be reused. Only the open tail of an array takes appended elements.
   */
  readonly closed: boolean;
}

export interface ChunkPlan {
  readonly t: "a" | "o";
  readonly chunks: readonly StoredChunk[];
  /** Positions whose chunk string must be written. */
  readonly changed: readonly number[];
}

/** FNV-1a (32 bit) over UTF-16 code units, in base 36, then ":" and the length. */
export function chunkHash(text: string): string {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return (h >>> 0).toString(36) + ":" + text.length;
}

// Records are never changed in place, so an element that is the same object as last time has
// the same JSON text; caching by identity makes re-chunking a large array cheap.
const elementTexts = new WeakMap<object, string>();

/** JSON text of one array element, as JSON.stringify would write it inside an array. */
export function elementText(element: unknown): string {
  if (typeof element === "object" && element !== null) {
    const cached = elementTexts.get(element);
    if (cached !== undefined) return cached;
    const text = JSON.stringify(element) ?? "null";
    elementTexts.set(element, text);
    return text;
  }
  return JSON.stringify(element) ?? "null";
}

function makeChunk(
  refs: readonly unknown[],
  texts: readonly string[],
  sum: number,
  followed: boolean,
): StoredChunk {
  const str = "[" + texts.join(",") + "]";
  return { refs, str, hash: chunkHash(str), closed: followed || sum >= CHUNK_UNITS };
}

function sameRefs(stored: readonly unknown[], items: readonly unknown[], start: number): boolean {
  if (start + stored.length > items.length) return false;
  for (let k = 0; k < stored.length; k++) if (stored[k] !== items[start + k]) return false;
  return true;
}

/** The chunk's text length without its brackets and commas: the sum of its element texts. */
function elementUnits(chunk: StoredChunk): number {
  const count = chunk.refs?.length ?? 0;
  return chunk.str.length - 2 - Math.max(count - 1, 0);
}

/**
 * Groups a value into chunks, reusing every previous chunk whose elements appear again, in
 * order and as the same objects, wherever they now are: a grown, inserted or removed element
 * rewrites the chunk around it, not every chunk after it. A reused chunk must end where
 * something follows it (it was closed) or at the end of the array. A new chunk is closed after
 * the element that brings it to CHUNK_UNITS, or where a reusable chunk starts; it takes in a
 * following small chunk when both fit in CHUNK_UNITS, so small chunks do not pile up.
 */
export function planChunks(value: unknown, previous: readonly StoredChunk[]): ChunkPlan {
  if (!Array.isArray(value)) {
    const str = JSON.stringify({ v: value === undefined ? null : value });
    return {
      t: "o",
      chunks: [{ refs: null, str, hash: chunkHash(str), closed: true }],
      changed: [0],
    };
  }
  const items: readonly unknown[] = value;
  const byFirst = new Map<unknown, StoredChunk>();
  for (const chunk of previous) {
    if (chunk.refs && chunk.refs.length > 0 && !byFirst.has(chunk.refs[0])) {
      byFirst.set(chunk.refs[0], chunk);
    }
  }
  const reusableAt = (start: number): StoredChunk | undefined => {
    if (items.length === 0) {
      const empty = previous[0];
      return previous.length === 1 && empty?.refs?.length === 0 ? empty : undefined;
    }
    const old = byFirst.get(items[start]);
    if (!old?.refs || !sameRefs(old.refs, items, start)) return undefined;
    return old.closed || start + old.refs.length === items.length ? old : undefined;
  };
  const chunks: StoredChunk[] = [];
  const changed: number[] = [];
  let start = 0;
  do {
    const old = reusableAt(start);
    if (old) {
      chunks.push(old);
      start += old.refs!.length;
      continue;
    }
    const texts: string[] = [];
    let sum = 0;
    let end = start;
    let followed = false;
    while (end < items.length && sum < CHUNK_UNITS) {
      if (end > start) {
        const next = reusableAt(end);
        if (next && sum + elementUnits(next) >= CHUNK_UNITS) {
          followed = true;
          break;
        }
      }
      const text = elementText(items[end]);
      texts.push(text);
      sum += text.length;
      end++;
    }
    chunks.push(makeChunk(items.slice(start, end), texts, sum, followed));
    changed.push(chunks.length - 1);
    start = end;
  } while (start < items.length);
  return { t: "a", chunks, changed };
}

/** Rebuilds a stored chunk from its loaded string and parsed elements. */
export function loadedChunk(
  str: string,
  hash: string,
  parsed: unknown,
  t: "a" | "o",
  followed = false,
): StoredChunk {
  if (t === "o" || !Array.isArray(parsed)) return { refs: null, str, hash, closed: true };
  const count = parsed.length;
  // The chunk text is "[" + element texts joined by "," + "]", so the element lengths sum to:
  const sum = str.length - 2 - Math.max(count - 1, 0);
  return { refs: parsed, str, hash, closed: count > 0 && (followed || sum >= CHUNK_UNITS) };
}

/** Cuts a blob text into pieces; an empty text gives one empty piece. */
export function cutPieces(text: string): string[] {
  if (text.length === 0) return [""];
  const pieces: string[] = [];
  for (let i = 0; i < text.length; i += BLOB_PIECE) pieces.push(text.slice(i, i + BLOB_PIECE));
  return pieces;
}

function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c <= 0xdbff) {
      bytes += 4;
      i++;
    } else bytes += 3;
  }
  return bytes;
}

function listLength(element: unknown, member: "e" | "m"): number | null {
  if (typeof element !== "object" || element === null) return null;
  const list = (element as Record<string, unknown>)[member];
  return Array.isArray(list) ? list.length : null;
}

// UTF-8 length of an object's JSON text, by identity: records are never changed in place, so a
// posting measures only the objects it made and finds the rest here.
const jsonSizes = new WeakMap<object, number>();

function isNested(value: unknown): boolean {
  return typeof value === "object" && value !== null;
}

/** UTF-8 length of JSON.stringify(value) ("" for a value it leaves out). */
function jsonBytes(value: unknown): number {
  if (typeof value !== "object" || value === null) {
    return utf8Length(JSON.stringify(value) ?? "");
  }
  const known = jsonSizes.get(value);
  if (known !== undefined) return known;
  let bytes: number;
  if (typeof (value as { toJSON?: unknown }).toJSON === "function") {
    bytes = utf8Length(JSON.stringify(value) ?? "");
  } else if (Array.isArray(value)) {
    bytes = 2 + Math.max(value.length - 1, 0);
    for (const element of value as readonly unknown[]) {
      // An element JSON leaves out is written as null inside an array.
      bytes += isNested(element) ? jsonBytes(element) : jsonBytes(element) || 4;
    }
  } else {
    const members = Object.entries(value);
    if (!members.some(([, member]) => isNested(member))) {
      // A flat record is measured in one native pass.
      bytes = utf8Length(JSON.stringify(value) ?? "");
    } else {
      bytes = 2;
      let written = 0;
      for (const [name, member] of members) {
        const size = jsonBytes(member);
        if (size === 0 && !isNested(member)) continue;
        bytes += utf8Length(JSON.stringify(name)) + 1 + size + (written > 0 ? 1 : 0);
        written += 1;
      }
    }
  }
  jsonSizes.set(value, bytes);
  return bytes;
}

/**
 * Size estimate compared with the storage limit. Big arrays are estimated from counts so that
 * a check before every change never serialises tens of thousands of records; other values
 * measure only the objects not measured before.
 */
export function sizeEstimate(value: unknown): number {
  if (Array.isArray(value) && value.length > 200) {
    let total = 0;
    for (const element of value) {
      const members = listLength(element, "e") ?? listLength(element, "m");
      total += 160 + (members === null ? 60 : 110 * members);
    }
    return total;
  }
  return jsonBytes(value);
}
