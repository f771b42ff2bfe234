// The keyed store engine: handles of store keys, the chunked write loop of large keys, loads
// with integrity checks, the blob store, the integrity check of all keys and the wipe.
// Plain TypeScript, no React; the hook lives in useStoreKey.ts.

import { LARGE_KEYS, isLargeKey } from "./catalogue";
import {
  type StoredChunk,
  chunkHash,
  cutPieces,
  elementText,
  loadedChunk,
  planChunks,
  sizeEstimate,
} from "./chunks";
import {
  DB_NAME,
  closeDatabase,
  commitChunks,
  deleteRecords,
  errorText,
  forgetDatabase,
  hasIndexedDb,
  isMetaRecord,
  openDatabase,
  readMeta,
  readRecords,
} from "./db";
import { STORAGE_FULL, sizeText } from "./texts";

export const WRITE_DELAY_MS = 150;
export const RETRY_STEP_MS = 1500;
/** Failed attempts in a row after which a key waits for the next change or page hide. */
export const MAX_ATTEMPTS = 6;
const AFTER_LOOP_DELAY_MS = 50;
const WIPE_RELOAD_MS = 2500;

// ---------------------------------------------------------------------------------------------
// Engine status

export interface EngineStatus {
  /** The last IndexedDB operation succeeded. */
  readonly ok: boolean;
  /** Text of the last error, "" after a success. */
  readonly err: string;
  /** Successful writes since the page started. */
  readonly writes: number;
  /** Duration of the last successful write, ms. */
  readonly lastMs: number;
}

let engine: EngineStatus = { ok: true, err: "", writes: 0, lastMs: 0 };
const engineListeners = new Set<() => void>();

function setEngine(next: EngineStatus): void {
  engine = next;
  for (const listener of engineListeners) listener();
}

function recordFailure(error: unknown): void {
  setEngine({ ...engine, ok: false, err: errorText(error) });
}

export function engineStatus(): EngineStatus {
  return engine;
}

export function subscribeEngine(listener: () => void): () => void {
  engineListeners.add(listener);
  return () => engineListeners.delete(listener);
}

// ---------------------------------------------------------------------------------------------
// Write state, one per large key (and per blob while it is in use)

interface WriteState {
  chunks: readonly StoredChunk[];
  n: number;
  seq: number;
  /** chunks/n/seq mirror what is stored; otherwise the next write reads the meta record first. */
  known: boolean;
  timer: ReturnType<typeof setTimeout> | null;
  latest: unknown;
  dirty: boolean;
  busy: boolean;
  retry: number;
  /** A rescue copy of this key sits in localStorage until the next successful write. */
  rescued: boolean;
}

const states = new Map<string, WriteState>();
let wiped = false;

function stateOf(name: string): WriteState {
  let state = states.get(name);
  if (!state) {
    state = {
      chunks: [],
      n: 0,
      seq: 0,
      known: false,
      timer: null,
      latest: undefined,
      dirty: false,
      busy: false,
      retry: 0,
      rescued: false,
    };
    states.set(name, state);
  }
  return state;
}

function clearTimer(state: WriteState): void {
  if (state.timer !== null) clearTimeout(state.timer);
  state.timer = null;
}

function startTimer(name: string, state: WriteState, delay: number): void {
  state.timer = setTimeout(() => {
    state.timer = null;
    void flushKey(name);
  }, delay);
}

function dropState(name: string): void {
  const state = states.get(name);
  if (state) clearTimer(state);
  states.delete(name);
}

export interface WriteStateInfo {
  readonly n: number;
  readonly seq: number;
  readonly dirty: boolean;
  readonly busy: boolean;
  readonly retry: number;
  readonly pending: boolean;
}

/** A look at a key's write state for diagnostics; null when the key has none. */
export function writeStateInfo(name: string): WriteStateInfo | null {
  const state = states.get(name);
  if (!state) return null;
  const { n, seq, dirty, busy, retry } = state;
  return { n, seq, dirty, busy, retry, pending: state.timer !== null };
}

/** Sets the value to be written and starts the debounce timer unless a timer or write is pending. */
export function scheduleWrite(name: string, value: unknown): void {
  if (wiped) return;
  const state = stateOf(name);
  state.latest = value;
  state.dirty = true;
  if (state.timer === null && !state.busy) startTimer(name, state, WRITE_DELAY_MS);
}

