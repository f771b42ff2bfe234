// Record sets: each set of records has one owner module outside React. A change is a function
// of the set's current value; a posting changes several sets at once, all or nothing: every
// next value is computed and every storage limit checked before any set is touched, and the
// large keys it changes are committed by the store in one transaction.
import {
  type KeyHandle,
  STORAGE_FULL,
  nextRound,
  onCommit,
  onDirectWrite,
  onJournalReplay,
  openKey,
  reloadLargeKey,
  setConflictResolver,
  sizeEstimate,
} from "../store";
import { type SetChange, postHookStep } from "./postHook";

/** A change's way of saying no: the Arabic reason, shown to the user. */
export class Refusal {
  constructor(readonly text: string) {}
}

export function refuse(text: string): Refusal {
  return new Refusal(text);
}

export type Change<T> = (current: T) => T | Refusal;

/** One set's part of a posting. */
export interface Step {
  readonly set: RecordSet<unknown>;
  readonly change: Change<unknown>;
}

export interface RecordSet<T> {
  /** The store keys this set is kept in. */
  readonly keys: readonly string[];
  /** The current value; the same object until the set changes. */
  get(): T;
  /** True once every key of the set has loaded. */
  ready(): boolean;
  readonly whenReady: Promise<void>;
  subscribe(listener: () => void): () => void;
  /** Changes this set alone; "" when done, else the refusal (nothing changed). */
  apply(change: Change<T>): string;
  /** This set's part of a posting across sets. */
  step(change: Change<T>): Step;
}

export interface RecordSetDefinition<T> {
  /** Store keys with the default each opens with. */
  readonly keys: readonly { readonly name: string; readonly default: unknown }[];
  /** The set's value from its keys' values, in key order. */
  readonly read: (values: readonly unknown[]) => T;
  /** The keys' values for a value of the set; a key whose value keeps its identity is not written. */
  readonly write: (value: T) => readonly unknown[];
  /** Refusal when a growing key does not fit; the store's storage-full text by default. */
  readonly full?: string;
}

interface Pending {
  readonly round: number;
  /** The posting the change belongs to, kept across replays. */
  readonly posting: number;
  readonly change: Change<unknown>;
}

let postings = 0;

interface Owner {
  readonly set: RecordSet<unknown>;
  handles: readonly KeyHandle<unknown>[];
  readonly definition: RecordSetDefinition<unknown>;
  /** Changes not yet committed, oldest first, kept to be replayed on a newer stored value. */
  pending: Pending[];
}

const owners = new Map<RecordSet<unknown>, Owner>();
const ownerOfKey = new Map<string, Owner>();
const handles = new Map<string, KeyHandle<unknown>>();

/** The one handle of a store key for the whole page. */
function handleOf(name: string, defaultValue: unknown): KeyHandle<unknown> {
  let handle = handles.get(name);
  if (!handle) {
    handle = openKey<unknown>(name, defaultValue);
    handles.set(name, handle);
  }
  return handle;
}

/** The page's handle of a store key, opened on first use; record sets write through it. */
export function keyHandle(name: string, defaultValue: unknown = undefined): KeyHandle<unknown> {
  const owner = ownerOfKey.get(name);
  const fallback = owner?.definition.keys.find((key) => key.name === name)?.default;
  return handleOf(name, owner ? fallback : defaultValue);
}

/**
 * Defines a record set over its store keys. Keys open at once and load in the background; a
 * change before they have loaded is refused, since the loaded value would replace it.
 */
