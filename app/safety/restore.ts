// Replace-restore and merge of a checked document. Everything that can refuse is decided
// before the first write, so a refused file leaves every stored key as it was.
import type { Party } from "../accounts/records";
import type { Slots } from "../accounts/parties";
import { type Change, checkPosting, post } from "../core/records/recordSet";
import { untracked } from "../core/records/postHook";
import { toBook } from "./stampBook";
import { nextStamp, readMeta, trackChanges } from "./sync/stamps";
import { memberChanges } from "./sync/tracker";
import { afterPendingCommit, blobDel, blobPut, sizeEstimate, storageLimit } from "../core/store";
import { announcePreferences, normaliseSettings, readStored } from "./access";
import { documentSteps } from "./documentWrite";
import {
  ACTIVITY_NAME,
  ARCH_BLOB_PREFIX,
  ARCH_NAME,
  DOC_KEYS,
  PREFS_NAME,
  SLOT_NAMES,
  USERS_NAME,
} from "./keys";
import { type Snapshot, SYNC_SETS, normaliseDeal, readSnapshot } from "./syncReader";
import { mergeSnapshots } from "./sync/merge";
import { TOO_BIG, applySnapshot, localSnapshot as syncLocalSnapshot } from "./sync/snapshot";
import { INNER } from "./sync/stamps";
import { collectIds, currentStamps, replaceStamps, syncIsOn, syncSet } from "./syncMeta";
import { T } from "./texts";
import { documentFault } from "./validate";

const USAGE_NAME = "acct.usg.v1";
import { partyList } from "./wrapper";

type Rec = Record<string, unknown>;

function isObject(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((v) => typeof v === "string");
}

export interface RestoreOptions {
  /** The storage limit to check against; the store's own by default. */
  readonly limit?: number;
  /** Whether a blob store exists here (archives need it). */
  readonly blobs?: boolean;
  readonly now?: number;
}

/** Spreads parties over three slots, each to the slot that is smallest so far. */
export function distribute(parties: readonly Party[]): Slots {
  const slots: Party[][] = [[], [], []];
  const sizes = [sizeEstimate([]), sizeEstimate([]), sizeEstimate([])];
  for (const party of parties) {
    let best = 0;
    for (const i of [1, 2]) if (sizes[i]! < sizes[best]!) best = i;
    const slot = slots[best]!;
    slot.push(party);
    // Past 200 elements the estimate is a sum per element, so it can grow by the element alone.
    if (slot.length > 201) {
      sizes[best]! += 160 + 110 * party.e.length;
    } else sizes[best] = sizeEstimate(slot);
  }
  return [slots[0]!, slots[1]!, slots[2]!];
}

/** Everything a replace will write, decided before anything is written. */
export interface ReplacePlan {
  readonly slots: Slots;
  /** Record-set keys and small keys with their new values. */
  readonly values: ReadonlyMap<string, unknown>;
  readonly archIndex: readonly unknown[];
  readonly archBlocks: ReadonlyMap<string, string>;
  readonly users: readonly unknown[];
  readonly activity: readonly unknown[];
  readonly lay: { readonly bar?: unknown; readonly tl?: unknown } | undefined;
  readonly usg: Rec | undefined;
}

export type PlanResult = { ok: true; plan: ReplacePlan } | { ok: false; text: string };

function blockIdOf(block: unknown): string {
  return isObject(block) && typeof block.id === "string" ? block.id : "";
}

