// The merge of this device's data with another device's, record by record. Each record,
// each entry of a party, each move of an item and each entry of a box is taken whole from the
// side that changed it last, by its stamp: nothing is overlaid field by field, so a field
// cleared on one device stays cleared. Deletions win over edits; only a record restored after
// it was deleted comes back.
import { normaliseSettings } from "../../accounts/settings";
import { type Snapshot, SYNC_SETS, byTime } from "../syncReader";
import { canonicalJson } from "./canonical";
import {
  INNER,
  SETTINGS_LISTS,
  type TimeMap,
  ctEntry,
  ctKey,
  ctOwn,
  ctParties,
  idOf,
  isObject,
  laterTimes,
  listOf,
  ownFields,
  settingsKey,
} from "./stamps";

type Rec = Record<string, unknown>;

interface Rules {
  readonly local: TimeMap;
  readonly other: TimeMap;
  /** The other side has no stamps at all: an older application wrote it. */
  readonly legacy: boolean;
  /** The side that changed its data last; null when both did at the same moment. */
  readonly localLater: boolean | null;
  readonly dead: (id: string) => boolean;
}

/**
 * Whether the local side's version of a unit wins. The higher stamp wins; equal stamps go to
 * the larger canonical text, so both devices decide alike. Units neither side ever stamped
 * (data from before stamps existed) go to the side that changed its data last.
 */
function localWins(rules: Rules, key: string, local: unknown, other: unknown): boolean {
  if (local === other) return true;
  const l = rules.legacy ? 0 : (rules.local[key] ?? 0);
  const o = rules.legacy ? 0 : (rules.other[key] ?? 0);
  if (l !== o) return l > o;
  if (l === 0 && rules.localLater !== null) return rules.localLater;
  return canonicalJson(local) >= canonicalJson(other);
}

function sameList(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((element, i) => element === b[i]);
}

/**
 * Records by id: the local list with the last occurrence of each id at its first position,
 * then the other side's records resolved against it or appended; deleted records dropped. The
 * local list itself is returned when nothing differs.
 */
function mergeList(
  local: readonly unknown[],
  other: readonly unknown[],
  inner: "e" | "m" | undefined,
  rules: Rules,
): readonly unknown[] {
  const order: unknown[] = [];
  const at = new Map<string, number>();
  const loose = new Set<string>();
  for (const record of local) {
    const id = idOf(record);
    if (id === undefined) {
      loose.add(canonicalJson(record));
      order.push(record);
    } else if (!rules.dead(id)) {
      const i = at.get(id);
      if (i === undefined) {
        at.set(id, order.length);
        order.push(record);
      } else order[i] = record;
    }
  }
  for (const record of other) {
    const id = idOf(record);
    if (id === undefined) {
      // Records without an id cannot be told apart: the same one on both sides is kept once.
      const text = canonicalJson(record);
      if (!loose.has(text)) order.push(record);
      loose.add(text);
      continue;
    }
    if (rules.dead(id)) continue;
    const i = at.get(id);
    if (i === undefined) {
      at.set(id, order.length);
      order.push(record);
    } else order[i] = resolve(order[i], record, id, inner, rules);
  }
  const merged = inner ? order.map((record) => withoutDeadInner(record, inner, rules)) : order;
  return sameList(merged, local) ? local : merged;
}

/** A record on both sides: the own fields of the later side, the inner list merged by id. */
function resolve(
  local: unknown,
  other: unknown,
  id: string,
  inner: "e" | "m" | undefined,
  rules: Rules,
) {
  if (!inner || !isObject(local) || !isObject(other)) {
    return localWins(rules, id, local, other) ? local : other;
  }
  const winner = localWins(rules, id, ownFields(local, inner), ownFields(other, inner))
    ? local
    : other;
  const list = mergeList(listOf(local[inner]), listOf(other[inner]), undefined, rules);
  return sameList(list, listOf(winner[inner])) ? winner : { ...winner, [inner]: list };
}

function withoutDeadInner(record: unknown, inner: "e" | "m", rules: Rules): unknown {
  if (!isObject(record) || !Array.isArray(record[inner])) return record;
  const list = record[inner] as readonly unknown[];
  if (!list.some((r) => rules.dead(idOf(r) ?? ""))) return record;
  return { ...record, [inner]: list.filter((r) => !rules.dead(idOf(r) ?? "")) };
}

