// The canonical form of synchronised data: the same records give the same text on every
// device, whatever order their keys were written in or their lists were kept in. Two devices
// compare these texts to decide whether anything differs.
import type { Snapshot } from "../syncReader";

type Rec = Record<string, unknown>;

function isObject(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function byId(list: readonly unknown[]): boolean {
  return list.length > 1 && list.every((e) => isObject(e) && typeof e.id === "string");
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

// Records are never changed in place, so a record's canonical text can be kept by identity:
// comparing a large data set again costs only the records that changed since.
const texts = new WeakMap<object, string>();

/**
 * The JSON text of the canonical form: keys sorted in text order at every depth; a list whose
 * elements are all objects with a text id is sorted by id, any other list keeps its order.
 */
export function canonicalJson(value: unknown): string {
  if (typeof value !== "object" || value === null) return JSON.stringify(value) ?? "null";
  const known = texts.get(value);
  if (known !== undefined) return known;
  let text: string;
  if (Array.isArray(value)) {
    const list: readonly unknown[] = value;
    const order = byId(list)
      ? [...list].sort((a, b) => compareText((a as Rec).id as string, (b as Rec).id as string))
      : list;
    text = "[" + order.map((element) => canonicalJson(element)).join(",") + "]";
  } else {
    const record = value as Rec;
    const parts: string[] = [];
    for (const key of Object.keys(record).sort(compareText)) {
      const member = record[key];
      if (member === undefined || typeof member === "function") continue;
      parts.push(JSON.stringify(key) + ":" + canonicalJson(member));
    }
    text = "{" + parts.join(",") + "}";
  }
  texts.set(value, text);
  return text;
}

function datesOf(rates: readonly unknown[]): unknown[] {
  const date = (r: unknown) => (isObject(r) && typeof r.d === "string" ? r.d : "");
  return [...rates].sort((a, b) => compareText(date(a), date(b)));
}

/**
 * The content of a snapshot as one text. Activity entries count only by number: an edited
 * activity entry alone is not a change worth sending.
 */
export function contentKey(s: Snapshot): string {
  return canonicalJson({
    c: s.customers,
    i: s.inv,
    k: s.cash,
    d: s.deals,
    r: datesOf(s.rates),
    s: s.ship,
    q: s.chq,
    v: s.due,
    dr: s.dir,
    ch: s.chat,
    pl: s.plans,
    g: s.set,
    o: s.docs,
    w: s.wgh,
    z: s.asg,
    u: s.urs,
    a: s.act.length,
  });
}

/**
 * The content with the tombstones, the record stamps and the revive times: newer stamps must
 * reach the other devices even when the contents are already equal.
 */
export function fullKey(s: Snapshot): string {
  const parts = [canonicalJson(s.tomb), canonicalJson(s.stamps ?? {}), canonicalJson(s.rev ?? {})];
  return "[" + JSON.stringify(contentKey(s)) + "," + parts.join(",") + "]";
}