/** Writes a key now (its changed chunks and meta record), looping while changes keep arriving. */
export async function flushKey(name: string): Promise<void> {
  const state = states.get(name);
  if (!state || state.busy || wiped) return;
  state.busy = true;
  clearTimer(state);
  try {
    while (state.dirty && !wiped) {
      state.dirty = false;
      const value = state.latest;
      const started = performance.now();
      try {
        const plan = planChunks(value, state.chunks);
        const db = await openDatabase();
        const seq = await commitChunks(db, {
          name,
          changed: plan.changed.map((index) => ({ index, str: plan.chunks[index]!.str })),
          n: plan.chunks.length,
          hs: plan.chunks.map((chunk) => chunk.hash),
          t: plan.t,
          known: state.known ? { n: state.n, seq: state.seq } : null,
        });
        state.chunks = plan.chunks;
        state.n = plan.chunks.length;
        state.seq = seq;
        state.known = true;
        state.retry = 0;
        if (state.rescued && !state.dirty) {
          rawDel(rescueKey(name));
          state.rescued = false;
        }
        setEngine({
          ok: true,
          err: "",
          writes: engine.writes + 1,
          lastMs: performance.now() - started,
        });
      } catch (error) {
        recordFailure(error);
        state.dirty = true;
        state.retry += 1;
        if (state.retry < MAX_ATTEMPTS && states.get(name) === state) {
          startTimer(name, state, RETRY_STEP_MS * state.retry);
        }
        break;
      }
    }
  } finally {
    state.busy = false;
    if (state.dirty && state.timer === null && engine.ok && !wiped && states.get(name) === state) {
      startTimer(name, state, AFTER_LOOP_DELAY_MS);
    }
  }
}

/** The localStorage key of a large key's rescue copy. */
export function rescueKey(name: string): string {
  return name + ".rescue";
}

interface Rescue {
  /** Stored sequence number the copy was made on top of; null when it was not known. */
  readonly seq: number | null;
  readonly v: unknown;
}

function readRescue(name: string): Rescue | null {
  const parsed = parseText(rawGet(rescueKey(name)));
  if (!parsed.ok || typeof parsed.value !== "object" || parsed.value === null) return null;
  const rescue = parsed.value as { seq?: unknown; v?: unknown };
  if (!("v" in rescue)) return null;
  return { seq: typeof rescue.seq === "number" ? rescue.seq : null, v: rescue.v };
}

// Chromium aborts IndexedDB transactions of a page that is being closed, so a write started
// at page hide often never lands. localStorage survives the close; the next load takes the
// copy when the database did not get the write. Element texts come from the cache, so this
// costs little even for a large key (one too big for localStorage is simply not copied).
function writeRescue(name: string, state: WriteState): void {
  const value = state.latest;
  const text = Array.isArray(value)
    ? "[" + value.map((element) => elementText(element)).join(",") + "]"
    : jsonText(value);
  const seq = state.known ? String(state.seq) : "null";
  if (rawSet(rescueKey(name), `{"seq":${seq},"v":${text}}`)) state.rescued = true;
}

/**
 * Writes every dirty key that is not already being written; run when the page is hidden.
 * Large keys with a change not yet committed also get a rescue copy in localStorage.
 */