/** Checks a document for a replace and works out every write; nothing is written here. */
export function planReplace(text: string, options: RestoreOptions = {}): PlanResult {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { ok: false, text: T.badText };
  }
  const doc: Rec = isObject(value) ? value : {};
  const archIndex = Array.isArray(doc.arch) ? doc.arch : [];
  const archBlocks = new Map<string, string>();
  if (archIndex.length > 0) {
    if (!(options.blobs ?? true) || !isObject(doc.archd)) return { ok: false, text: T.archiveHere };
    for (const block of archIndex) {
      const id = blockIdOf(block);
      if (!id || !Object.hasOwn(doc.archd, id)) return { ok: false, text: T.archiveMissing };
      archBlocks.set(id, JSON.stringify(doc.archd[id]));
    }
  }
  const parties = partyList(value);
  if (
    !parties ||
    !parties.every((p) => isObject(p) && typeof p.id === "string" && Array.isArray(p.e))
  ) {
    return { ok: false, text: T.badText };
  }
  const fault = documentFault(value, parties);
  if (fault) return { ok: false, text: fault };
  const values = new Map<string, unknown>();
  for (const key of DOC_KEYS) {
    const member = doc[key.k];
    const present = member !== undefined && member !== null;
    switch (key.rule.kind) {
      case "set":
      case "deals":
        // A set of the wrong type means a damaged file, not an empty set.
        if (present && !Array.isArray(member)) return { ok: false, text: T.damaged };
        values.set(
          key.name,
          !present
            ? []
            : key.rule.kind === "deals"
              ? (member as unknown[]).map((deal) => normaliseDeal(deal))
              : member,
        );
        break;
      case "ifArray":
        if (Array.isArray(member)) values.set(key.name, member);
        break;
      case "arch":
        values.set(key.name, archIndex);
        break;
      case "small":
        if (key.rule.shape === "object" ? isObject(member) : Array.isArray(member)) {
          values.set(key.name, member);
        }
        break;
      case "hr":
        if (isObject(member) && Array.isArray(member.emps)) values.set(key.name, member);
        break;
      case "pl":
        if (isObject(member) && Array.isArray(member.lists)) values.set(key.name, member);
        break;
      case "mkc":
        if (isObject(member)) {
          const list = (v: unknown) => (Array.isArray(v) ? v : []);
          values.set(key.name, {
            reps: list(member.reps),
            sales: list(member.sales),
            pays: list(member.pays),
          });
        }
        break;
      case "secx":
        if (Array.isArray(member) && member.length > 0) values.set(key.name, member);
        break;
      case "brand":
        if (isObject(member)) values.set(key.name, member);
        break;
      case "settings":
        if (present) values.set(key.name, normaliseSettings(member));
        break;
      default:
        break;
    }
  }
  const slots = distribute(parties as Party[]);
  const limit = options.limit ?? storageLimit();
  const checked = [
    ...slots,
    ...["acct.inv.v1", "acct.cash.v1", "acct.deals.v1", "acct.rates.v1", "acct.ship.v1"].map((n) =>
      values.get(n),
    ),
  ];
  if (checked.some((v) => sizeEstimate(v) > limit)) return { ok: false, text: T.tooBig };
  const lay = isObject(doc.lay) ? doc.lay : undefined;
  const usg = isObject(doc.usg) && isObject(doc.usg.d) ? doc.usg : undefined;
  return {
    ok: true,
    plan: {
      slots,
      values,
      archIndex,
      archBlocks,
      users: Array.isArray(doc.urs) ? doc.urs : [],
      activity: Array.isArray(doc.act) ? doc.act : [],
      lay,
      usg,
    },
  };
}

function appendNew(current: readonly unknown[], incoming: readonly unknown[]): unknown[] {
  const ids = collectTopIds(current);
  const added = incoming.filter((r) => {
    const id = isObject(r) && typeof r.id === "string" ? r.id : undefined;
    return id !== undefined && !ids.has(id);
  });
  return [...current, ...added];
}

function collectTopIds(list: readonly unknown[]): Set<string> {
  const ids = new Set<string>();
  for (const r of list) if (isObject(r) && typeof r.id === "string") ids.add(r.id);
  return ids;
}

/** Current activity plus the file's entries whose id is new, by time, the last 2000. */
export function mergeActivity(
  current: readonly unknown[],
  incoming: readonly unknown[],
): unknown[] {
  const t = (r: unknown) => (isObject(r) && typeof r.t === "number" ? r.t : 0);
  return appendNew(current, incoming)
    .map((r, i) => ({ r, i }))
    .sort((a, b) => t(a.r) - t(b.r) || a.i - b.i)
    .map((x) => x.r)
    .slice(-2000);
}

