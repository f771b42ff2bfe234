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
  type Journal,
  closeDatabase,
  WriteConflict,
  commitMany,
  deleteRecords,
  dropJournalEntries,
  readJournal,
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
  /**
   * Small keys whose localStorage write after their posting's commit failed: their value is
   * held in the journal, and the next load (or a later commit) writes it again.
   */
  readonly held: readonly string[];
}

const ENGINE_START: EngineStatus = { ok: true, err: "", writes: 0, lastMs: 0, held: [] };
let engine: EngineStatus = ENGINE_START;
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
  latest: unknown;
  dirty: boolean;
  /** Taken by the write pass that is running now. */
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

function dropState(name: string): void {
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
  return { n, seq, dirty, busy, retry, pending: dirty && passTimer !== null };
}

// ---------------------------------------------------------------------------------------------
// The write pass. One writer serves the whole page: each round takes every dirty key and
// commits them in one read-write transaction. Keys changed in the same tick (one posting that
// spans several record sets) are therefore stored together or not at all, even if the page
// crashes half-way.

let passTimer: ReturnType<typeof setTimeout> | null = null;
let passRunning: Promise<void> | null = null;
/** Rounds that have taken their keys; a change made now belongs to round `taken + 1`. */
let taken = 0;

function clearPassTimer(): void {
  if (passTimer !== null) clearTimeout(passTimer);
  passTimer = null;
}

function startPassTimer(delay: number): void {
  clearPassTimer();
  passTimer = setTimeout(() => {
    passTimer = null;
    void runPass();
  }, delay);
}

/** The round that will store a change made now. */
export function nextRound(): number {
  return taken + 1;
}

export interface CommitNotice {
  /** Every change that belongs to this round or an earlier one is now stored. */
  readonly round: number;
  readonly names: readonly string[];
}

const commitListeners = new Set<(notice: CommitNotice) => void>();

/** Called after every round that committed. */
export function onCommit(listener: (notice: CommitNotice) => void): () => void {
  commitListeners.add(listener);
  return () => commitListeners.delete(listener);
}

/**
 * Resolves the keys another page wrote since this one last read them: reloads them and sets
 * the values to write (the owners replay their uncommitted changes on the newer value). The
 * records layer installs the real one; without it the stored values are only reloaded into the
 * write state, so the next round merges nothing and overwrites what the other page wrote.
 */
export type ConflictResolver = (names: readonly string[]) => Promise<void>;

let resolveConflict: ConflictResolver = async (names) => {
  for (const name of names) await reloadLargeKey(name);
};

export function setConflictResolver(resolver: ConflictResolver): void {
  resolveConflict = resolver;
}

/** Writes to run once the round holding the current changes has committed. */
const afterCommit: { round: number; run: () => void }[] = [];

/**
 * Runs `write` once every large-key change made so far is stored; at once when none is
 * pending. Postings use it for their small keys, so a crash never leaves a small record
 * pointing at large records that were never written.
 */
export function afterPendingCommit(write: () => void): void {
  const pending = [...states.values()].some((state) => state.dirty || state.busy);
  if (!pending) {
    write();
    return;
  }
  afterCommit.push({ round: nextRound(), run: write });
}

function runAfterCommit(round: number | null): void {
  for (let i = 0; i < afterCommit.length;) {
    const entry = afterCommit[i]!;
    if (round === null || entry.round <= round) {
      afterCommit.splice(i, 1);
      entry.run();
    } else i++;
  }
}

/** Sets the value to be written and starts the debounce timer unless a timer or write is pending. */
export function scheduleWrite(name: string, value: unknown): void {
  if (wiped) return;
  const state = stateOf(name);
  state.latest = value;
  state.dirty = true;
  if (passTimer === null && passRunning === null) startPassTimer(WRITE_DELAY_MS);
}

/**
 * Writes now every dirty key (the named one included), looping while changes keep arriving.
 * When a round is already running, its loop takes the new changes and this waits for it.
 */
