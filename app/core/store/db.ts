// The IndexedDB side of the store: one shared connection and the few transactions the engine
// needs. Every function reports failure by rejecting; the engine turns that into status.

export const DB_NAME = "kelvor";
export const DB_VERSION = 1;
export const OBJECT_STORE = "r";

export interface MetaRecord {
  readonly n: number;
  readonly hs: readonly string[];
  readonly seq: number;
  readonly t: "a" | "o";
  readonly at: number;
}

export function metaKey(name: string): string {
  return name + ":m";
}

export function chunkKey(name: string, index: number): string {
  return name + ":" + index;
}

export function errorText(error: unknown): string {
  if (
    error instanceof Error ||
    (typeof DOMException !== "undefined" && error instanceof DOMException)
  ) {
    return error.message || error.name;
  }
  return String(error);
}

function asError(error: unknown, fallback: string): Error {
  if (error instanceof Error) return error;
  if (error == null) return new Error(fallback);
  return new Error(errorText(error));
}

export function hasIndexedDb(): boolean {
  return typeof globalThis.indexedDB !== "undefined" && globalThis.indexedDB !== null;
}

// One open request per page; an open that failed stays failed until the page reloads.
let opening: Promise<IDBDatabase> | null = null;
let opened: IDBDatabase | null = null;

export function openDatabase(): Promise<IDBDatabase> {
  opening ??= new Promise<IDBDatabase>((resolve, reject) => {
    if (!hasIndexedDb()) {
      reject(new Error("noidb"));
      return;
    }
    let request: IDBOpenDBRequest;
    try {
      request = globalThis.indexedDB.open(DB_NAME, DB_VERSION);
    } catch (error) {
      reject(asError(error, "open"));
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(OBJECT_STORE)) db.createObjectStore(OBJECT_STORE);
    };
    request.onsuccess = () => {
      const db = request.result;
      // Let a wipe from another page delete the database instead of staying blocked.
      db.onversionchange = () => db.close();
      opened = db;
      resolve(db);
    };
    request.onerror = () => reject(asError(request.error, "open"));
    request.onblocked = () => reject(new Error("blocked"));
  });
  return opening;
}

/** Closes the connection and refuses every later open (used before deleting the database). */
export function closeDatabase(): void {
  opened?.close();
  opened = null;
  const refused = Promise.reject(new Error("closed"));
  refused.catch(() => undefined);
  opening = refused;
}

/** Forgets the connection so the next open starts afresh; for tests that swap the factory. */
export function forgetDatabase(): void {
  opened?.close();
  opened = null;
  opening = null;
}

export function isMetaRecord(value: unknown): value is MetaRecord {
  if (typeof value !== "object" || value === null) return false;
  const meta = value as Record<string, unknown>;
  return (
    typeof meta.n === "number" &&
    Number.isInteger(meta.n) &&
    meta.n >= 0 &&
    Array.isArray(meta.hs) &&
    typeof meta.seq === "number" &&
    (meta.t === "a" || meta.t === "o")
  );
}

export interface StoredRecords {
  /** The raw meta record, undefined when the key has none. */
  readonly meta: unknown;
  /** Raw chunk records 0..n-1 (only read when the meta record is well formed). */
  readonly chunks: readonly unknown[];
}

function settle<T>(tx: IDBTransaction, result: () => T): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    tx.oncomplete = () => resolve(result());
    tx.onerror = () => reject(asError(tx.error, "transaction"));
    tx.onabort = () => reject(asError(tx.error, "abort"));
  });
}

/** Reads the meta record and all chunks of a key in one read transaction. */
export function readRecords(db: IDBDatabase, name: string): Promise<StoredRecords> {
  const tx = db.transaction(OBJECT_STORE, "readonly");
  const store = tx.objectStore(OBJECT_STORE);
  let meta: unknown = undefined;
  const chunks: unknown[] = [];
  const done = settle(tx, () => ({ meta, chunks }));
  const metaRequest = store.get(metaKey(name));
  metaRequest.onsuccess = () => {
    meta = metaRequest.result;
    if (!isMetaRecord(meta)) return;
    for (let i = 0; i < meta.n; i++) {
      const index = i;
      const request = store.get(chunkKey(name, index));
      request.onsuccess = () => {
        chunks[index] = request.result;
      };
    }
  };
  return done;
}

