// The safety lists: red, watch, white and unclassified parties, the search across all of them,
// moving a party between lists, and the record of incidents. Pure functions over parties.
import { effectiveSafetyClass } from "./parties";
import type { Incident, IncidentKind, Party, SafetyClass } from "./records";
import { compareNames } from "./textKeys";
import { latinDigits, recordId } from "./values";

export type ListId = SafetyClass | "none";

export interface ListInfo {
  readonly id: ListId;
  readonly name: string;
  readonly hint: string;
}

/** The four lists in the order the tiles show them; the red list is selected at first. */
export const SAFETY_LISTS: readonly ListInfo[] = [
  { id: "r", name: "القائمة الحمراء", hint: "التعامل معهم خطر" },
  { id: "y", name: "تحت المراقبة", hint: "تعامل بحذر" },
  { id: "w", name: "القائمة البيضاء", hint: "موثوقين" },
  { id: "none", name: "غير مصنف", hint: "محتاج مراجعة" },
];

export const SEARCH_LABEL = "بحث بالاسم أو رقم التليفون (في كل القوائم)";
export const NOT_FOUND_TEXT =
  "مفيش حساب بالاسم أو الرقم ده عندك. ده معناه إنه مش مسجل في برنامجك، مش إنه سليم.";
export const NO_INCIDENTS_TEXT =
  "مفيش سوابق مسجلة. سجّل أي تعثر أو نصب أو تعامل ناجح حصل فعلا مع الحساب ده.";

export function listName(id: ListId): string {
  return SAFETY_LISTS.find((list) => list.id === id)?.name ?? "";
}

export function listOfParty(party: Party): ListId {
  return effectiveSafetyClass(party) || "none";
}

export function listCounts(parties: readonly Party[]): Record<ListId, number> {
  const counts: Record<ListId, number> = { r: 0, y: 0, w: 0, none: 0 };
  for (const party of parties) counts[listOfParty(party)] += 1;
  return counts;
}

/** The parties of one list in name order. */
export function partiesOfList(parties: readonly Party[], id: ListId): Party[] {
  return parties
    .filter((party) => listOfParty(party) === id)
    .sort((a, b) => compareNames(a.name, b.name));
}

export function emptyListText(id: ListId): string {
  return "مفيش حسابات في " + listName(id) + ".";
}

/** The name form this search compares: folded alefs, ya and ta marbuta, no diacritics. */
function reduced(text: string): string {
  return text
    .replace(/[أإآ]/g, "ا")
    .replace(/ى/g, "ي")
    .replace(/ة/g, "ه")
    .replace(/[\u064B-\u0652]/g, "")
    .toLowerCase()
    .trim();
}

function digitsOf(text: string): string {
  return latinDigits(text).replace(/\D/g, "");
}

/**
 * Search across every list: the name contains the query (both reduced), or the query has at
 * least 3 digits and the phone's digits contain them. Results in name order.
 */
export function searchAllLists(parties: readonly Party[], query: string): Party[] {
  const name = reduced(query);
  if (name === "") return [];
  const digits = digitsOf(query);
  return parties
    .filter(
      (party) =>
        reduced(party.name).includes(name) ||
        (digits.length >= 3 && digitsOf(party.ph ?? "").includes(digits)),
    )
    .sort((a, b) => compareNames(a.name, b.name));
}

/**
 * Moves a party to a list: `trust` becomes the class, `wlv` follows it, the date is kept or
 * set to today, and a block is lifted unless the list is red.
 *
 * Removing the class never puts a party on the red list: a warning note stays, but only at
 * the watch level (a bare note would otherwise count as red), and the date stays with it.
 * Without a note, level and date go too.
 */
export function reclassify(party: Party, id: ListId, today: string): Party {
  const next: Record<string, unknown> = { ...party };
  if (id === "none") {
    delete next.trust;
    delete next.blk;
    if (party.warn?.trim()) {
      next.wlv = "y";
      next.wdt = party.wdt || today;
    } else {
      delete next.wlv;
      delete next.wdt;
    }
    return next as unknown as Party;
  }
  next.trust = id;
  next.wlv = id === "y" ? "y" : "r";
  next.wdt = party.wdt || today;
  if (id !== "r") delete next.blk;
  return next as unknown as Party;
}

export const INCIDENT_KINDS: readonly { readonly k: IncidentKind; readonly label: string }[] = [
  { k: "late", label: "تعثر في السداد" },
  { k: "fraud", label: "نصب / احتيال" },
  { k: "chq", label: "شيك مرتجع" },
  { k: "good", label: "تعامل ناجح والتزام" },
  { k: "oth", label: "أخرى" },
];

export function incidentLabel(k: IncidentKind): string {
  return INCIDENT_KINDS.find((kind) => kind.k === k)?.label ?? k;
}

export interface IncidentForm {
  readonly k: IncidentKind;
  readonly d: string;
  /** Read amount. */
  readonly a: number;
  readonly s: string;
  readonly n: string;
}

/**
 * The incident the form describes, or null when it says nothing (no details, no source and
 * no amount). The date defaults to today; the amount is kept only when above 0.
 */
export function incidentFromForm(
  form: IncidentForm,
  today: string,
  now: number = Date.now(),
): Incident | null {
  const n = form.n.trim();
  const s = form.s.trim();
  if (!n && !s && !form.a) return null;
  return {
    id: recordId("i", now),
    k: form.k,
    d: form.d.trim() || today,
    ...(form.a > 0 ? { a: form.a } : {}),
    ...(s ? { s } : {}),
    ...(n ? { n } : {}),
  };
}

export function withIncident(party: Party, incident: Incident): Party {
  return { ...party, inc: [...(party.inc ?? []), incident] };
}

export function withoutIncident(party: Party, incidentId: string): Party {
  return { ...party, inc: (party.inc ?? []).filter((inc) => inc.id !== incidentId) };
}

export const INCIDENT_GONE_TEXT = "السابقة دي مش موجودة (ممكن تكون اتحذفت).";

/** Audit and activity sentences of a deleted incident. */
export function deletedIncidentTexts(
  party: Party,
  incident: Incident,
): { audit: string; activity: string } {
  const what = [incidentLabel(incident.k), incident.d, incident.n ?? ""].filter(Boolean).join(" ");
  return {
    audit: `${party.name}: سابقة ${what}`,
    activity: `حذف سابقة من حساب ${party.name}: ${incidentLabel(incident.k)}`,
  };
}