/** One exchange-rate record per date, from the side that changed its data last. */
function mergeRates(local: readonly unknown[], other: readonly unknown[], rules: Rules): unknown[] {
  const dateOf = (r: unknown) => (isObject(r) ? r.d : undefined);
  const byDate = new Map<unknown, unknown>();
  for (const record of local) byDate.set(dateOf(record), record);
  for (const record of other) {
    const date = dateOf(record);
    const mine = byDate.get(date);
    if (mine === undefined || !localWins({ ...rules, local: {}, other: {} }, "", mine, record)) {
      byDate.set(date, record);
    }
  }
  return [...byDate.values()];
}

/** Settings member by member; a party's collection terms and each warehouse or branch alone. */
function mergeSettings(local: unknown, other: unknown, rules: Rules): unknown {
  const l = normaliseSettings(local) as Rec;
  const o = normaliseSettings(other) as Rec;
  const out: Rec = {};
  for (const key of new Set([...Object.keys(l), ...Object.keys(o)])) {
    let value: unknown;
    if ((SETTINGS_LISTS as readonly string[]).includes(key)) {
      value =
        l[key] === undefined && o[key] === undefined
          ? undefined
          : mergeList(listOf(l[key]), listOf(o[key]), undefined, rules);
    } else if (key === "ct" && (isObject(l.ct) || isObject(o.ct))) {
      value = mergeTerms(isObject(l.ct) ? l.ct : {}, isObject(o.ct) ? o.ct : {}, rules);
    } else {
      value = localWins(rules, settingsKey(key), l[key], o[key]) ? l[key] : o[key];
    }
    if (value !== undefined) out[key] = value;
  }
  return normaliseSettings(out);
}

function mergeTerms(l: Rec, o: Rec, rules: Rules): Rec {
  const out: Rec = localWins(rules, settingsKey("ct"), ctOwn(l), ctOwn(o)) ? ctOwn(l) : ctOwn(o);
  const maps: Record<string, Rec> = {};
  for (const ct of [l, o]) for (const [k, v] of Object.entries(ct)) if (isObject(v)) maps[k] ??= {};
  for (const id of new Set([...ctParties(l), ...ctParties(o)])) {
    const mine = ctEntry(l, id);
    const theirs = ctEntry(o, id);
    const entry = localWins(rules, ctKey(id), mine, theirs) ? mine : theirs;
    for (const [map, value] of Object.entries(entry)) maps[map]![id] = value;
  }
  return { ...out, ...maps };
}

/**
 * Merges this device's snapshot with another's. Both devices reach the same content whatever
 * order they merge in. A snapshot without stamps was written by an older application, which
 * drops the member when it writes the file: its records are decided by which side changed its
 * data last, as that application decides them, and the file stays readable to it.
 */
export function mergeSnapshots(local: Snapshot, other: Snapshot): Snapshot {
  const tomb = laterTimes(local.tomb, other.tomb);
  const rev = laterTimes(local.rev ?? {}, other.rev ?? {});
  const dead = (id: string) => tomb[id] !== undefined && !((rev[id] ?? 0) > tomb[id]!);
  const rules: Rules = {
    local: local.stamps ?? {},
    other: other.stamps ?? {},
    legacy: other.stamps === undefined,
    // An older application lets the local side win when both changed at the same moment.
    localLater:
      other.stamps === undefined
        ? local.mod >= other.mod
        : local.mod === other.mod
          ? null
          : local.mod > other.mod,
    dead,
  };
  const sets: Rec = {};
  const whole: Rules = { ...rules, dead: () => false, local: {}, other: {} };
  for (const name of SYNC_SETS) {
    const l = local[name];
    const o = other[name];
    if (name === "act") sets[name] = byTime([...mergeList(l, o, undefined, whole)], 2000);
    else if (name === "rates") sets[name] = mergeRates(l, o, rules);
    else if (name === "chat") sets[name] = byTime([...mergeList(l, o, undefined, rules)], 1000);
    else sets[name] = mergeList(l, o, INNER[name], rules);
  }
  const stamps = laterTimes(local.stamps ?? {}, other.stamps ?? {});
  for (const id in stamps) if (dead(id)) delete stamps[id];
  return {
    ...(sets as unknown as Snapshot),
    tomb,
    rev,
    stamps,
    mod: Math.max(local.mod, other.mod),
    set: mergeSettings(local.set, other.set, rules),
  };
}