export function readMeta(db: IDBDatabase, name: string): Promise<unknown> {
  const tx = db.transaction(OBJECT_STORE, "readonly");
  const request = tx.objectStore(OBJECT_STORE).get(metaKey(name));
  return settle(tx, () => request.result as unknown);
}

export interface ChunkWrite {
  readonly name: string;
  /** Chunk strings to put, by position. */
  readonly changed: readonly { readonly index: number; readonly str: string }[];
  readonly n: number;
  readonly hs: readonly string[];
  readonly t: "a" | "o";
  /** Stored count and sequence when the engine knows them; otherwise read from the meta record. */
  readonly known: { readonly n: number; readonly seq: number } | null;
}

/**
 * The journal of small keys: for each small key a posting changed together with large keys,
 * the value text it was given and the sequence number of the commit that carried it. It is one
 * record, written in the same transaction as the large keys, so a posting's small keys are on
 * disk exactly when its large keys are.
 */
export const JOURNAL_KEY = "~journal";

export interface JournalEntry {
  readonly text: string;
  readonly seq: number;
}

export type Journal = Readonly<Record<string, JournalEntry>>;

/** The stored journal; anything malformed reads as empty entries left out. */
export function journalOf(value: unknown): Journal {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  const out: Record<string, JournalEntry> = {};
  for (const [name, entry] of Object.entries(value)) {
    const e = entry as Partial<JournalEntry> | null;
    if (e && typeof e.text === "string" && typeof e.seq === "number") {
      out[name] = { text: e.text, seq: e.seq };
    }
  }
  return out;
}

export function readJournal(db: IDBDatabase): Promise<Journal> {
  const tx = db.transaction(OBJECT_STORE, "readonly");
  const request = tx.objectStore(OBJECT_STORE).get(JOURNAL_KEY);
  return settle(tx, () => journalOf(request.result));
}

/**
 * Drops journal entries whose value localStorage is known to hold. An entry is only dropped
 * when it still carries the given sequence number: another page may have journaled a newer one.
 */
export function dropJournalEntries(
  db: IDBDatabase,
  drops: Readonly<Record<string, number>>,
): Promise<void> {
  const tx = db.transaction(OBJECT_STORE, "readwrite", { durability: "strict" });
  const store = tx.objectStore(OBJECT_STORE);
  const done = settle(tx, () => undefined);
  const request = store.get(JOURNAL_KEY);
  request.onsuccess = () => {
    const journal: Record<string, JournalEntry> = { ...journalOf(request.result) };
    let changed = false;
    for (const [name, seq] of Object.entries(drops)) {
      if (journal[name]?.seq === seq) {
        delete journal[name];
        changed = true;
      }
    }
    if (!changed) return;
    if (Object.keys(journal).length === 0) store.delete(JOURNAL_KEY);
    else store.put(journal, JOURNAL_KEY);
  };
  return done;
}

/** Raised when a key's stored sequence is not the one this page last wrote or loaded. */
export class WriteConflict extends Error {
  constructor(readonly names: readonly string[]) {
    super("conflict:" + names.join(","));
    this.name = "WriteConflict";
  }
}

/**
 * Writes several keys in one read-write transaction: for each, its changed chunks, the removal
 * of chunks past its new count and its meta record. Either every key is stored or none is.
 * A key whose stored sequence differs from the known one was written by another page; then
 * nothing is written and the promise rejects with a WriteConflict naming those keys.
 * Journal entries (small keys of the same postings) are put into the journal record in the
 * same transaction. Resolves with the new sequence number of each key, in order.
 */
