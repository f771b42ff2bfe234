// The merge of this device's data with another device's, record by record. Each record,
// each entry of a party, each move of an item and each entry of a box is taken whole from the
// side that changed it last, by its stamp: nothing is overlaid field by field, so a field
// cleared on one device stays cleared. Deletions win over edits; only a record restored after
// it was deleted comes back.
import { normaliseSettings } from "../../accounts/settings";
import { repeatedId } from "../../core/values";
import { type Snapshot, SYNC_SETS, byTime } from "../syncReader";
import { canonicalJson } from "./canonical";
import {
  INNER,
  type InnerName,
  SETTINGS_LISTS,
  SETTINGS_MAPS,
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
  putOwn,
  rateKey,
  settingsKey,
  settingsMapKey,
  timeOf,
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
function localWins(
  rules: Rules,
  key: string,
  local: unknown,
  other: unknown,
  /** What decides a tie of equal contents, so both devices keep the same bookkeeping fields. */
  tie?: readonly [unknown, unknown],
): boolean {
  if (local === other) return true;
  const l = rules.legacy ? 0 : (timeOf(rules.local, key) ?? 0);
  const o = rules.legacy ? 0 : (timeOf(rules.other, key) ?? 0);
  if (l !== o) return l > o;
  if (l === 0 && rules.localLater !== null) return rules.localLater;
  const mine = canonicalJson(local);
  const theirs = canonicalJson(other);
  if (mine === theirs && tie) return canonicalJson(tie[0]) >= canonicalJson(tie[1]);
  return mine >= theirs;
}

function sameList(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((element, i) => element === b[i]);
}

/**
 * The place of each record of one side: its id, and for the second and later records of that
 * side with the same id (old data from before ids were unique) the new id such a record is
 * given, made from the id and its occurrence. Both records are kept, and a record renamed on
 * one device meets its unrenamed counterpart on the other.
 */
function placesOf(list: readonly unknown[]): (string | undefined)[] {
  const seen = new Map<string, number>();
  return list.map((record) => {
    const id = idOf(record);
    if (id === undefined) return undefined;
    const n = seen.get(id) ?? 0;
    seen.set(id, n + 1);
    return n === 0 ? id : repeatedId(id, n);
  });
}

/** The record under the id of its place: a later record sharing an id gets its new id. */
function placed(record: unknown, place: string): unknown {
  return isObject(record) && record.id !== place ? { ...record, id: place } : record;
}

/**
 * Records by id: the local list in its order, then the other side's records resolved against
 * it or appended; deleted records dropped. The local list itself is returned when nothing
 * differs.
 */
function mergeList(
  local: readonly unknown[],
  other: readonly unknown[],
  inner: readonly InnerName[] | undefined,
  rules: Rules,
): readonly unknown[] {
  const order: unknown[] = [];
  const at = new Map<string, number>();
  const loose = new Set<string>();
  const localPlaces = placesOf(local);
  local.forEach((record, n) => {
    const place = localPlaces[n];
    if (place === undefined) {
      loose.add(canonicalJson(record));
      order.push(record);
    } else if (!rules.dead(place)) {
      at.set(place, order.length);
      order.push(placed(record, place));
    }
  });
  const otherPlaces = placesOf(other);
  other.forEach((record, n) => {
    const place = otherPlaces[n];
    if (place === undefined) {
      // Records without an id cannot be told apart: the same one on both sides is kept once.
      const text = canonicalJson(record);
      if (!loose.has(text)) order.push(record);
      loose.add(text);
      return;
    }
    if (rules.dead(place)) return;
    const i = at.get(place);
    if (i === undefined) {
      at.set(place, order.length);
      order.push(placed(record, place));
    } else order[i] = resolve(order[i], placed(record, place), place, inner, rules);
  });
  const merged = inner ? order.map((record) => withoutDeadInner(record, inner, rules)) : order;
  return sameList(merged, local) ? local : merged;
}

/** A record on both sides: the own fields of the later side, each inner list merged by id. */
function resolve(
  local: unknown,
  other: unknown,
  id: string,
  inner: readonly InnerName[] | undefined,
  rules: Rules,
) {
  if (!inner || !isObject(local) || !isObject(other)) {
    return localWins(rules, id, local, other) ? local : other;
  }
  const tie = [withoutLists(local, inner), withoutLists(other, inner)] as const;
  const winner = localWins(rules, id, ownFields(local, inner), ownFields(other, inner), tie)
    ? local
    : other;
  let out: Rec = winner;
  for (const name of inner) {
    if (!(name in local) && !(name in other)) continue;
    const list = mergeList(listOf(local[name]), listOf(other[name]), undefined, rules);
    if (!sameList(list, listOf(out[name]))) out = { ...out, [name]: list };
  }
  return out;
}

/** A record without its inner lists, its bookkeeping fields kept. */
function withoutLists(record: Rec, inner: readonly InnerName[]): Rec {
  const out: Rec = { ...record };
  for (const name of inner) delete out[name];
  return out;
}

function withoutDeadInner(record: unknown, inner: readonly InnerName[], rules: Rules): unknown {
  if (!isObject(record)) return record;
  let out = record;
  for (const name of inner) {
    if (!Array.isArray(record[name])) continue;
    const list = record[name] as readonly unknown[];
    if (!list.some((r) => rules.dead(idOf(r) ?? ""))) continue;
    out = { ...out, [name]: list.filter((r) => !rules.dead(idOf(r) ?? "")) };
  }
  return out;
}

/**
 * One exchange-rate record per date, each date a record of its own: the later edit of a date
 * wins, and a deleted date stays deleted unless it was entered again after the deletion.
 */
function mergeRates(local: readonly unknown[], other: readonly unknown[], rules: Rules): unknown[] {
  const byDate = new Map<string, unknown>();
  for (const record of local) {
    const key = rateKey(isObject(record) ? record.d : undefined);
    if (!rules.dead(key)) byDate.set(key, record);
  }
  for (const record of other) {
    const key = rateKey(isObject(record) ? record.d : undefined);
    if (rules.dead(key)) continue;
    const mine = byDate.get(key);
    if (mine === undefined || !localWins(rules, key, mine, record)) byDate.set(key, record);
  }
  return [...byDate.values()];
}

/** A settings map member by member: each currency's entry alone. */
function mergeMap(member: string, l: unknown, o: unknown, rules: Rules): Rec | undefined {
  if (!isObject(l) && !isObject(o)) return undefined;
  const ml = isObject(l) ? l : {};
  const mo = isObject(o) ? o : {};
  const out: Rec = {};
  for (const key of new Set([...Object.keys(ml), ...Object.keys(mo)])) {
    const mine = Object.hasOwn(ml, key) ? ml[key] : undefined;
    const theirs = Object.hasOwn(mo, key) ? mo[key] : undefined;
    const value = localWins(rules, settingsMapKey(member, key), mine, theirs) ? mine : theirs;
    if (value !== undefined)
      Object.defineProperty(out, key, {
        value,
        enumerable: true,
        writable: true,
        configurable: true,
      });
  }
  return out;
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
    } else if ((SETTINGS_MAPS as readonly string[]).includes(key)) {
      value = mergeMap(key, l[key], o[key], rules);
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
    for (const [map, value] of Object.entries(entry)) putOwn(maps[map]!, id, value);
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
  const dead = (id: string) => {
    const at = timeOf(tomb, id);
    return at !== undefined && !((timeOf(rev, id) ?? 0) > at);
  };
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
  for (const id of Object.keys(stamps)) if (dead(id)) delete stamps[id];
  return {
    ...(sets as unknown as Snapshot),
    tomb,
    rev,
    stamps,
    mod: Math.max(local.mod, other.mod),
    set: mergeSettings(local.set, other.set, rules),
  };
}
