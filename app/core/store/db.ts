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

/** Writes changed chunks, removes chunks past the new count and writes the meta record, in one transaction. Resolves with the new sequence number. */
export function commitChunks(db: IDBDatabase, write: ChunkWrite): Promise<number> {
  return new Promise<number>((resolve, reject) => {
    let failed = false;
    let seq = 0;
    let tx: IDBTransaction;
    try {
      tx = db.transaction(OBJECT_STORE, "readwrite");
    } catch (error) {
      reject(asError(error, "transaction"));
      return;
    }
    const fail = (error: unknown, fallback: string) => {
      if (failed) return;
      failed = true;
      reject(asError(error, fallback));
      try {
        tx.abort();
      } catch {
        // already finished or aborted
      }
    };
    tx.oncomplete = () => {
      if (!failed) resolve(seq);
    };
    tx.onerror = () => fail(tx.error, "write");
    tx.onabort = () => fail(tx.error, "abort");
    const store = tx.objectStore(OBJECT_STORE);
    const finish = (oldN: number, oldSeq: number) => {
      try {
        for (let i = write.n; i < oldN; i++) store.delete(chunkKey(write.name, i));
        seq = oldSeq + 1;
        const meta: MetaRecord = { n: write.n, hs: write.hs, seq, t: write.t, at: Date.now() };
        store.put(meta, metaKey(write.name));
        // Tell the database nothing more follows, so a write started while the page is being
        // closed can still commit.
        tx.commit?.();
      } catch (error) {
        fail(error, "write");
      }
    };
    try {
      for (const chunk of write.changed) store.put(chunk.str, chunkKey(write.name, chunk.index));
      if (write.known) {
        finish(write.known.n, write.known.seq);
      } else {
        const request = store.get(metaKey(write.name));
        request.onsuccess = () => {
          const old: unknown = request.result;
          if (isMetaRecord(old)) finish(old.n, old.seq);
          else finish(0, 0);
        };
      }
    } catch (error) {
      fail(error, "write");
    }
  });
}

/** Removes the meta record and every chunk of a key in one transaction. */
export function deleteRecords(db: IDBDatabase, name: string): Promise<void> {
  const tx = db.transaction(OBJECT_STORE, "readwrite");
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