export async function flushKey(name: string): Promise<void> {
  // A pass already running may have started before this key's write was scheduled, so one
  // pass is not enough: wait until the key itself is no longer waiting to be written.
  for (let round = 0; round < 10 && !wiped && engine.ok; round++) {
    if (!states.get(name)?.dirty && round > 0) return;
    if (!states.has(name)) return;
    await runPass();
  }
}

function runPass(): Promise<void> {
  if (passRunning) return passRunning;
  clearPassTimer();
  passRunning = passLoop().finally(() => {
    passRunning = null;
    for (const state of states.values()) state.busy = false;
    const dirty = [...states.values()].some((state) => state.dirty) || journalPending.size > 0;
    if (dirty && passTimer === null && engine.ok && !wiped) startPassTimer(AFTER_LOOP_DELAY_MS);
  });
  return passRunning;
}

async function passLoop(): Promise<void> {
  let conflictsLeft = 3;
  while (!wiped) {
    const batch = [...states].filter(([, state]) => state.dirty);
    if (batch.length === 0 && journalPending.size === 0) return;
    // The small keys of the postings in this round go into the same transaction.
    const journal = takeJournal();
    taken += 1;
    const round = taken;
    const started = performance.now();
    const plans = batch.map(([name, state]) => {
      state.dirty = false;
      state.busy = true;
      return { name, state, plan: planChunks(state.latest, state.chunks) };
    });
    try {
      const db = await openDatabase();
      await journalReady(db);
      const journalSeq = nextJournalSeq();
      const seqs = await commitMany(
        db,
        plans.map(({ name, state, plan }) => ({
          name,
          changed: plan.changed.map((index) => ({ index, str: plan.chunks[index]!.str })),
          n: plan.chunks.length,
          hs: plan.chunks.map((chunk) => chunk.hash),
          t: plan.t,
          known: state.known ? { n: state.n, seq: state.seq } : null,
        })),
        journalRecords(journal, journalSeq),
      );
      plans.forEach(({ name, state, plan }, i) => {
        state.busy = false;
        state.chunks = plan.chunks;
        state.n = plan.chunks.length;
        state.seq = seqs[i]!;
        state.known = true;
        state.retry = 0;
        if (state.rescued && !state.dirty) {
          rawDel(rescueKey(name));
          state.rescued = false;
        }
      });
      setEngine({
        ...engine,
        ok: true,
        err: "",
        writes: engine.writes + 1,
        lastMs: performance.now() - started,
      });
      landJournal(journal, journalSeq);
      const notice = { round, names: plans.map(({ name }) => name) };
      for (const listener of commitListeners) listener(notice);
      runAfterCommit(round);
    } catch (error) {
      for (const { state } of plans) {
        state.busy = false;
        state.dirty = true;
      }
      returnJournal(journal);
      if (error instanceof WriteConflict && conflictsLeft > 0) {
        // Another page wrote these keys: take its values and replay ours on top, then retry.
        conflictsLeft -= 1;
        try {
          await resolveConflict(error.names);
          continue;
        } catch (resolveError) {
          recordFailure(resolveError);
        }
      } else recordFailure(error);
      let retry = 0;
      for (const { state } of plans) {
        state.retry += 1;
        retry = Math.max(retry, state.retry);
      }
      if (retry < MAX_ATTEMPTS && !wiped) startPassTimer(RETRY_STEP_MS * retry);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The journal of small keys. A posting that changes large keys and small keys together puts
// its small keys' texts into the same IndexedDB transaction as its chunks; localStorage, where
// small keys are read from, gets them once that transaction has committed. The marker record
// in localStorage holds, per small key, the sequence number of the journaled write it holds
// (or something newer). At the next load a journal entry newer than the marker is written
// back to localStorage: WebKit writes localStorage to disk on its own schedule, so a kill
// right after a posting may lose the small writes that followed the commit.

/** localStorage key of the marker: small key → sequence number of the journal entry it holds. */
export const JOURNAL_MARKER_KEY = "kv.journal.v1";

interface PendingSmall {
  readonly text: string;
  /** The key's write count when this text was set; a later direct write supersedes it. */
  readonly version: number;
}

/** Small keys journaled since the last round was taken, to go into the next one. */
const journalPending = new Map<string, PendingSmall>();
/** Every small-key write of this page, counted per key. */
const smallVersions = new Map<string, number>();
/** Highest journal sequence of each small key this page wrote or replayed. */
const journaledSeqs = new Map<string, number>();
/** Small keys whose late localStorage write failed, with what is still to be written. */
const heldWrites = new Map<string, PendingSmall & { readonly seq: number }>();
let journalSeq = 0;
let journalLoad: Promise<void> | null = null;
const replayListeners = new Set<(name: string, text: string) => void>();

function resetJournal(): void {
  journalPending.clear();
  smallVersions.clear();
  journaledSeqs.clear();
  heldWrites.clear();
  journalSeq = 0;
  journalLoad = null;
  replayListeners.clear();
  directListeners.clear();
}

/** Called for every small key the load wrote back from the journal, so open handles show it. */
export function onJournalReplay(listener: (name: string, text: string) => void): () => void {
  replayListeners.add(listener);
  return () => replayListeners.delete(listener);
}

function readMarker(): Record<string, number> {
  const parsed = parseText(rawGet(JOURNAL_MARKER_KEY));
  if (!parsed.ok || typeof parsed.value !== "object" || parsed.value === null) return {};
  const out: Record<string, number> = {};
  for (const [name, seq] of Object.entries(parsed.value as Record<string, unknown>)) {
    if (typeof seq === "number") out[name] = seq;
  }
  return out;
}

function raiseMarker(updates: ReadonlyMap<string, number>): void {
  if (updates.size === 0) return;
  const marker = readMarker();
  let changed = false;
  for (const [name, seq] of updates) {
    if ((marker[name] ?? 0) < seq) {
      marker[name] = seq;
      changed = true;
    }
  }
  if (changed) storeText(JOURNAL_MARKER_KEY, JSON.stringify(marker));
}

function nextJournalSeq(): number {
  let hi = journalSeq;
  for (const seq of Object.values(readMarker())) hi = Math.max(hi, seq);
  journalSeq = hi + 1;
  return journalSeq;
}

function versionOf(name: string): number {
  return smallVersions.get(name) ?? 0;
}

function bumpVersion(name: string): number {
  const version = versionOf(name) + 1;
  smallVersions.set(name, version);
  return version;
}

/**
 * A small key written straight to localStorage. When an earlier journaled write of it is still
 * in the journal, the marker now says localStorage holds something newer.
 */
function noteDirectWrite(name: string): void {
  bumpVersion(name);
  const seq = journaledSeqs.get(name);
  if (seq !== undefined) raiseMarker(new Map([[name, seq]]));
  if (heldWrites.delete(name)) setEngine({ ...engine, held: [...heldWrites.keys()] });
}

/** True when a write round is pending or running, so a small key can join its transaction. */
function largeWritePending(): boolean {
  return [...states.values()].some((state) => state.dirty || state.busy);
}

/** Puts a small key's text into the journal of the next round. */
function journalSmall(name: string, text: string): void {
  journalPending.set(name, { text, version: bumpVersion(name) });
  if (passTimer === null && passRunning === null && !wiped) startPassTimer(WRITE_DELAY_MS);
}

function takeJournal(): Map<string, PendingSmall> {
  const taken = new Map(journalPending);
  journalPending.clear();
  return taken;
}

/** A failed round's small keys go back, unless a newer text of the same key is waiting. */
function returnJournal(journal: ReadonlyMap<string, PendingSmall>): void {
  for (const [name, entry] of journal)
    if (!journalPending.has(name)) journalPending.set(name, entry);
}

function journalRecords(journal: ReadonlyMap<string, PendingSmall>, seq: number): Journal {
  const out: Record<string, { text: string; seq: number }> = {};
  for (const [name, entry] of journal) out[name] = { text: entry.text, seq };
  return out;
}

/** After the commit: the journaled texts go to localStorage, then the marker. */
function landJournal(journal: ReadonlyMap<string, PendingSmall>, seq: number): void {
  const marks = new Map<string, number>();
  for (const [name, entry] of journal) {
    journaledSeqs.set(name, seq);
    heldWrites.delete(name);
    if (journalPending.has(name)) continue;
    if (versionOf(name) !== entry.version) {
      // A direct write since then is already in localStorage and newer.
      marks.set(name, seq);
    } else if (storeText(name, entry.text)) marks.set(name, seq);
    else heldWrites.set(name, { ...entry, seq });
  }
  for (const [name, held] of [...heldWrites]) {
    if (journal.has(name)) continue;
    if (versionOf(name) !== held.version || storeText(name, held.text)) {
      marks.set(name, held.seq);
      heldWrites.delete(name);
    }
  }
  raiseMarker(marks);
  const names = [...heldWrites.keys()];
  if (names.length !== engine.held.length || names.some((n, i) => engine.held[i] !== n)) {
    setEngine({ ...engine, held: names });
  }
}

/** Small keys of rounds not yet committed, written now: the page may never run again. */
function writePendingSmall(): void {
  for (const [name, entry] of journalPending) {
    if (versionOf(name) === entry.version) storeText(name, entry.text);
  }
}

/**
 * Runs once per page, before the first load of a large key and the first commit: journal
 * entries the marker shows as written are dropped, newer ones are written back to
 * localStorage (and dropped at the next load, once that write is known to have lasted). A
 * key this page already wrote keeps its newer value.
 */
function journalReady(db: IDBDatabase): Promise<void> {
  journalLoad ??= replayJournal(db).catch((error: unknown) => recordFailure(error));
  return journalLoad;
}

async function replayJournal(db: IDBDatabase): Promise<void> {
  const journal = await readJournal(db);
  const marker = readMarker();
  const drops: Record<string, number> = {};
  const marks = new Map<string, number>();
  for (const [name, entry] of Object.entries(journal)) {
    journalSeq = Math.max(journalSeq, entry.seq);
    if ((marker[name] ?? 0) >= entry.seq) {
      drops[name] = entry.seq;
      continue;
    }
    if (smallVersions.has(name)) {
      marks.set(name, entry.seq);
      drops[name] = entry.seq;
      continue;
    }
    if (!storeText(name, entry.text)) {
      heldWrites.set(name, { text: entry.text, version: 0, seq: entry.seq });
      continue;
    }
    journaledSeqs.set(name, entry.seq);
    marks.set(name, entry.seq);
    for (const listener of replayListeners) listener(name, entry.text);
  }
  for (const seq of Object.values(marker)) journalSeq = Math.max(journalSeq, seq);
  raiseMarker(marks);
  if (heldWrites.size > 0) setEngine({ ...engine, held: [...heldWrites.keys()] });
  if (Object.keys(drops).length > 0) await dropJournalEntries(db, drops);
}

/** The localStorage key of a large key's rescue copy; outside "acct." so no size, backup or sync counts it. */
export function rescueKey(name: string): string {
  return RESCUE_PREFIX + name;
}

export const RESCUE_PREFIX = "kv.rescue.";

interface Rescue {
  /** Sequence number the copied value would have been stored under; null when not known. */
  readonly seq: number | null;
  readonly v: unknown;
}

// Earlier versions kept the copy as K + ".rescue", tagged with the number already stored.
function takeOldRescue(name: string): void {
  const oldName = name + ".rescue";
  const parsed = parseText(rawGet(oldName));
  if (!parsed.ok || typeof parsed.value !== "object" || parsed.value === null) return;
  const old = parsed.value as { seq?: unknown; v?: unknown };
  const seq = typeof old.seq === "number" ? old.seq + 1 : null;
  if ("v" in old && rawGet(rescueKey(name)) === null) {
    storeText(rescueKey(name), JSON.stringify({ seq, v: old.v }));
  }
  rawDel(oldName);
}

function readRescue(name: string): Rescue | null {
  takeOldRescue(name);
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
  // The copy holds the value of the write still to come: when a round is running now, this
  // value follows it, so it would be stored one number later.
  const seq = state.known ? String(state.seq + (state.busy ? 2 : 1)) : "null";
  if (storeText(rescueKey(name), `{"seq":${seq},"v":${text}}`)) state.rescued = true;
}

/**
 * Writes every dirty key; run when the page is hidden. Large keys with a change not yet
 * committed also get a rescue copy in localStorage, and small writes waiting for a commit are
 * made now. Resolves when the round it started (or joined) has ended.
 */
export function flushAll(): Promise<void> {
  if (wiped) return Promise.resolve();
  let dirty = false;
  for (const [name, state] of states) {
    if ((state.dirty || state.busy) && isLargeKey(name)) writeRescue(name, state);
    if (state.dirty) dirty = true;
  }
  if (journalPending.size > 0) dirty = true;
  // The page may never run again: the small keys cannot wait for the commit.
  runAfterCommit(null);
  writePendingSmall();
  if (!dirty) return passRunning ?? Promise.resolve();
  return runPass();
}

/**
 * Writes everything pending and resolves true once it is all committed, false when a write
 * failed; the host calls it before it closes the window.
 */
export async function flushAllCommitted(): Promise<boolean> {
  for (let round = 0; round < 10 && !wiped; round++) {
    await flushAll();
    const pending = largeWritePending() || journalPending.size > 0;
    if (!pending && !passRunning) return true;
    if (!engine.ok) return false;
  }
  return wiped;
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
 * Loads a large key as another page left it, and makes the next write build on that stored
 * state (its chunks and sequence number) instead of on what this page last wrote.
 */
export async function reloadLargeKey(name: string): Promise<LoadResult> {
  const loaded = await loadStored(name, true);
  return loaded.found ? { found: true, value: loaded.value } : loaded;
}

/** The stored value is the one to keep: a pending write of this key is dropped. */
export function keepStored(name: string, value: unknown): void {
  const state = states.get(name);
  if (!state) return;
  state.latest = value;
  state.dirty = false;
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

async function loadStored(name: string, refresh = false): Promise<StoredLoad> {
  const db = await openDatabase();
  await journalReady(db);
  const { meta, chunks } = await readRecords(db, name);
  if (meta === undefined) {
    // Knowing the key is absent lets the first write notice another page storing it first.
    const state = stateOf(name);
    if (refresh || (!state.known && !state.busy)) {
      state.chunks = [];
      state.n = 0;
      state.seq = 0;
      state.known = true;
    }
    return { found: false };
  }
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
    stored.push(loadedChunk(str, meta.hs[i]!, parsed, meta.t, i < meta.n - 1));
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
  if (refresh || (!state.known && !state.busy)) {
    state.chunks = stored;
    state.n = meta.n;
    state.seq = meta.seq;
    state.known = true;
  }
  return { found: true, value, seq: meta.seq };
}

/**
 * What can still be read of a damaged key: the chunks that parse, in order, whatever their
 * hash says (an edited chunk parses but no longer matches). Undefined when nothing parses.
 * Only for showing; the write state is left alone, so nothing is ever written from it.
 */
export async function salvageLargeKey(name: string): Promise<unknown> {
  try {
    const db = await openDatabase();
    const { meta, chunks } = await readRecords(db, name);
    if (!isMetaRecord(meta)) return undefined;
    const parts: unknown[] = [];
    for (let i = 0; i < meta.n; i++) {
      const str = chunks[i];
      if (typeof str !== "string") continue;
      try {
        parts.push(JSON.parse(str));
      } catch {
        // a chunk that does not parse is left out
      }
    }
    if (parts.length === 0) return undefined;
    if (meta.t === "o") return (parts[0] as { v?: unknown }).v ?? null;
    return parts.flatMap((part) => (Array.isArray(part) ? part : []));
  } catch {
    return undefined;
  }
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
function storeText(name: string, text: string): boolean {
  try {
    const store = localStore();
    if (!store) return false;
    store.setItem(name, text);
    return true;
  } catch {
    return false;
  }
}

const directListeners = new Set<(name: string, text: string) => void>();

/** Called when code outside the handles writes a key's text, so an open handle follows it. */
export function onDirectWrite(listener: (name: string, text: string) => void): () => void {
  directListeners.add(listener);
  return () => directListeners.delete(listener);
}

/**
 * Stores a text written outside the handles; false on any failure (quota included), never
 * throws. An open handle of the key shows the new value.
 */
export function rawSet(name: string, text: string): boolean {
  if (!storeText(name, text)) return false;
  noteDirectWrite(name);
  for (const listener of directListeners) listener(name, text);
  return true;
}

/** localStorage as the small helpers that take a Storage see it, through the store. */
export const storeStorage: Pick<Storage, "getItem" | "setItem" | "removeItem"> = {
  getItem: (name) => rawGet(name),
  setItem: (name, text) => {
    if (!rawSet(name, text)) throw new Error(LOCAL_WRITE_FAILED);
  },
  removeItem: (name) => rawDel(name),
};

/** Every localStorage key name; empty on any failure. */
export function rawKeys(): string[] {
  const names: string[] = [];
  try {
    const store = localStore();
    if (store) for (let i = 0; i < store.length; i++) names.push(store.key(i)!);
  } catch {
    // what could be listed
  }
  return names;
}

/** Whether a storage event came from this page's localStorage. */
export function isLocalStorageArea(area: Storage | null): boolean {
  return area !== null && area === localStore();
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
  /** "" when the key takes writes now; otherwise why not (still loading, or damaged). */
  writable(): string;
  /** The integrity error ("integrity:K:i") that keeps a damaged key read-only, else "". */
  damage(): string;
  /** The storage limit of the medium this key is written to now. */
  limit(): number;
  /**
   * Sets the value as part of a posting: "" when taken, else the failure and nothing changed.
   * A large key is scheduled for the next write round; a small key is written to localStorage
   * only once the large keys changed before it have committed (`afterCommit`), or at once.
   */
  post(next: T, afterCommit: boolean): string;
  /** Shows a value read back from storage (another page wrote it) without writing it again. */
  replace(next: T): void;
}

/** Refusal while a large key's first load is still running. */
export const NOT_READY = "البيانات لسه بتتحمل. استنى ثانية وجرّب تاني.";
/** Refusal while a large key could not be read back intact. */
export const KEY_DAMAGED =
  "جزء من البيانات على الجهاز ده تالف، فمش هنسجّل عليه حاجة. اعمل «فحص سلامة البيانات» من الإعدادات.";
/** A localStorage write failed (full or refused). */
export const LOCAL_WRITE_FAILED = "localStorage write failed";

function isIntegrityError(error: unknown): boolean {
  return error instanceof Error && error.message.startsWith("integrity:");
}

/**
 * Opens a store key. Each opening keeps its own value in memory; a record set that several
 * screens change is opened once and shared (see the records layer).
 */
export function openKey<T>(name: string, defaultValue: T): KeyHandle<T> {
  const large = isLargeKey(name);
  const listeners = new Set<() => void>();
  let value: T = defaultValue;
  let ready = !large;
  let wroteBeforeLoad = false;
  let local = !large;
  // A damaged key is never written: a write would make the damage permanent, and a
  // localStorage copy would become the whole value at the next load.
  let damaged = false;
  /** The integrity error that made the key damaged ("integrity:K:i"), else "". */
  let damage = "";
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

  const writeLocal = (next: T): boolean => {
    if (storeText(name, jsonText(next))) {
      if (!large) noteDirectWrite(name);
      return true;
    }
    // Only a fallen-back large key counts as an engine fault; small keys were always local.
    if (large) recordFailure(new Error(LOCAL_WRITE_FAILED));
    return false;
  };

  const set: SetValue<T> = (next) => {
    if (wiped || damaged) return;
    const resolved = typeof next === "function" ? (next as (current: T) => T)(value) : (next as T);
    value = resolved;
    if (!ready) wroteBeforeLoad = true;
    if (local) writeLocal(resolved);
    else scheduleWrite(name, resolved);
    refresh();
  };

  const writable = () => (damaged ? KEY_DAMAGED : ready ? "" : NOT_READY);

  const post = (next: T, afterCommit: boolean): string => {
    const refusal = writable();
    if (refusal) return refusal;
    if (wiped) return STORAGE_FULL;
    if (local && (large || !afterCommit)) {
      // A fallen-back key has no later chance: the write must land now or not at all.
      if (!writeLocal(next)) return STORAGE_FULL;
    }
    value = next;
    if (local && !large && afterCommit) {
      // Part of a posting that changes large keys: the text joins their transaction.
      if (largeWritePending() && !wiped) journalSmall(name, jsonText(next));
      else writeLocal(next);
    }
    if (!local) scheduleWrite(name, next);
    refresh();
    return "";
  };

  const replace = (next: T) => {
    if (large && !local) keepStored(name, next);
    value = next;
    refresh();
  };

  const loaded = large ? loadInto() : Promise.resolve();

  async function loadInto(): Promise<void> {
    try {
      const result = await loadStored(name);
      const rescue = readRescue(name);
      if (rescue && (rescue.seq === null || rescue.seq > (result.found ? result.seq : 0))) {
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
      if (isIntegrityError(error) && !wroteBeforeLoad) {
        // An older localStorage copy may still be shown, but only to read.
        damaged = true;
        damage = (error as Error).message;
        const rescue = readRescue(name);
        const copy = parseText(rawGet(name));
        if (rescue) value = rescue.v as T;
        else if (copy.ok) value = copy.value as T;
        else {
          // Whatever still parses is shown rather than an empty, clean-looking set.
          const salvaged = await salvageLargeKey(name);
          if (salvaged !== undefined) value = salvaged as T;
        }
        return;
      }
      local = true;
      if (wroteBeforeLoad) {
        // The write made before the failure may never reach the database; keep it here too.
        writeLocal(value);
      } else {
        const rescue = readRescue(name);
        const copy = parseText(rawGet(name));
        if (rescue) {
          value = rescue.v as T;
          writeLocal(value);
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
    writable,
    damage: () => damage,
    limit: () => (local ? localStorageLimit() : storageLimit()),
    post,
    replace,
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
  return localStorageLimit();
}

/** The limit of a key kept in localStorage: the host's page gets more room than a browser tab. */
export function localStorageLimit(): number {
  return (globalThis as { kelvorStandalone?: boolean }).kelvorStandalone ? 900_000 : 15_000;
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
  if (globalThis.document?.visibilityState === "hidden") void flushAll();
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
  // The host calls this before it closes the window and waits (briefly) for the answer.
  (globalThis as { __kvFlush?: () => Promise<boolean> }).__kvFlush = flushAllCommitted;
  globalThis.addEventListener?.("pagehide", () => void flushAll());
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
const wipeListeners = new Set<() => void>();

/** Called when this page starts a wipe, so other windows can follow. */
export function onWipe(listener: () => void): () => void {
  wipeListeners.add(listener);
  return () => wipeListeners.delete(listener);
}

export function wipeAll(reload: () => void = reloadPage): void {
  wiped = true;
  for (const listener of wipeListeners) listener();
  clearPassTimer();
  afterCommit.length = 0;
  states.clear();
  journalPending.clear();
  const store = localStore();
  try {
    if (store) {
      const names: string[] = [];
      for (let i = 0; i < store.length; i++) {
        const key = store.key(i);
        // Rescue copies go too, or the wiped data would come back at the next load.
        const ours = key?.startsWith("acct.") || key?.startsWith(RESCUE_PREFIX);
        const mine = key === "kv-prefs-v1" || key === JOURNAL_MARKER_KEY;
        if (key !== null && (ours || mine)) names.push(key);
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
  clearPassTimer();
  passRunning = null;
  afterCommit.length = 0;
  commitListeners.clear();
  states.clear();
  wiped = false;
  started = false;
  engine = ENGINE_START;
  resetJournal();
  forgetDatabase();
}