/** The usage record: the later `t`, and for every day the larger count. */
export function mergeUsage(current: unknown, incoming: Rec): Rec {
  const base = isObject(current) ? current : {};
  const days: Rec = { ...(isObject(base.d) ? base.d : {}) };
  for (const [day, n] of Object.entries(incoming.d as Rec)) {
    const before = days[day];
    days[day] =
      typeof before === "number" && typeof n === "number" ? Math.max(before, n) : (n ?? before);
  }
  const t = Math.max(Number(base.t) || 0, Number(incoming.t) || 0);
  return { ...base, ...incoming, t, d: days };
}

function layPrefs(current: unknown, lay: Rec): Rec {
  const prefs: Rec = { ...(isObject(current) ? current : {}) };
  if (isTextList(lay.bar) && lay.bar.length >= 2) prefs.bar = lay.bar.slice(0, 5);
  else delete prefs.bar;
  if (isTextList(lay.tl)) prefs.tl = lay.tl.slice(0, 40);
  else delete prefs.tl;
  return prefs;
}

/** Every id the synchronised sets hold now. */
function localIds(): Set<string> {
  const ids = new Set<string>();
  for (const name of [...SLOT_NAMES, ...syncedStoreNames()]) collectIds(readStored(name), ids);
  return ids;
}

function syncedStoreNames(): string[] {
  return DOC_KEYS.filter(
    (k) => (SYNC_SETS as readonly string[]).includes(k.k) && k.name && k.k !== "act",
  ).map((k) => k.name);
}

/**
 * Writes a planned replace. Archive texts first (a refused blob write stops everything), then
 * the whole document in one posting: record sets, small keys, users, audit trail, activity
 * log, usage, layout and the sync stamps. Old archive blocks go once it has landed.
 */
export async function applyReplace(
  plan: ReplacePlan,
  options: RestoreOptions = {},
): Promise<string> {
  const now = options.now ?? Date.now();
  const oldIndex = readStored(ARCH_NAME);
  const before = localIds();
  const values = new Map(plan.values);
  const storedUsers = readStored(USERS_NAME);
  const users = appendNew(Array.isArray(storedUsers) ? storedUsers : [], plan.users);
  values.set(USERS_NAME, users);
  const changes = new Map<string, Change<unknown>>([
    [ACTIVITY_NAME, (current) => mergeActivity(listOf(current), plan.activity)],
  ]);
  const usg = plan.usg;
  if (usg) changes.set(USAGE_NAME, (current) => mergeUsage(current, usg));
  const lay = plan.lay;
  if (lay) changes.set(PREFS_NAME, (current) => layPrefs(current, lay));
  const written = documentSteps(
    { parties: plan.slots.flat(), values, changes, merged: false },
    options.limit ?? storageLimit(),
    T.tooBig,
  );
  if (!written.ok) return written.text;
  const steps = [...written.steps];
  const after = new Set<string>();
  collectIds(plan.slots, after);
  for (const name of syncedStoreNames()) collectIds(plan.values.get(name), after);
  collectIds(users, after);
  const on = syncIsOn();
  const memberSteps = steps.map((step) => {
    const current = step.set.get();
    return { set: step.set, before: current, after: step.change(current) };
  });
  steps.push(
    syncSet.step((current) => {
      // With sync off nothing else holds these records, so nothing needs stamping.
      if (!on) return current;
      // The restored records are stamped as changed now, so they win over older edits
      // elsewhere; the ids restored and the ids dropped are revived and tombstoned at the
      // same time.
      const meta = readMeta(current);
      const at = nextStamp(meta, now);
      const stamped = trackChanges(meta, memberChanges(memberSteps), now) ?? meta;
      const hi = Math.max(stamped.hi, at);
      return toBook({ ...replaceStamps(stamped, before, after, at), hi }, current);
    }),
  );
  // The archive's texts are written first, and only for a posting that will be taken.
  const refusal = untracked(() => checkPosting(...steps));
  if (refusal) return refusal;
  for (const [id, text] of plan.archBlocks) {
    if (!(await blobPut(ARCH_BLOB_PREFIX + id, text))) return T.archiveWrite;
  }
  const refused = untracked(() => post(...steps));
  if (refused) return refused;
  // The screens read the preferences from storage, where they land with the commit.
  if (lay) afterPendingCommit(announcePreferences);
  const kept = new Set(plan.archIndex.map(blockIdOf));
  for (const block of Array.isArray(oldIndex) ? oldIndex : []) {
    const id = blockIdOf(block);
    if (id && !kept.has(id)) await blobDel(ARCH_BLOB_PREFIX + id);
  }
  return "";
}