export function flushAll(): void {
  for (const [name, state] of states) {
    if (wiped) return;
    if ((state.dirty || state.busy) && isLargeKey(name)) writeRescue(name, state);
    if (state.dirty && !state.busy) {
      clearTimer(state);
      void flushKey(name);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

export type LoadResult =
  { readonly found: false } | { readonly found: true; readonly value: unknown };

type StoredLoad =
  | { readonly found: false }
  | { readonly found: true; readonly value: unknown; readonly seq: number };

function integrityError(name: string, index: number | "m"): Error {
  return new Error("integrity:" + name + ":" + index);
}

/**
 * Loads a large key. Every chunk must be a string whose hash matches the meta record, else the
 * integrity error "integrity:" + name + ":" + index is thrown. The write state is rebuilt from
 * what was read, so the next write reuses every untouched chunk.
 */
export async function loadLargeKey(name: string): Promise<LoadResult> {
  const loaded = await loadStored(name);
  return loaded.found ? { found: true, value: loaded.value } : loaded;
}

async function loadStored(name: string): Promise<StoredLoad> {
  const db = await openDatabase();
  const { meta, chunks } = await readRecords(db, name);
  if (meta === undefined) return { found: false };
  // A meta record we cannot read is damage, not absence: treating it as absent would let the
  // next write replace the stored data with the default.
  if (!isMetaRecord(meta)) throw integrityError(name, "m");
  const stored: StoredChunk[] = [];
  const parts: unknown[] = [];
  for (let i = 0; i < meta.n; i++) {
    const str = chunks[i];
    if (typeof str !== "string" || chunkHash(str) !== meta.hs[i]) throw integrityError(name, i);
    let parsed: unknown;
    try {
      parsed = JSON.parse(str);
    } catch {
      throw integrityError(name, i);
    }
    if (meta.t === "a" ? !Array.isArray(parsed) : typeof parsed !== "object" || parsed === null) {
      throw integrityError(name, i);
    }
    stored.push(loadedChunk(str, meta.hs[i]!, parsed, meta.t));
    parts.push(parsed);
  }
  let value: unknown;
  if (meta.t === "o") {
    if (parts.length < 1) throw integrityError(name, 0);
    value = (parts[0] as { v?: unknown }).v ?? null;
  } else {
    const items: unknown[] = [];
    for (const part of parts) for (const item of part as unknown[]) items.push(item);
    value = items;
  }
  const state = stateOf(name);
  if (!state.known && !state.busy) {
    state.chunks = stored;
    state.n = meta.n;
    state.seq = meta.seq;
    state.known = true;
  }
  return { found: true, value, seq: meta.seq };
}

// ---------------------------------------------------------------------------------------------
// Raw localStorage access

function localStore(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The text of a localStorage key; null when missing or on any failure. */
export function rawGet(name: string): string | null {
  try {
    return localStore()?.getItem(name) ?? null;
  } catch {
    return null;
  }
}

/** Stores a text; false on any failure (quota included), never throws. */
export function rawSet(name: string, text: string): boolean {
  try {
    const store = localStore();
    if (!store) return false;
    store.setItem(name, text);
    return true;
  } catch {
    return false;
  }
}

export function rawDel(name: string): void {
  try {
    localStore()?.removeItem(name);
  } catch {
    // nothing to remove or no storage
  }
}

type Parsed = { readonly ok: true; readonly value: unknown } | { readonly ok: false };

function parseText(text: string | null): Parsed {
  if (text === null) return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function jsonText(value: unknown): string {
  return JSON.stringify(value) ?? "null";
}

// ---------------------------------------------------------------------------------------------
// Handles

export interface KeyStatus {
  readonly status: "saved";
  readonly ready: boolean;
}

export type SetValue<T> = (next: T | ((current: T) => T)) => void;

export interface KeySnapshot<T> {
  readonly value: T;
  readonly status: KeyStatus;
}

export interface KeyHandle<T> {
  readonly name: string;
  readonly large: boolean;
  /** The latest value set through this handle (or loaded). */
  value(): T;
  readonly set: SetValue<T>;
  status(): KeyStatus;
  /** Value and status as one object that only changes when either changes. */
  snapshot(): KeySnapshot<T>;
  subscribe(listener: () => void): () => void;
  /** Resolves once the first load has finished (at once for small keys). */
  readonly ready: Promise<void>;
  /** True once a failed load switched this handle to localStorage. */
  usesLocalStorage(): boolean;
}

/**
 * Opens a store key. Each opening keeps its own value in memory; a record set that several
 * screens change is opened once and passed down.
 */
export function openKey<T>(name: string, defaultValue: T): KeyHandle<T> {
  const large = isLargeKey(name);
  const listeners = new Set<() => void>();
  let value: T = defaultValue;
  let ready = !large;
  let wroteBeforeLoad = false;
  let local = !large;
  let snap: KeySnapshot<T>;

  const refresh = () => {
    snap = { value, status: { status: "saved", ready } };
    for (const listener of listeners) listener();
  };

  if (!large) {
    const parsed = parseText(rawGet(name));
    if (parsed.ok) value = parsed.value as T;
  }
  snap = { value, status: { status: "saved", ready } };

  const persist = (next: T) => {
    if (wiped) return;
    if (local) rawSet(name, jsonText(next));
    else scheduleWrite(name, next);
  };

  const set: SetValue<T> = (next) => {
    const resolved = typeof next === "function" ? (next as (current: T) => T)(value) : (next as T);
    value = resolved;
    if (!ready) wroteBeforeLoad = true;
    persist(resolved);
    refresh();
  };

  const loaded = large ? loadInto() : Promise.resolve();

  async function loadInto(): Promise<void> {
    try {
      const result = await loadStored(name);
      const rescue = readRescue(name);
      if (rescue && (rescue.seq === null || rescue.seq >= (result.found ? result.seq : 0))) {
        // The last change of the previous page never reached the database.
        stateOf(name).rescued = true;
        if (!wroteBeforeLoad) {
          value = rescue.v as T;
          scheduleWrite(name, rescue.v);
        }
        return;
      }
      if (rescue) rawDel(rescueKey(name));
      if (result.found) {
        if (!wroteBeforeLoad) value = result.value as T;
        return;
      }
      const oldText = rawGet(name);
      const old = parseText(oldText);
      // Data of an older version that kept everything in localStorage. A write made before
      // the load finished is newer, so the old copy is then neither shown nor migrated.
      if (!old.ok || oldText === null || wroteBeforeLoad) return;
      value = old.value as T;
      scheduleWrite(name, old.value);
      await flushKey(name);
      const again = await loadLargeKey(name);
      if (again.found && jsonText(again.value).length === oldText.length) rawDel(name);
    } catch (error) {
      recordFailure(error);
      local = true;
      if (wroteBeforeLoad) {
        // The write made before the failure may never reach the database; keep it here too.
        rawSet(name, jsonText(value));
      } else {
        const rescue = readRescue(name);
        const copy = parseText(rawGet(name));
        if (rescue) {
          value = rescue.v as T;
          rawSet(name, jsonText(value));
        } else if (copy.ok) value = copy.value as T;
      }
    } finally {
      ready = true;
      refresh();
    }
  }

  return {
    name,
    large,
    value: () => value,
    set,
    status: () => snap.status,
    snapshot: () => snap,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    ready: loaded,
    usesLocalStorage: () => local,
  };
}

// ---------------------------------------------------------------------------------------------
// Blob store: very large texts in pieces, held in memory only while in use

/** Writes a text in pieces and reads it back; true only when the read-back is identical. */
export async function blobPut(name: string, text: string): Promise<boolean> {
  try {
    scheduleWrite(name, cutPieces(text));
    await flushKey(name);
    const state = states.get(name);
    if (!state || state.dirty || state.busy || !engine.ok) return false;
    const back = await loadLargeKey(name);
    return back.found && joinPieces(back.value) === text;
  } catch {
    return false;
  } finally {
    dropState(name);
  }
}

function joinPieces(value: unknown): string | null {
  if (!Array.isArray(value) || !value.every((piece) => typeof piece === "string")) return null;
  return value.join("");
}

/** The stored text, or null when missing or unreadable. */
export async function blobGet(name: string): Promise<string | null> {
  try {
    const result = await loadLargeKey(name);
    return result.found ? joinPieces(result.value) : null;
  } catch {
    return null;
  } finally {
    dropState(name);
  }
}

/** Removes every piece and the meta record; false only when the database failed. */
export async function blobDel(name: string): Promise<boolean> {
  dropState(name);
  try {
    await deleteRecords(await openDatabase(), name);
    return true;
  } catch {
    return false;
  } finally {
    dropState(name);
  }
}

export async function blobHas(name: string): Promise<boolean> {
  try {
    return (await readMeta(await openDatabase(), name)) !== undefined;
  } catch {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Integrity check of all large keys

export interface VerifyReport {
  readonly ok: boolean;
  readonly err?: string;
  readonly keys: number;
  readonly chunks: number;
  readonly bad: readonly string[];
  readonly usage?: number;
  readonly quota?: number;
  readonly engine?: EngineStatus;
}

async function storageEstimate(): Promise<{ usage: number; quota: number }> {
  try {
    const estimate = await globalThis.navigator?.storage?.estimate?.();
    return { usage: estimate?.usage ?? 0, quota: estimate?.quota ?? 0 };
  } catch {
    return { usage: 0, quota: 0 };
  }
}

/** Checks every chunk of every large key against its hash and that it parses. */
export async function verifyAll(): Promise<VerifyReport> {
  try {
    const db = await openDatabase();
    let keys = 0;
    let chunks = 0;
    const bad: string[] = [];
    for (const name of LARGE_KEYS) {
      const records = await readRecords(db, name);
      if (records.meta === undefined) continue;
      keys += 1;
      if (!isMetaRecord(records.meta)) {
        bad.push(name + ":m");
        continue;
      }
      for (let i = 0; i < records.meta.n; i++) {
        chunks += 1;
        const str = records.chunks[i];
        if (typeof str !== "string" || chunkHash(str) !== records.meta.hs[i]) {
          bad.push(name + ":" + i);
          continue;
        }
        try {
          JSON.parse(str);
        } catch {
          bad.push(name + ":" + i + ":json");
        }
      }
    }
    const { usage, quota } = await storageEstimate();
    return { ok: bad.length === 0, keys, chunks, bad, usage, quota, engine };
  } catch (error) {
    return { ok: false, err: errorText(error), keys: 0, chunks: 0, bad: [] };
  }
}

// ---------------------------------------------------------------------------------------------
// Sizes and the storage limit

/** The limit every writer checks its size estimate against. */
export function storageLimit(): number {
  if (hasIndexedDb()) return 400_000_000;
  return (globalThis as { kelvorStandalone?: boolean }).kelvorStandalone ? 900_000 : 15_000;
}

/** "" when the value fits the storage limit, else the given refusal (the storage-full text by default). */
export function checkLimit(value: unknown, refusal: string = STORAGE_FULL): string {
  return sizeEstimate(value) > storageLimit() ? refusal : "";
}

/** Estimate and limit together, in the shape the record-set writers take. */
export const storageGuard = { estimate: sizeEstimate, limit: storageLimit } as const;

/** localStorage texts of "acct." keys plus the chunk strings held in the write states, in UTF-16 units. */
export function dataSize(): number {
  let total = 0;
  const store = localStore();
  try {
    if (store) {
      for (let i = 0; i < store.length; i++) {
        const key = store.key(i);
        if (key?.startsWith("acct.")) total += store.getItem(key)?.length ?? 0;
      }
    }
  } catch {
    // count what could be read
  }
  for (const state of states.values()) for (const chunk of state.chunks) total += chunk.str.length;
  return total;
}

export function dataSizeText(): string {
  return sizeText(dataSize());
}

// ---------------------------------------------------------------------------------------------
// Start, leave and wipe

let started = false;

function onVisibilityChange(): void {
  if (globalThis.document?.visibilityState === "hidden") flushAll();
}

/** Asks for persistent storage and writes pending changes whenever the page is hidden. */
export function startStore(): void {
  if (started) return;
  started = true;
  try {
    // Some browser views have no storage manager; a refusal changes nothing either.
    const asked = globalThis.navigator?.storage?.persist?.();
    asked?.catch(() => undefined);
  } catch {
    // not offered
  }
  globalThis.addEventListener?.("pagehide", flushAll);
  globalThis.document?.addEventListener("visibilitychange", onVisibilityChange);
}

function reloadPage(): void {
  globalThis.location?.reload();
}

/**
 * Removes every "acct." localStorage key and "kv-prefs-v1", deletes the database and reloads
 * the page once the deletion ends (or is blocked), and after 2.5 s in any case. Nothing is
 * written after this starts, so a pending change cannot bring data back.
 */
export function wipeAll(reload: () => void = reloadPage): void {
  wiped = true;
  for (const state of states.values()) clearTimer(state);
  states.clear();
  const store = localStore();
  try {
    if (store) {
      const names: string[] = [];
      for (let i = 0; i < store.length; i++) {
        const key = store.key(i);
        if (key !== null && (key.startsWith("acct.") || key === "kv-prefs-v1")) names.push(key);
      }
      for (const key of names) store.removeItem(key);
    }
  } catch {
    // the database deletion and reload still go ahead
  }
  let reloaded = false;
  const finish = () => {
    if (reloaded) return;
    reloaded = true;
    reload();
  };
  setTimeout(finish, WIPE_RELOAD_MS);
  closeDatabase();
  try {
    if (!hasIndexedDb()) {
      finish();
      return;
    }
    const request = globalThis.indexedDB.deleteDatabase(DB_NAME);
    request.onsuccess = finish;
    request.onerror = finish;
    request.onblocked = finish;
  } catch {
    finish();
  }
}

/** Puts the engine back to its state at page start; for tests. */
export function resetStoreEngine(): void {
  for (const state of states.values()) clearTimer(state);
  states.clear();
  wiped = false;
  started = false;
  engine = { ok: true, err: "", writes: 0, lastMs: 0 };
  forgetDatabase();
}