export function defineRecordSet<T>(definition: RecordSetDefinition<T>): RecordSet<T> {
  for (const key of definition.keys) {
    if (ownerOfKey.has(key.name)) throw new Error("store key " + key.name + " has an owner");
  }
  let lastValues: readonly unknown[] = [];
  let lastValue: T | undefined;
  const get = (): T => {
    const values = owner.handles.map((handle) => handle.value());
    if (lastValue === undefined || values.some((value, i) => value !== lastValues[i])) {
      lastValues = values;
      lastValue = definition.read(values);
    }
    return lastValue;
  };
  const set: RecordSet<T> = {
    keys: definition.keys.map((key) => key.name),
    get,
    ready: () => owner.handles.every((handle) => handle.status().ready),
    get whenReady() {
      return Promise.all(owner.handles.map((handle) => handle.ready)).then(() => undefined);
    },
    subscribe(listener) {
      const stops = owner.handles.map((handle) => handle.subscribe(listener));
      return () => stops.forEach((stop) => stop());
    },
    apply: (change) => post(set.step(change)),
    step: (change) => ({ set: set as RecordSet<unknown>, change: change as Change<unknown> }),
  };
  const owner: Owner = {
    set: set as RecordSet<unknown>,
    handles: openHandles(definition as RecordSetDefinition<unknown>),
    definition: definition as RecordSetDefinition<unknown>,
    pending: [],
  };
  owners.set(owner.set, owner);
  for (const key of definition.keys) ownerOfKey.set(key.name, owner);
  return set;
}

function openHandles(definition: RecordSetDefinition<unknown>): KeyHandle<unknown>[] {
  return definition.keys.map((key) => handleOf(key.name, key.default));
}

/** A record set kept in one store key, its value as stored. */
export function singleKeySet<T>(name: string, defaultValue: T, full?: string): RecordSet<T> {
  return defineRecordSet<T>({
    keys: [{ name, default: defaultValue }],
    read: (values) => values[0] as T,
    write: (value) => [value],
    full,
  });
}

/** The set that owns this key alone; undefined when none does, or when it spans several keys. */
export function soleOwnerOf(name: string): RecordSet<unknown> | undefined {
  const owner = ownerOfKey.get(name);
  return owner && owner.definition.keys.length === 1 ? owner.set : undefined;
}

function ownerOf(set: RecordSet<unknown>): Owner {
  const owner = owners.get(set);
  if (!owner) throw new Error("unknown record set");
  return owner;
}

interface KeyWrite {
  readonly handle: KeyHandle<unknown>;
  readonly before: unknown;
  readonly next: unknown;
}

/**
 * The key writes of a set's next value. When any key grows, every key of the set must fit its
 * medium's limit (a set is checked as a whole, so a full slot refuses new parties in any
 * slot); a change that grows nothing is never checked, so deleting always works and a user
 * can free space.
 */
function keyWrites(owner: Owner, next: unknown): KeyWrite[] | Refusal {
  const values = owner.definition.write(next);
  const writes: KeyWrite[] = [];
  let grows = false;
  for (let i = 0; i < owner.handles.length; i++) {
    const handle = owner.handles[i]!;
    const before = handle.value();
    const value = values[i];
    if (value === before) continue;
    if (sizeEstimate(value) > sizeEstimate(before)) grows = true;
    writes.push({ handle, before, next: value });
  }
  if (grows) {
    const over = owner.handles.some((handle, i) => sizeEstimate(values[i]) > handle.limit());
    if (over) return refuse(owner.definition.full ?? STORAGE_FULL);
  }
  return writes;
}

/**
 * Posts changes to one or more record sets. Refused when any set has not loaded, when any
 * change refuses, or when any growing key would not fit; then nothing at all changed and the
 * first refusal is returned. Otherwise every set takes its next value in this same tick and
 * "" is returned. Changes to the same set apply in order, each on the previous one's result.
 */
export function post(...own: readonly Step[]): string {
  const join = joining && !joining.joined ? joining : null;
  const steps = join ? [...own, ...join.steps] : own;
  const planned = planPosting(steps);
  if (typeof planned === "string") return planned;
  const failed = commit(planned.writes);
  if (failed) return failed;
  if (join) join.joined = true;
  const round = nextRound();
  const posting = ++postings;
  for (const step of planned.all) {
    const owner = ownerOf(step.set);
    if (owner.handles.some((handle) => handle.large && !handle.usesLocalStorage())) {
      owner.pending.push({ round, posting, change: step.change });
    }
  }
  return "";
}

/**
 * What post() would answer now, without changing anything: "" when every set takes its
 * change, else the first refusal. For work that must happen before a posting (writing an
 * archive's texts) and is only worth doing when the posting will be taken; a storage write
 * that fails at the commit itself can still refuse the real posting.
 */
export function checkPosting(...steps: readonly Step[]): string {
  const planned = planPosting(steps);
  return typeof planned === "string" ? planned : "";
}