function listOf(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : [];
}

// ---- Merge ----

/** The synchronised sets as they are now. */
export function localSnapshot(): Snapshot {
  const list = (name: string) => {
    const v = readStored(name);
    return Array.isArray(v) ? v : [];
  };
  const sets: Rec = {};
  for (const key of DOC_KEYS) {
    if (!(SYNC_SETS as readonly string[]).includes(key.k) || key.k === "customers") continue;
    sets[key.k] = key.k === "act" ? list(ACTIVITY_NAME) : list(key.name);
  }
  const stamps = currentStamps();
  return {
    ...(sets as unknown as Snapshot),
    customers: SLOT_NAMES.flatMap((name) => list(name)),
    tomb: stamps.tomb,
    mod: stamps.mod,
    set: normaliseSettings(readStored("acct.set.v1")),
  };
}

export type MergeOutcome = { ok: true; removed: number } | { ok: false; text: string };

export type MergePlan =
  { ok: true; merged: Snapshot; removed: number } | { ok: false; text: string };

/** Ids of the records of a snapshot: each set's records and the records inside them. */
function recordIds(snapshot: Snapshot): Set<string> {
  const ids = new Set<string>();
  const add = (list: readonly unknown[]) => {
    for (const r of list) if (isObject(r) && typeof r.id === "string") ids.add(r.id);
  };
  for (const name of SYNC_SETS) {
    if (name === "act") continue;
    add(snapshot[name]);
    for (const inner of INNER[name] ?? []) {
      for (const r of snapshot[name]) if (isObject(r) && Array.isArray(r[inner])) add(r[inner]);
    }
  }
  return ids;
}

/**
 * Checks a document for a merge and merges it with the current data by the synchronisation's
 * rules: record stamps, tombstones and revive times alike, so a record brought back from the
 * bin after the file recorded its deletion stays. Nothing is written here.
 */
export function planMerge(text: string, options: RestoreOptions = {}): MergePlan {
  const index = readStored(ARCH_NAME);
  if (Array.isArray(index) && index.length > 0) return { ok: false, text: T.mergeWithArchive };
  if (text.includes('"customersA"')) return { ok: false, text: T.mergeArchivedFile };
  const read = readSnapshot(text);
  if (!read.ok) return { ok: false, text: read.message ?? T.mergeBadFile };
  const local = syncLocalSnapshot();
  const merged = mergeSnapshots(local, read.snapshot);
  const slots = distribute(merged.customers as Party[]);
  const limit = options.limit ?? storageLimit();
  const checked = [...slots, merged.inv, merged.cash, merged.deals, merged.rates, merged.ship];
  if (checked.some((v) => sizeEstimate(v) > limit)) return { ok: false, text: T.tooBig };
  // What this device held that the file's deletions took away.
  const kept = recordIds(merged);
  let removed = 0;
  for (const id of recordIds(local)) {
    if (!kept.has(id) && Object.hasOwn(read.snapshot.tomb, id)) removed += 1;
  }
  return { ok: true, merged, removed };
}

/** Merges a document into the current data with the synchronisation's rules. */
export function mergeDocument(text: string, options: RestoreOptions = {}): MergeOutcome {
  const plan = planMerge(text, options);
  if (!plan.ok) return plan;
  const refused = applySnapshot(plan.merged, true, options);
  if (refused) return { ok: false, text: refused === TOO_BIG ? T.tooBig : refused };
  return { ok: true, removed: plan.removed };
}

/** The merge's message: it names the records the file's tombstones removed. */
export function mergeMessage(removed: number): string {
  return removed > 0 ? T.mergedRemoved(removed) : T.merged;
}
