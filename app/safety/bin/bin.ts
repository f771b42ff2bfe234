// The recycle bin's records and its capture: what disappeared between two snapshots of the
// record sets, each removed record filed once, with everything needed to put it back (the
// entries, cash entry and stock moves a document posted; the moves of a ledger entry).
// Records are matched by id only; their contents are never compared.
import { pageUnique } from "../../core/values";

export const BIN_LIMIT = 3000;
export const DAY_MS = 86_400_000;

/** Any stored record: an id and whatever else it holds. */
export interface Rec {
  readonly id: string;
  readonly [field: string]: unknown;
}

/** A record with a list of sub-records under `e` (parties, cash boxes) or `m` (items). */
export interface WithEntries extends Rec {
  readonly e?: readonly Rec[];
}
export interface WithMoves extends Rec {
  readonly m?: readonly Rec[];
}

export interface PriceLists {
  readonly lists: readonly Rec[];
  readonly px: Readonly<Record<string, unknown>>;
}

/** The record sets the bin watches, as they stood at one moment. */
export interface Snapshot {
  readonly parties: readonly WithEntries[];
  readonly items: readonly WithMoves[];
  readonly boxes: readonly WithEntries[];
  readonly docs: readonly Rec[];
  readonly deals: readonly Rec[];
  readonly ships: readonly Rec[];
  readonly chqs: readonly Rec[];
  readonly dues: readonly Rec[];
  readonly ords: readonly Rec[];
  readonly csgs: readonly Rec[];
  readonly pl: PriceLists;
}

export const BIN_KINDS = {
  doc: "مستند",
  party: "حساب",
  ledger: "حركة حساب",
  item: "صنف",
  move: "حركة مخزون",
  cash: "خزينة",
  cashe: "حركة خزينة",
  deal: "صفقة / مشروع",
  ship: "شحنة",
  chq: "شيك",
  due: "ميعاد",
  ord: "طلب",
  csg: "بضاعة أمانة",
  pl: "قائمة أسعار",
} as const;

export type BinKind = keyof typeof BIN_KINDS;

export function binKindLabel(kind: string): string {
  return Object.hasOwn(BIN_KINDS, kind) ? BIN_KINDS[kind as BinKind] : kind;
}

export interface MoveRef {
  /** Item id. */
  readonly i: string;
  /** The move. */
  readonly m: Rec;
}

export interface BinEntry {
  readonly id: string;
  readonly at: number;
  readonly kind: string;
  readonly label: string;
  readonly why: string;
  readonly p: Readonly<Record<string, unknown>>;
}

/** The stored bin as entries; anything else reads as empty. */
export function binEntries(value: unknown): readonly BinEntry[] {
  if (!Array.isArray(value)) return [];
  return (value as BinEntry[]).filter(
    (entry) => entry && typeof entry.id === "string" && typeof entry.at === "number",
  );
}

/** Titles of the document kinds, as a document is named in a label. */
const DOC_TITLES: Readonly<Record<string, string>> = {
  inv: "فاتورة",
  pinv: "فاتورة مشتريات",
  qt: "عرض سعر",
  sret: "مرتجع مبيعات",
  pret: "مرتجع مشتريات",
  rcpt: "سند قبض",
  pay: "سند صرف نقدية",
};