export function commitMany(
  db: IDBDatabase,
  writes: readonly ChunkWrite[],
  journal: Journal = {},
): Promise<number[]> {
  return new Promise<number[]>((resolve, reject) => {
    let failed = false;
    const seqs: number[] = writes.map(() => 0);
    const conflicts: string[] = [];
    let tx: IDBTransaction;
    try {
      // A completed commit must survive the app being killed right after it: ask the engine
      // to put it on disk before reporting it complete.
      tx = db.transaction(OBJECT_STORE, "readwrite", { durability: "strict" });
    } catch (error) {
      reject(asError(error, "transaction"));
      return;
    }
    const fail = (error: unknown, fallback: string) => {
      if (failed) return;
      failed = true;
      reject(error instanceof WriteConflict ? error : asError(error, fallback));
      try {
        tx.abort();
      } catch {
        // already finished or aborted
      }
    };
    tx.oncomplete = () => {
      if (!failed) resolve(seqs);
    };
    tx.onerror = () => fail(tx.error, "write");
    tx.onabort = () => fail(tx.error, "abort");
    const store = tx.objectStore(OBJECT_STORE);
    const journaled = Object.keys(journal).length > 0;
    let waiting = writes.length + (journaled ? 1 : 0);
    let storedJournal: Journal = {};
    // Nothing is put before every meta record was read and matched, so a conflict leaves the
    // stored keys exactly as the other page wrote them.
    const olds: { n: number; seq: number }[] = writes.map(() => ({ n: 0, seq: 0 }));
    const writeAll = () => {
      if (conflicts.length) {
        fail(new WriteConflict(conflicts), "conflict");
        return;
      }
      try {
        writes.forEach((write, i) => {
          const old = olds[i]!;
          for (const chunk of write.changed)
            store.put(chunk.str, chunkKey(write.name, chunk.index));
          for (let c = write.n; c < old.n; c++) store.delete(chunkKey(write.name, c));
          const seq = old.seq + 1;
          seqs[i] = seq;
          const meta: MetaRecord = { n: write.n, hs: write.hs, seq, t: write.t, at: Date.now() };
          store.put(meta, metaKey(write.name));
        });
        if (journaled) store.put({ ...storedJournal, ...journal }, JOURNAL_KEY);
        // Tell the database nothing more follows, so a write started while the page is being
        // closed can still commit.
        tx.commit?.();
      } catch (error) {
        fail(error, "write");
      }
    };
    if (waiting === 0) {
      writeAll();
      return;
    }
    try {
      if (journaled) {
        const request = store.get(JOURNAL_KEY);
        request.onsuccess = () => {
          storedJournal = journalOf(request.result);
          waiting -= 1;
          if (waiting === 0) writeAll();
        };
      }
      writes.forEach((write, i) => {
        const request = store.get(metaKey(write.name));
        request.onsuccess = () => {
          const stored: unknown = request.result;
          const old = isMetaRecord(stored) ? { n: stored.n, seq: stored.seq } : { n: 0, seq: 0 };
          if (write.known && write.known.seq !== old.seq) conflicts.push(write.name);
          // The stored count decides which chunks to delete, whatever this page believed.
          olds[i] = old;
          waiting -= 1;
          if (waiting === 0) writeAll();
        };
      });
    } catch (error) {
      fail(error, "write");
    }
  });
}

/** Writes one key; see commitMany. Resolves with the new sequence number. */
export async function commitChunks(db: IDBDatabase, write: ChunkWrite): Promise<number> {
  const [seq] = await commitMany(db, [write]);
  return seq ?? 0;
}

/** Removes the meta record and every chunk of a key in one transaction. */
export function deleteRecords(db: IDBDatabase, name: string): Promise<void> {
  const tx = db.transaction(OBJECT_STORE, "readwrite", { durability: "strict" });
  const store = tx.objectStore(OBJECT_STORE);
  const done = settle(tx, () => undefined);
  const request = store.get(metaKey(name));
  request.onsuccess = () => {
    const meta: unknown = request.result;
    const count = isMetaRecord(meta) ? meta.n : 0;
    for (let i = 0; i < count; i++) store.delete(chunkKey(name, i));
    store.delete(metaKey(name));
  };
  return done;
}
