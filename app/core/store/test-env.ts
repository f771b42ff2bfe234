// Test surroundings for the store's unit tests: a fresh in-memory IndexedDB and localStorage
// per test, and a look at what each write transaction put and deleted.

import { IDBFactory, IDBObjectStore } from "fake-indexeddb";
import { vi } from "vitest";
import { resetStoreEngine, writeStateInfo } from "./engine";

export class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  /** The items as last put on disk; writes after it are lost by a power cut. */
  private onDisk = new Map<string, string>();
  failWrites = false;
  /** Puts every write so far on disk, as the browser engine does on its own schedule. */
  sync(): void {
    this.onDisk = new Map(this.items);
  }
  /** A power cut: every write since the last sync is lost. */
  powerCut(): void {
    this.items = new Map(this.onDisk);
  }
  get length(): number {
    return this.items.size;
  }
  clear(): void {
    this.items.clear();
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
  setItem(key: string, value: string): void {
    if (this.failWrites) throw new Error("QuotaExceededError");
    this.items.set(key, String(value));
  }
}

export interface StoreTestEnv {
  readonly storage: MemoryStorage;
  /** The database factory, to open the same database as a new page would. */
  readonly idb: IDBFactory;
  readonly puts: string[];
  readonly deletes: string[];
  /** While true every put throws, as a full or broken database would. */
  failPuts: boolean;
  /** Puts refused while failPuts was set. */
  failedPuts: number;
}

/** Gives the store a fresh database and localStorage, and records every put and delete key. */
export function freshStoreEnv(): StoreTestEnv {
  resetStoreEngine();
  const storage = new MemoryStorage();
  const idb = new IDBFactory();
  vi.stubGlobal("indexedDB", idb);
  vi.stubGlobal("localStorage", storage);
  const env: StoreTestEnv = {
    storage,
    idb,
    puts: [],
    deletes: [],
    failPuts: false,
    failedPuts: 0,
  };
  const put = IDBObjectStore.prototype.put;
  const del = IDBObjectStore.prototype.delete;
  vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (
    this: IDBObjectStore,
    value: unknown,
    key?: IDBValidKey,
  ) {
    if (env.failPuts) {
      env.failedPuts += 1;
      throw new Error("QuotaExceededError");
    }
    env.puts.push(String(key));
    return put.call(this, value, key);
  });
  vi.spyOn(IDBObjectStore.prototype, "delete").mockImplementation(function (
    this: IDBObjectStore,
    key: IDBValidKey | IDBKeyRange,
  ) {
    env.deletes.push(String(key));
    return del.call(this, key);
  });
  return env;
}

/** Reads one record straight from the database, bypassing the engine. */
export function readRecord(key: string): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("kelvor", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("r");
    open.onsuccess = () => {
      const db = open.result;
      const request = db.transaction("r", "readonly").objectStore("r").get(key);
      request.onsuccess = () => {
        db.close();
        resolve(request.result);
      };
      request.onerror = () => reject(request.error);
    };
    open.onerror = () => reject(open.error);
  });
}

/** Writes one record straight into the database, as an outside edit would. */
export function writeRecord(key: string, value: unknown): Promise<void> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("kelvor", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("r");
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction("r", "readwrite");
      tx.objectStore("r").put(value, key);
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  });
}

/** Waits (in real time) until no write of the key is running. */
export async function writesSettled(name: string): Promise<void> {
  for (let i = 0; i < 2000; i++) {
    await new Promise((resolve) => setImmediate(resolve));
    if (!writeStateInfo(name)?.busy) return;
  }
  throw new Error("write of " + name + " did not finish");
}

/** Lets the first n - 1 puts through and fails the nth, as a crash or a full disk would half-way. */
export function failNthPut(n: number): void {
  let puts = 0;
  const original = IDBObjectStore.prototype.put;
  vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (
    this: IDBObjectStore,
    value: unknown,
    key?: IDBValidKey,
  ) {
    puts += 1;
    if (puts === n) throw new Error("QuotaExceededError");
    return original.call(this, value, key);
  });
}