function text(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

function amount(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function subs(
  record: { readonly e?: unknown } | { readonly m?: unknown },
  field: "e" | "m",
): Rec[] {
  const list = (record as Record<string, unknown>)[field];
  return Array.isArray(list) ? (list as Rec[]).filter((x) => x && typeof x.id === "string") : [];
}

function ids(list: readonly Rec[]): Set<string> {
  return new Set(list.map((record) => record.id));
}

function removed<T extends Rec>(before: readonly T[], after: readonly T[]): T[] {
  const left = ids(after);
  return before.filter((record) => record && typeof record.id === "string" && !left.has(record.id));
}

function byId<T extends Rec>(list: readonly T[]): Map<string, T> {
  return new Map(list.map((record) => [record.id, record]));
}

function partyName(parties: ReadonlyMap<string, Rec>, id: unknown): string {
  const party = typeof id === "string" ? parties.get(id) : undefined;
  return party ? text(party.name) : text(id);
}

/**
 * "bn" + a page-unique text (time in base 36, random characters, a page counter) + the
 * position in the capture: two captures in one millisecond never share an id.
 */
export function binEntryId(at: number, index: number, random: () => number = Math.random): string {
  return "bn" + pageUnique(at, random) + index;
}

export interface CaptureContext {
  readonly at: number;
  readonly why: string;
  readonly random?: () => number;
}

/** The entries for what disappeared between two snapshots, in the fixed order of kinds. */
export function capture(before: Snapshot, after: Snapshot, context: CaptureContext): BinEntry[] {
  const found: { kind: BinKind; label: string; p: Record<string, unknown> }[] = [];
  const covered = new Set<string>();
  const takenItems = new Set<string>();
  const partiesBefore = byId(before.parties);
  const partiesAfter = byId(after.parties);
  const itemsAfter = byId(after.items);
  const boxesBefore = byId(before.boxes);
  const boxesAfter = byId(after.boxes);

  const movesWhere = (test: (id: string) => boolean): MoveRef[] => {
    const refs: MoveRef[] = [];
    for (const item of before.items) {
      for (const move of subs(item, "m")) if (test(move.id)) refs.push({ i: item.id, m: move });
    }
    return refs;
  };

  // 1. Documents, with what they posted.
  for (const doc of removed(before.docs, after.docs)) {
    const party = typeof doc.pid === "string" ? partiesBefore.get(doc.pid) : undefined;
    const eids = Array.isArray(doc.eids) ? (doc.eids as unknown[]) : [];
    const es = party ? subs(party, "e").filter((entry) => eids.includes(entry.id)) : [];
    const p: Record<string, unknown> = { d: doc, es };
    if (typeof doc.box === "string" && typeof doc.ceid === "string") {
      const box = boxesBefore.get(doc.box);
      const entry = box ? subs(box, "e").find((e) => e.id === doc.ceid) : undefined;
      if (entry) {
        p.ce = { b: doc.box, e: entry };
        covered.add(entry.id);
      }
    }
    const prefix = "mv-" + doc.id + "-";
    const mv = movesWhere((id) => id.startsWith(prefix));
    p.mv = mv;
    // Items the document opened leave with it; they come back with it, not as items apart.
    const nit = Array.isArray(doc.nit) ? (doc.nit as unknown[]) : [];
    const gone = removed(before.items, after.items).filter((item) => nit.includes(item.id));
    if (gone.length) p.it = gone.map((item) => ({ ...item, m: [] }));
    for (const item of gone) takenItems.add(item.id);
    for (const entry of es) covered.add(entry.id);
    for (const ref of mv) covered.add(ref.m.id);
    const title = DOC_TITLES[text(doc.kind)] ?? text(doc.kind);
    found.push({ kind: "doc", label: `${title} رقم ${text(doc.no)} - ${text(doc.pn)}`, p });
  }

  // 2. Parties, whose entries come back with them.
  for (const party of removed(before.parties, after.parties)) {
    const entries = subs(party, "e");
    for (const entry of entries) covered.add(entry.id);
    found.push({
      kind: "party",
      label: `حساب: ${text(party.name)} (${entries.length} حركة)`,
      p: { c: party },
    });
  }

  // 3. Entries removed from parties that are still there.
  for (const party of before.parties) {
    const now = partiesAfter.get(party.id);
    if (!now) continue;
    for (const entry of removed(subs(party, "e"), subs(now, "e"))) {
      if (covered.has(entry.id)) continue;
      // The moves a ledger entry posted: "mv-" + its id, and parts written under that id.
      const own = "mv-" + entry.id;
      const mv = movesWhere((id) => id === own || id.startsWith(own + "-")).filter(
        (ref) => !covered.has(ref.m.id),
      );
      for (const ref of mv) covered.add(ref.m.id);
      const db = amount(entry.db);
      const cr = amount(entry.cr);
      const side = db ? ` مدين ${db}` : cr ? ` دائن ${cr}` : "";
      found.push({
        kind: "ledger",
        label: `حركة على ${text(party.name)}: ${text(entry.t)}${side}`,
        p: { pid: party.id, e: entry, mv },
      });
    }
  }

  // 4. Items, with their moves; 5. moves removed from items that are still there.
  for (const item of removed(before.items, after.items)) {
    if (takenItems.has(item.id)) continue;
    const moves = subs(item, "m");
    for (const move of moves) covered.add(move.id);
    found.push({
      kind: "item",
      label: `صنف: ${text(item.name)} (${moves.length} حركة)`,
      p: { it: item },
    });
  }
  for (const item of before.items) {
    const now = itemsAfter.get(item.id);
    if (!now) continue;
    for (const move of removed(subs(item, "m"), subs(now, "m"))) {
      if (covered.has(move.id)) continue;
      found.push({
        kind: "move",
        label: `حركة مخزون ${text(item.name)}: ${text(move.t)}`,
        p: { iid: item.id, m: move },
      });
    }
  }

  // 6. Cash boxes, with their entries; 7. entries removed from boxes that are still there.
  for (const box of removed(before.boxes, after.boxes)) {
    const entries = subs(box, "e");
    for (const entry of entries) covered.add(entry.id);
    found.push({
      kind: "cash",
      label: `خزينة: ${text(box.name)} (${entries.length} حركة)`,
      p: { b: box },
    });
  }
  for (const box of before.boxes) {
    const now = boxesAfter.get(box.id);
    if (!now) continue;
    for (const entry of removed(subs(box, "e"), subs(now, "e"))) {
      if (covered.has(entry.id)) continue;
      const inn = amount(entry.inn);
      const out = amount(entry.out);
      const side = inn ? ` داخل ${inn}` : out ? ` خارج ${out}` : "";
      found.push({
        kind: "cashe",
        label: `${text(box.name)}: ${text(entry.t)}${side}`,
        p: { bid: box.id, e: entry },
      });
    }
  }

  // 8. Whole records.
  const whole = (
    kind: BinKind,
    list: readonly Rec[],
    next: readonly Rec[],
    label: (x: Rec) => string,
  ) => {
    for (const record of removed(list, next))
      found.push({ kind, label: label(record), p: { x: record } });
  };
  whole(
    "deal",
    before.deals,
    after.deals,
    (x) => "صفقة / مشروع: " + (text(x.name) || text(x.n) || text(x.t) || x.id),
  );
  whole("ship", before.ships, after.ships, (x) => "شحنة " + text(x.no));
  whole(
    "chq",
    before.chqs,
    after.chqs,
    (x) => `شيك ${text(x.no)} - ${partyName(partiesBefore, x.party)} ${text(x.amt)}`,
  );
  whole(
    "due",
    before.dues,
    after.dues,
    (x) => `ميعاد: ${partyName(partiesBefore, x.party)} ${text(x.amt)} ${text(x.cur)}`,
  );
  whole("ord", before.ords, after.ords, (x) => `طلب: ${text(x.who)} ${text(x.what)}`);
  whole("csg", before.csgs, after.csgs, (x) => `بضاعة أمانة: ${text(x.who)} ${text(x.item)}`);
  for (const list of removed(before.pl.lists, after.pl.lists)) {
    const px = before.pl.px[list.id];
    found.push({
      kind: "pl",
      label: "قائمة أسعار: " + text(list.name),
      p: { x: list, px: px && typeof px === "object" ? px : {} },
    });
  }

  return found.map((entry, index) => ({
    id: binEntryId(context.at, index, context.random),
    at: context.at,
    kind: entry.kind,
    label: entry.label.trim(),
    why: context.why,
    p: entry.p,
  }));
}

/** New entries in front of the bin, cut to the newest 3000. */
export function withCaptured(bin: readonly BinEntry[], captured: readonly BinEntry[]): BinEntry[] {
  return [...captured, ...bin].slice(0, BIN_LIMIT);
}

/** Retention in days: the options' value, never below 90. */
export function retentionDays(binDays: number): number {
  return Math.max(90, Number.isFinite(binDays) ? binDays : 90);
}

/** The bin without entries older than the retention; the same array when nothing expired. */
export function withoutExpired(
  bin: readonly BinEntry[],
  days: number,
  now: number,
): readonly BinEntry[] {
  const oldest = now - retentionDays(days) * DAY_MS;
  const kept = bin.filter((entry) => entry.at >= oldest);
  return kept.length === bin.length ? bin : kept;
}

/** Whole days left before an entry is dropped, never below 0. */
export function daysLeft(entry: BinEntry, days: number, now: number): number {
  return Math.max(0, Math.ceil((entry.at + retentionDays(days) * DAY_MS - now) / DAY_MS));
}
