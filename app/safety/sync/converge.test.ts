// Random devices that edit, clear, delete and restore while apart, with clocks that disagree,
// and synchronise through one shared file in random orders. They also move stock while items
// are edited elsewhere, merge backup files saved earlier, and import thousands of rows in one
// millisecond. After a final round every device must hold the same books, every record must
// hold its latest edit, ids must be unique, and only a record restored after its deletion may
// come back.
import { describe, it } from "vitest";
import { recordId } from "../../core/values";
import { type Snapshot, emptySnapshot } from "../syncReader";
import { canonicalJson, contentKey, fullKey } from "./canonical";
import { mergeSnapshots } from "./merge";
import {
  type MemberChange,
  type SyncMeta,
  appliedMeta,
  ctEntry,
  ctOwn,
  ownFields,
  readMeta,
  trackChanges,
} from "./stamps";

type Rec = Record<string, unknown>;
interface Entry {
  readonly id: string;
  readonly db: number;
  readonly t?: string;
}
interface Party {
  readonly id: string;
  readonly name: string;
  readonly ph?: string;
  readonly e: readonly Entry[];
}
interface Move {
  readonly id: string;
  readonly qo: number;
}
interface Item {
  readonly id: string;
  readonly ts: number;
  readonly sp: number;
  readonly m: readonly Move[];
}

/** A small fast generator, so a failing run can be repeated from its seed. */
function generator(seed: number) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n: number) => Math.floor(next() * n);
  return { next, int, pick: <T>(list: readonly T[]): T => list[int(list.length)]! };
}

interface Device {
  sets: Snapshot;
  meta: SyncMeta;
  /** Clock offset: some devices run slow, some fast. */
  readonly skew: number;
  /** What this device deleted, to restore later. */
  bin: (
    | { party: Party }
    | { entry: Entry; from: string }
    | { item: Item }
    | { move: Move; from: string }
  )[];
}

/** What each record was given, by whom and when: the events the outcome is judged by. */
interface Log {
  edits: Map<string, { stamp: number; value: string }[]>;
  /** Per record, the stamps of the versions a deletion took from a device: those edits were
   * deliberately overwritten by the deletion. */
  killed: Map<string, Set<number>>;
  tombs: Map<string, number>;
  revs: Map<string, number>;
}

function localOf(d: Device): Snapshot {
  const { tomb, rev, stamps, mod } = d.meta;
  return { ...d.sets, tomb, rev, stamps, mod };
}

const parties = (s: Snapshot) => s.customers as readonly Party[];

/** Every record id of parties and items with their entries and moves. */
function idsOf(s: Snapshot): Set<string> {
  const ids = new Set<string>();
  for (const p of parties(s)) {
    ids.add(p.id);
    for (const e of p.e) ids.add(e.id);
  }
  for (const i of items(s)) {
    ids.add(i.id);
    for (const m of i.m) ids.add(m.id);
  }
  return ids;
}
const items = (s: Snapshot) => s.inv as readonly Item[];

/** The value a stamp key names in a snapshot: a party's own fields, an entry, a settings unit. */
function unitOf(s: Snapshot, key: string): unknown {
  const set = s.set as Rec;
  if (key.startsWith("set.ct.")) return ctEntry((set.ct ?? {}) as Rec, key.slice(7));
  if (key === "set.ct") return ctOwn((set.ct ?? {}) as Rec);
  if (key.startsWith("set.")) return set[key.slice(4)];
  for (const p of parties(s)) {
    if (p.id === key) return ownFields(p, ["e", "inc"]);
    const e = p.e.find((x) => x.id === key);
    if (e) return e;
  }
  for (const i of items(s)) {
    if (i.id === key) return ownFields(i, ["m"]);
    const m = i.m.find((x) => x.id === key);
    if (m) return m;
  }
  return undefined;
}

function record(log: Log, before: SyncMeta, after: SyncMeta, s: Snapshot) {
  for (const [key, stamp] of Object.entries(after.stamps)) {
    if (before.stamps[key] === stamp) continue;
    const list = log.edits.get(key) ?? [];
    list.push({ stamp, value: canonicalJson(unitOf(s, key)) });
    log.edits.set(key, list);
  }
  for (const [id, t] of Object.entries(after.tomb)) {
    if (before.tomb[id] !== t) log.tombs.set(id, Math.max(t, log.tombs.get(id) ?? 0));
  }
  for (const [id, t] of Object.entries(after.rev)) {
    if (before.rev[id] !== t) log.revs.set(id, Math.max(t, log.revs.get(id) ?? 0));
  }
}

