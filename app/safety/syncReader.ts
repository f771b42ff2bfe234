// The reader of a synchronisation or backup text, the current deal shape, and the merge of two
// snapshots. The synchronisation screen reuses all three; the backup merge is built on them.
import { normaliseSettings } from "../accounts/settings";
import { recordId } from "../core/values";

type Rec = Record<string, unknown>;

function isObject(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The members of a map of record ids that hold a time. */
export function timeMap(value: unknown): Record<string, number> {
  // No prototype: an id such as "__proto__" is kept as a member like any other.
  const out = Object.create(null) as Record<string, number>;
  if (!isObject(value)) return out;
  for (const [id, t] of Object.entries(value)) {
    if (typeof t === "number" && Number.isFinite(t)) out[id] = t;
  }
  return out;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** Brings a deal of any older shape to the current one (a list of lines and a list of costs). */
export function normaliseDeal(deal: unknown, newId: () => string = () => recordId("x")): unknown {
  if (!isObject(deal)) return deal;
  if (Array.isArray(deal.lines)) {
    return { no: "", ship: "", cust: "", sup: "", costs: [], ...deal };
  }
  const cur = typeof deal.cur === "string" && deal.cur ? deal.cur : "USD";
  const qty = num(deal.qty);
  const exp = num(deal.exp);
  return {
    id: deal.id,
    no: "",
    cust: "",
    sup: "",
    ship: "",
    d: text(deal.d),
    t: text(deal.t),
    cur,
    lines: qty !== 0 ? [{ item: deal.t, qty, buy: num(deal.buy), sell: num(deal.sell) }] : [],
    costs: exp !== 0 ? [{ id: newId(), t: "مصاريف", cur, amt: exp }] : [],
  };
}

export const SYNC_SETS = [
  "customers",
  "inv",
  "cash",
  "deals",
  "rates",
  "ship",
  "chq",
  "due",
  "docs",
  "wgh",
  "asg",
  "urs",
  "dir",
  "plans",
  "chat",
  "act",
] as const;
export type SyncSetName = (typeof SYNC_SETS)[number];

export type Snapshot = { readonly [K in SyncSetName]: readonly unknown[] } & {
  readonly tomb: Readonly<Record<string, number>>;
  readonly mod: number;
  readonly set: unknown;
  /** Record stamps; absent in a file an older application wrote, which drops the member. */
  readonly stamps?: Readonly<Record<string, number>>;
  /** Revive times of records restored after they were deleted. */
  readonly rev?: Readonly<Record<string, number>>;
};

const ONLY_ARRAYS: readonly SyncSetName[] = [
  "rates",
  "ship",
  "chq",
  "due",
  "docs",
  "wgh",
  "asg",
  "urs",
  "act",
  "dir",
  "chat",
  "plans",
];

export type ReadFailure = "arch" | "x";

export function emptySnapshot(): Snapshot {
  const sets = Object.fromEntries(SYNC_SETS.map((name) => [name, []])) as unknown as Record<
    SyncSetName,
    unknown[]
  >;
  return { ...sets, tomb: {}, mod: 0, set: normaliseSettings(undefined) };
}

function validParties(list: readonly unknown[]): boolean {
  return list.every((p) => isObject(p) && typeof p.id === "string" && Array.isArray(p.e));
}

/** Reads a synchronisation or backup text into a snapshot of the synchronised sets. */
export function readSnapshot(
  source: string,
): { ok: true; snapshot: Snapshot } | { ok: false; why: ReadFailure } {
  let value: unknown;
  try {
    value = JSON.parse(source);
  } catch {
    return { ok: false, why: "x" };
  }
  if (isObject(value)) {
    if (Array.isArray(value.customersA)) return { ok: false, why: "arch" };
    if (Array.isArray(value.arch) && value.arch.length > 0) return { ok: false, why: "arch" };
  }
  const base = emptySnapshot();
  let snapshot: Snapshot;
  if (Array.isArray(value)) {
    snapshot = { ...base, customers: value };
  } else if (isObject(value) && Array.isArray(value.customers)) {
    const sets: Rec = { ...base, customers: value.customers };
    for (const name of ["inv", "cash", "deals"] as const) {
      if (value[name] === undefined || value[name] === null) continue;
      if (!Array.isArray(value[name])) return { ok: false, why: "x" };
      sets[name] = value[name];
    }
    for (const name of ONLY_ARRAYS) if (Array.isArray(value[name])) sets[name] = value[name];
    if (isObject(value.tomb)) sets.tomb = timeMap(value.tomb);
    if (isObject(value.stamps)) sets.stamps = timeMap(value.stamps);
    if (isObject(value.rev)) sets.rev = timeMap(value.rev);
    sets.mod = num(value.mod);
    sets.set = normaliseSettings(value.set);
    snapshot = sets as unknown as Snapshot;
  } else {
    return { ok: false, why: "x" };
  }
  if (!validParties(snapshot.customers)) return { ok: false, why: "x" };
  return {
    ok: true,
    snapshot: { ...snapshot, deals: snapshot.deals.map((d) => normaliseDeal(d)) },
  };
}

// ---- Merge ----

function idOf(record: unknown): string | undefined {
  return isObject(record) && typeof record.id === "string" ? record.id : undefined;
}

type Resolve = (local: unknown, other: unknown) => unknown;

/**
 * Lists by id: the local list with the last occurrence of each id at its first position, then
 * the other list's records resolved against it or appended. Records without an id are kept.
 */
function mergeById(local: readonly unknown[], other: readonly unknown[], resolve: Resolve) {
  const order: unknown[] = [];
  const slot = new Map<string, number>();
  for (const record of local) {
    const id = idOf(record);
    if (id === undefined) {
      order.push(record);
      continue;
    }
    const at = slot.get(id);
    if (at === undefined) {
      slot.set(id, order.length);
      order.push(record);
    } else order[at] = record;
  }
  for (const record of other) {
    const id = idOf(record);
    const at = id === undefined ? undefined : slot.get(id);
    if (at === undefined) {
      if (id !== undefined) slot.set(id, order.length);
      order.push(record);
    } else order[at] = resolve(order[at], record);
  }
  return order;
}

function wholeRecord(localWins: boolean): Resolve {
  return (local, other) => (localWins ? local : other);
}

/** The loser's fields overlaid by the winner's, with the inner list merged by id. */
function combined(localWins: boolean, list: "e" | "m"): Resolve {
  return (local, other) => {
    if (!isObject(local) || !isObject(other)) return localWins ? local : other;
    const [winner, loser] = localWins ? [local, other] : [other, local];
    const inner = mergeById(
      Array.isArray(local[list]) ? local[list] : [],
      Array.isArray(other[list]) ? other[list] : [],
      wholeRecord(localWins),
    );
    return { ...loser, ...winner, [list]: inner };
  };
}

export function byTime(list: unknown[], keep: number): unknown[] {
  const t = (r: unknown) => (isObject(r) ? num(r.t) : 0);
  return [...list].sort((a, b) => t(a) - t(b)).slice(-keep);
}

export function mergeRates(
  local: readonly unknown[],
  other: readonly unknown[],
  localWins: boolean,
): unknown[] {
  const [winner, loser] = localWins ? [local, other] : [other, local];
  const byDate = new Map<unknown, unknown>();
  for (const record of [...loser, ...winner]) {
    const date = isObject(record) ? record.d : undefined;
    byDate.delete(date);
    byDate.set(date, record);
  }
  return [...byDate.values()];
}

/** Drops, at any depth, every array element that is an object whose id is tombstoned. */
function dropTombstoned(
  value: unknown,
  tomb: Readonly<Record<string, number>>,
  dropped: { n: number },
): unknown {
  if (Array.isArray(value)) {
    let changed = false;
    const kept: unknown[] = [];
    for (const element of value) {
      const id = idOf(element);
      if (id !== undefined && Object.hasOwn(tomb, id)) {
        changed = true;
        dropped.n += 1;
        continue;
      }
      const next = dropTombstoned(element, tomb, dropped);
      if (next !== element) changed = true;
      kept.push(next);
    }
    return changed ? kept : value;
  }
  if (isObject(value)) {
    let changed = false;
    const next: Rec = {};
    for (const [key, member] of Object.entries(value)) {
      const inner = dropTombstoned(member, tomb, dropped);
      if (inner !== member) changed = true;
      next[key] = inner;
    }
    return changed ? next : value;
  }
  return value;
}

export interface MergeResult {
  readonly snapshot: Snapshot;
  /** Records present after combining both sides that the tombstones then removed (a removed
   * party counts once, with its entries). */
  readonly removed: number;
}

/** Merges two snapshots; the local side wins conflicts when `localWins`. */
export function mergeSnapshots(local: Snapshot, other: Snapshot, localWins: boolean): MergeResult {
  const whole = wholeRecord(localWins);
  const sets: Rec = {};
  for (const name of SYNC_SETS) {
    const l = local[name];
    const o = other[name];
    if (name === "customers" || name === "cash")
      sets[name] = mergeById(l, o, combined(localWins, "e"));
    else if (name === "inv") sets[name] = mergeById(l, o, combined(localWins, "m"));
    else if (name === "chat") sets[name] = byTime(mergeById(l, o, whole), 1000);
    else if (name === "act") sets[name] = byTime(mergeById(l, o, whole), 2000);
    else if (name === "rates") sets[name] = mergeRates(l, o, localWins);
    else sets[name] = mergeById(l, o, whole);
  }
  const tomb: Record<string, number> = { ...other.tomb, ...local.tomb };
  const dropped = { n: 0 };
  for (const name of SYNC_SETS) {
    if (name === "act" || name === "rates") continue;
    sets[name] = dropTombstoned(sets[name], tomb, dropped);
  }
  const removed = dropped.n;
  return {
    snapshot: {
      ...(sets as unknown as Snapshot),
      tomb,
      mod: Math.max(local.mod, other.mod),
      set: localWins ? local.set : other.set,
    },
    removed,
  };
}