function planPosting(
  steps: readonly Step[],
): { readonly writes: KeyWrite[]; readonly all: readonly Step[] } | string {
  const order: Owner[] = [];
  for (const step of steps) {
    const owner = ownerOf(step.set);
    if (!order.includes(owner)) order.push(owner);
  }
  for (const owner of order) {
    for (const handle of owner.handles) {
      const refusal = handle.writable();
      if (refusal) return refusal;
    }
  }
  const next = new Map<Owner, unknown>();
  for (const step of steps) {
    const owner = ownerOf(step.set);
    const current = next.has(owner) ? next.get(owner) : owner.set.get();
    const result = step.change(current);
    if (result instanceof Refusal) return result.text;
    next.set(owner, result);
  }
  const all = withHookStep(steps, next);
  if (typeof all === "string") return all;
  const writes: KeyWrite[] = [];
  for (const [owner, value] of next) {
    const own = keyWrites(owner, value);
    if (own instanceof Refusal) return own.text;
    writes.push(...own);
  }
  return { writes, all };
}

interface Joining {
  readonly steps: readonly Step[];
  joined: boolean;
}

let joining: Joining | null = null;

/**
 * Runs `run` with steps that join the first posting it makes: they are checked and set with
 * that posting's own steps, all or nothing. `joined` tells whether a posting took them; only
 * the synchronous part of `run` is covered.
 */
export function joinFirstPosting<R>(
  steps: readonly Step[],
  run: () => R,
): { readonly result: R; readonly joined: boolean } {
  const outer = joining;
  const context: Joining = { steps, joined: false };
  joining = context;
  try {
    const result = run();
    return { result, joined: context.joined };
  } finally {
    joining = outer;
  }
}

/**
 * Adds the post hook's step, computed from the sets this posting changes, to the next values.
 * A hook whose own set has not loaded yet is left out rather than refusing the posting.
 */
function withHookStep(steps: readonly Step[], next: Map<Owner, unknown>): readonly Step[] | string {
  const changes: SetChange[] = [];
  for (const [owner, value] of next) {
    const before = owner.set.get();
    if (value !== before) changes.push({ set: owner.set, before, after: value });
  }
  const extra = postHookStep(changes);
  if (!extra) return steps;
  const owner = ownerOf(extra.set);
  if (owner.handles.some((handle) => handle.writable())) return steps;
  const result = extra.change(next.has(owner) ? next.get(owner) : owner.set.get());
  if (result instanceof Refusal) return result.text;
  next.set(owner, result);
  return [...steps, extra];
}

/**
 * Sets every key. Keys that can fail at once (kept in localStorage) go first; if one fails,
 * those already set are put back, so the posting leaves nothing behind. Small keys of a
 * posting that also changes large keys are journaled in the transaction of the large keys and
 * written to localStorage once it has committed; the next load takes them from the journal
 * when localStorage lost them, so a crash never leaves half a posting.
 */
function commit(writes: readonly KeyWrite[]): string {
  const touchesLarge = writes.some((w) => w.handle.large && !w.handle.usesLocalStorage());
  // Keys that can fail now first, then the large keys (scheduled), then small keys (deferred).
  const rank = (w: KeyWrite) =>
    w.handle.large ? (w.handle.usesLocalStorage() ? 0 : 1) : touchesLarge ? 2 : 0;
  const sorted = [...writes].sort((a, b) => rank(a) - rank(b));
  const done: KeyWrite[] = [];
  for (const write of sorted) {
    const failed = write.handle.post(write.next, touchesLarge);
    if (failed) {
      for (const undo of done.reverse()) undo.handle.post(undo.before, false);
      return failed;
    }
    done.push(write);
  }
  return "";
}

// ---- Uncommitted changes: dropped once stored, replayed when another page wrote first ----

let listening = false;

function listen(): void {
  if (listening) return;
  listening = true;
  onCommit(({ round }) => {
    for (const owner of owners.values()) {
      owner.pending = owner.pending.filter((entry) => entry.round > round);
    }
  });
  setConflictResolver(reloadAndReplay);
  // A small key the load took back from the journal: its open handle shows the value.
  onJournalReplay((name, text) => replaceFromStorage(name, text));
  // Code that writes a small key's text directly: the key's open handle shows it.
  onDirectWrite((name, text) => replaceFromStorage(name, text));
}