function run(seed: number, devices: number, steps: number, imports: boolean) {
  const rnd = generator(seed);
  let tick = 0;
  let counter = 0;
  const fresh = (prefix: string) => prefix + "-" + seed + "-" + counter++;
  const log: Log = { edits: new Map(), killed: new Map(), tombs: new Map(), revs: new Map() };
  // Entries never move between parties here: the party an entry was added to holds it.
  const parentOf = new Map<string, string>();
  const all: Device[] = [];
  for (let i = 0; i < devices; i++) {
    all.push({
      sets: emptySnapshot(),
      meta: readMeta({}),
      // A coarse clock with small offsets gives many equal stamps; one device may lag far.
      skew: rnd.pick([0, 0, 10, -10, -5000]),
      bin: [],
    });
  }
  const now = (d: Device) => Math.floor(tick / 3) * 10 + 100_000 + d.skew;
  let file: Snapshot | null = null;
  /** Backup files saved along the way, merged later into any device. */
  const backups: Snapshot[] = [];

  const change = (d: Device, next: Partial<Snapshot>) => {
    const after = { ...d.sets, ...next };
    const changes: MemberChange[] = [];
    if (next.customers)
      changes.push({ member: "customers", before: d.sets.customers, after: next.customers });
    if (next.inv) changes.push({ member: "inv", before: d.sets.inv, after: next.inv });
    if (next.set) changes.push({ member: "set", before: d.sets.set, after: next.set });
    const meta = trackChanges(d.meta, changes, now(d)) ?? d.meta;
    record(log, d.meta, meta, after);
    d.sets = after;
    d.meta = meta;
  };
  const mapParty = (d: Device, id: string, f: (p: Party) => Party) =>
    change(d, { customers: parties(d.sets).map((p) => (p.id === id ? f(p) : p)) });
  const mapItem = (d: Device, id: string, f: (i: Item) => Item) =>
    change(d, { inv: items(d.sets).map((i) => (i.id === id ? f(i) : i)) });

  /** Writes a merge as the application does: the merged sets with the merged stamps. */
  const changes = (local: Snapshot, merged: Snapshot) =>
    contentKey(merged) !== contentKey(local) ||
    Object.keys(merged.tomb).length !== Object.keys(local.tomb).length;

  /** Records a write removed: the versions it took were deliberately overwritten. */
  const judgeRemoved = (d: Device, before: Set<string>, kept: Set<string>) => {
    for (const id of before) {
      if (kept.has(id)) continue;
      const held = d.meta.stamps[id];
      if (held === undefined) continue;
      const set = log.killed.get(id) ?? new Set<number>();
      set.add(held);
      log.killed.set(id, set);
    }
  };

  const applyMerge = (d: Device, local: Snapshot, merged: Snapshot) => {
    judgeRemoved(d, idsOf(local), idsOf(merged));
    const changed = changes(local, merged);
    if (changed) {
      d.sets = { ...d.sets, ...merged };
      d.meta = appliedMeta(d.meta, merged, true, now(d));
    } else d.meta = appliedMeta(d.meta, merged, false, now(d));
    return changed;
  };

  const sync = (d: Device) => {
    const local = localOf(d);
    const merged = file ? mergeSnapshots(local, file) : local;
    const changed = applyMerge(d, local, merged);
    if (!file || fullKey(merged) !== fullKey(file)) {
      file = { ...merged, mod: changed ? d.meta.mod : Math.max(local.mod, file?.mod ?? 0) };
    }
  };

  /**
   * Two windows of one device: this window reads, merges, posts the result and uploads the
   * file, but the other window's edit commits first. The store then replays this window's
   * uncommitted changes on the other window's values, and a posting is all or nothing: the
   * merged parties (always a step), a merged set whose key no longer holds what the merge
   * read, or the stamps when the other window stamped its edit, drop the whole apply. The
   * next run merges again. The other window edits records only: settings are a small key
   * that the store does not replay.
   */
  const windowSync = (d: Device) => {
    const local = localOf(d);
    if (!file || !changes(local, mergeSnapshots(local, file))) return sync(d);
    const merged = mergeSnapshots(local, file);
    const read = d.sets;
    const readMeta = d.meta;
    file = { ...merged, mod: appliedMeta(d.meta, merged, true, now(d)).mod };
    if (rnd.int(2) === 0) act(d, false);
    else stock(d);
    const refused =
      d.meta !== readMeta ||
      d.sets.customers !== read.customers ||
      (merged.inv !== local.inv && d.sets.inv !== read.inv);
    if (refused) return;
    const after: Snapshot = { ...merged, inv: merged.inv === local.inv ? d.sets.inv : merged.inv };
    judgeRemoved(d, idsOf(d.sets), idsOf(after));
    d.sets = { ...d.sets, ...after };
    d.meta = appliedMeta(d.meta, merged, true, now(d));
  };

  /** Stock: items edited on one device while another moves their stock. */
  const stock = (d: Device) => {
    const is = items(d.sets);
    const i = is.length ? rnd.pick(is) : undefined;
    const m = i && i.m.length ? rnd.pick(i.m) : undefined;
    const kind = rnd.int(7);
    if (kind === 0 || !i) {
      change(d, { inv: [...is, { id: fresh("i"), ts: now(d), sp: rnd.int(20), m: [] }] });
    } else if (kind === 1) mapItem(d, i.id, (x) => ({ ...x, ts: now(d), sp: rnd.int(20) }));
    else if (kind === 2 || kind === 3 || !m) {
      // A sale: the move appended, the item's bookkeeping time rewritten.
      const id = fresh("m");
      parentOf.set(id, i.id);
      mapItem(d, i.id, (x) => ({ ...x, ts: now(d), m: [...x.m, { id, qo: 1 + rnd.int(5) }] }));
    } else if (kind === 4) {
      d.bin.push({ move: m, from: i.id });
      mapItem(d, i.id, (x) => ({ ...x, ts: now(d), m: x.m.filter((y) => y.id !== m.id) }));
    } else if (kind === 5 && rnd.int(3) === 0) {
      d.bin.push({ item: i });
      change(d, { inv: is.filter((x) => x.id !== i.id) });
    } else {
      mapItem(d, i.id, (x) => ({
        ...x,
        ts: now(d),
        m: x.m.map((y) => (y.id === m.id ? { ...y, qo: 1 + rnd.int(5) } : y)),
      }));
    }
  };

  /** An import: two thousand rows into one party, all made in the same millisecond. */
  const importRows = (d: Device, p: Party) => {
    const at = now(d);
    const rows = Array.from({ length: 2000 }, (_, n) => {
      const id = recordId("e", at);
      parentOf.set(id, p.id);
      return { id, db: n % 7, t: "x" };
    });
    mapParty(d, p.id, (x) => ({ ...x, e: [...x.e, ...rows] }));
  };

  /** A backup file saved now, or an earlier one merged into this device. */
  const backup = (d: Device) => {
    if (!backups.length || rnd.int(2) === 0) {
      backups.push(localOf(d));
      return;
    }
    const local = localOf(d);
    applyMerge(d, local, mergeSnapshots(local, rnd.pick(backups)));
  };

  const act = (d: Device, settings = true) => {
    const ps = parties(d.sets);
    const p = ps.length ? rnd.pick(ps) : undefined;
    const e = p && p.e.length ? rnd.pick(p.e) : undefined;
    const kind = rnd.int(12);
    if (kind === 0 || !p) {
      change(d, { customers: [...ps, { id: fresh("c"), name: "n" + rnd.int(9), e: [] }] });
    } else if (kind === 1) mapParty(d, p.id, (x) => ({ ...x, name: "n" + rnd.int(9) }));
    else if (kind === 2) mapParty(d, p.id, (x) => ({ ...x, ph: "01" + rnd.int(9) }));
    else if (kind === 3) {
      // Clearing a field leaves it out.
      mapParty(d, p.id, ({ ph: _, ...x }) => x);
    } else if (kind === 4 || kind === 5 || !e) {
      const id = fresh("e");
      parentOf.set(id, p.id);
      mapParty(d, p.id, (x) => ({ ...x, e: [...x.e, { id, db: rnd.int(5), t: "t" }] }));
    } else if (kind === 6) {
      mapParty(d, p.id, (x) => ({
        ...x,
        e: x.e.map((y) => (y.id === e.id ? { ...y, db: rnd.int(5) } : y)),
      }));
    } else if (kind === 7) {
      mapParty(d, p.id, (x) => ({
        ...x,
        e: x.e.map((y) => (y.id === e.id ? { id: y.id, db: y.db } : y)),
      }));
    } else if (kind === 8) {
      d.bin.push({ entry: e, from: p.id });
      mapParty(d, p.id, (x) => ({ ...x, e: x.e.filter((y) => y.id !== e.id) }));
    } else if (kind === 9 && rnd.int(3) === 0) {
      d.bin.push({ party: p });
      change(d, { customers: ps.filter((x) => x.id !== p.id) });
    } else if (kind === 10 && d.bin.length) {
      const item = d.bin.splice(rnd.int(d.bin.length), 1)[0]!;
      const is = items(d.sets);
      if ("party" in item) {
        if (!ps.some((x) => x.id === item.party.id)) change(d, { customers: [...ps, item.party] });
      } else if ("entry" in item) {
        if (ps.some((x) => x.id === item.from)) {
          mapParty(d, item.from, (x) =>
            x.e.some((y) => y.id === item.entry.id) ? x : { ...x, e: [...x.e, item.entry] },
          );
        }
      } else if ("item" in item) {
        if (!is.some((x) => x.id === item.item.id)) change(d, { inv: [...is, item.item] });
      } else if (is.some((x) => x.id === item.from)) {
        mapItem(d, item.from, (x) =>
          x.m.some((y) => y.id === item.move.id) ? x : { ...x, m: [...x.m, item.move] },
        );
      }
    } else if (!settings) mapParty(d, p.id, (x) => ({ ...x, name: "n" + rnd.int(9) }));
    else {
      const set = d.sets.set as Rec;
      const ct = (set.ct ?? { def: 30, per: {} }) as Rec;
      change(d, {
        set:
          rnd.int(2) === 0
            ? { ...set, od: 1 + rnd.int(60) }
            : { ...set, ct: { ...ct, per: { ...(ct.per as Rec), [p.id]: 1 + rnd.int(60) } } },
      });
    }
  };

  // Some runs import thousands of rows in one millisecond, once.
  let importAt = imports ? rnd.int(steps) : -1;
  for (let i = 0; i < steps; i++) {
    tick += 1;
    const d = rnd.pick(all);
    const r = rnd.int(12);
    if (i >= importAt && importAt >= 0 && parties(d.sets).length) {
      importRows(d, rnd.pick(parties(d.sets)));
      importAt = -1;
    } else if (r < 2) sync(d);
    else if (r < 3) windowSync(d);
    else if (r < 6) stock(d);
    else if (r === 6) backup(d);
    else act(d);
  }
  for (let round = 0; round < 2; round++) for (const d of all) sync(d);

  // Every device holds the same books.
  const keys = all.map((d) => contentKey(d.sets));
  for (const key of keys) same(key, keys[0], "the books of every device");
  const final = all[0]!.sets;

  // A record is present exactly when it was not deleted, or restored after its last deletion,
  // and, for an entry, its party is present too.
  const alive = (id: string) => {
    const t = log.tombs.get(id);
    return t === undefined || (log.revs.get(id) ?? 0) > t;
  };
  const present = new Set<string>();
  let records = 0;
  for (const p of parties(final)) {
    present.add(p.id);
    for (const e of p.e) present.add(e.id);
    records += 1 + p.e.length;
  }
  for (const i of items(final)) {
    present.add(i.id);
    for (const m of i.m) present.add(m.id);
    records += 1 + i.m.length;
  }
  same(present.size, records, "number of distinct ids");
  for (const [key, edits] of log.edits) {
    if (key.startsWith("set.")) continue;
    const parent = parentOf.get(key);
    if (present.has(key)) {
      const killed = log.killed.get(key);
      const standing = edits.filter((e) => !killed?.has(e.stamp));
      // Every version taken by its party's deletion: it may come back only with the party
      // restored (from a backup or the bin that held it), as the version that restore held.
      if (!standing.length) {
        same(
          parent !== undefined && log.tombs.has(parent) && alive(parent),
          true,
          "return of " + key,
        );
        continue;
      }
      same(canonicalJson(unitOf(final, key)), latest(standing), "value of " + key);
    }
    // An entry added elsewhere to a party while it was deleted goes with the party; restoring
    // the party brings back what was deleted, not that entry.
    if (parent !== undefined && log.tombs.has(parent) && alive(parent)) continue;
    const expected = alive(key) && (parent === undefined || alive(parent));
    same(present.has(key), expected, "presence of " + key);
  }
  for (const [key, edits] of log.edits) {
    if (!key.startsWith("set.")) continue;
    const value = unitOf(final, key);
    if (key.startsWith("set.ct.") && !present.has(key.slice(7))) continue;
    same(canonicalJson(value), latest(edits), "value of " + key);
  }
}

// Plain comparisons: thousands of checks per run are too many for the matcher machinery.
function same<T>(actual: T, expected: T, what: string): void {
  if (actual !== expected) {
    throw new Error(what + ": got " + String(actual) + ", expected " + String(expected));
  }
}

/** The edit that must survive: the highest stamp, equal stamps going to the larger text. */
function latest(edits: readonly { stamp: number; value: string }[]): string {
  let best = edits[0]!;
  for (const e of edits) {
    if (e.stamp > best.stamp || (e.stamp === best.stamp && e.value > best.value)) best = e;
  }
  return best.value;
}

describe("devices that synchronise in random orders", () => {
  it(
    "converge with no lost edit and no deleted record back unless restored",
    { timeout: 180_000 },
    () => {
      const base = Number(process.env.KV_SYNC_SEED ?? 1);
      for (let seed = base; seed < base + 1000; seed++) {
        try {
          run(seed, 2 + (seed % 2), 50, seed % 20 === 0);
        } catch (error) {
          throw new Error("seed " + seed + " (KV_SYNC_SEED=" + seed + "): " + String(error), {
            cause: error,
          });
        }
      }
    },
  );
});
