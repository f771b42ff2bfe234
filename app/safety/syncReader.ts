// The reader of a synchronisation or backup text and the current deal shape. Synchronisation
// and the backup merge both read through here and merge with the record-by-record merge.
import { normaliseSettings } from "../accounts/settings";
import { recordId } from "../core/values";
import { documentFault } from "./validate";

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
export function readSnapshot(source: string):
  | { ok: true; snapshot: Snapshot }
  | {
      ok: false;
      why: ReadFailure;
      /** The record check's refusal, when that failed. */ message?: string;
    } {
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
  const fault = documentFault(value, snapshot.customers);
  if (fault) return { ok: false, why: "x", message: fault };
  return {
    ok: true,
    snapshot: { ...snapshot, deals: snapshot.deals.map((d) => normaliseDeal(d)) },
  };
}

export function byTime(list: unknown[], keep: number): unknown[] {
  const t = (r: unknown) => (isObject(r) ? num(r.t) : 0);
  return [...list].sort((a, b) => t(a) - t(b)).slice(-keep);
}