/**
 * Takes the stored values of the named keys (another page wrote them) and replays this
 * page's uncommitted changes of their record sets on top. A change that no longer applies
 * (its party was deleted over there, say) is dropped, as the other page's later write wins.
 * A posting is all or nothing here too: when one of its changes is dropped, its changes of
 * every other set are dropped with it, those sets replayed from their stored values.
 */
export async function reloadAndReplay(names: readonly string[]): Promise<void> {
  const touched = new Set<Owner>();
  const loose: string[] = [];
  for (const name of names) {
    const owner = ownerOfKey.get(name);
    if (owner) touched.add(owner);
    else loose.push(name);
  }
  for (const name of loose) await reloadLargeKey(name);
  const storedOf = new Map<Owner, unknown[]>();
  const dropped = new Set<number>();
  const named = new Set(touched);
  for (;;) {
    for (const owner of touched) {
      if (!storedOf.has(owner)) storedOf.set(owner, await storedValues(owner, named.has(owner)));
    }
    const before = dropped.size;
    for (const owner of touched) replay(owner, storedOf.get(owner)!, dropped);
    const more = [...owners.values()].filter(
      (owner) => !touched.has(owner) && owner.pending.some((entry) => dropped.has(entry.posting)),
    );
    if (dropped.size === before && more.length === 0) break;
    for (const owner of more) touched.add(owner);
  }
  const round = nextRound();
  for (const owner of touched) {
    const stored = storedOf.get(owner)!;
    const { value, kept } = replay(owner, stored, dropped);
    const values = owner.definition.write(value);
    owner.handles.forEach((handle, i) => {
      const next = values[i];
      if (next === stored[i]) handle.replace(next);
      else handle.post(next, false);
    });
    owner.pending = kept.map((entry) => ({ ...entry, round }));
  }
}

/**
 * The set's stored values. A key of a set drawn in only to drop a posting may never have
 * been stored: it starts from its default, not from the value holding that posting.
 */
async function storedValues(owner: Owner, named: boolean): Promise<unknown[]> {
  const stored: unknown[] = [];
  for (const [i, handle] of owner.handles.entries()) {
    if (!handle.large || handle.usesLocalStorage()) {
      stored.push(handle.value());
      continue;
    }
    const result = await reloadLargeKey(handle.name);
    if (result.found) stored.push(result.value);
    else stored.push(named ? handle.value() : owner.definition.keys[i]?.default);
  }
  return stored;
}

/** The set's uncommitted changes on its stored value; postings refused here join `dropped`. */
function replay(
  owner: Owner,
  stored: readonly unknown[],
  dropped: Set<number>,
): { value: unknown; kept: Pending[] } {
  let value = owner.definition.read(stored);
  const kept: Pending[] = [];
  for (const entry of owner.pending) {
    if (dropped.has(entry.posting)) continue;
    const result = entry.change(value);
    if (result instanceof Refusal) {
      dropped.add(entry.posting);
      continue;
    }
    value = result;
    kept.push(entry);
  }
  return { value, kept };
}

listen();

/**
 * Opens every set's keys afresh, as a new page would; for tests, after the store engine was
 * reset. The sets themselves (module-level owners) stay defined.
 */
export function reopenRecordSets(): void {
  handles.clear();
  for (const owner of owners.values()) {
    owner.handles = openHandles(owner.definition);
    owner.pending = [];
  }
  listening = false;
  listen();
}

/** Shows a small key's new text that another window stored; large keys are not touched here. */
export function replaceFromStorage(name: string, text: string | null): void {
  const handle = handles.get(name);
  if (!handle || handle.large) return;
  let value: unknown = ownerOfKey.get(name)?.definition.keys.find((k) => k.name === name)?.default;
  if (text !== null) {
    try {
      value = JSON.parse(text) as unknown;
    } catch {
      return;
    }
  }
  handle.replace(value);
}

/** True when this page has the key open (only such keys follow another window's writes). */
export function isOpenKey(name: string): boolean {
  return handles.has(name);
}
