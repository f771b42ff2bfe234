// Moving the oldest ledger year out of the parties into an archive text, leaving one carried
// balance per party, and putting it back. Pure: the caller stores the results.
import { CARRIED_ENTRY_PREFIX } from "../../accounts/partyViews";
import type { Entry, Party } from "../../accounts/records";
import type { Slots } from "../../accounts/parties";
import { dayParts, latinDigits, readLedgerDate } from "../../core/values";

export const CARRIED_PREFIX = CARRIED_ENTRY_PREFIX;

export const AT = {
  notYet: "لسه مفيش ٥ سنين بيانات، فمفيش سنة تستاهل الأرشفة دلوقتي.",
  undated: (n: number) =>
    "فيه " + n + " حركة تاريخها بدون سنة ومن غير وقت تسجيل، دي بتفضل ظاهرة ومش بتتأرشف.",
  checkRefused: "ما اتأرشفش حاجة: فحص الأرصدة رفض العملية علشان ما يتغيّرش أي رصيد.",
  undoMissing: "ملف الأرشيف ده مش موجود، ما اتغيّرتش أي بيانات.",
  undoDeleted: "فيه حسابات في الأرشيف ده اتمسحت. رجّعها من سلة المحذوفات الأول وبعدين اعمل تراجع.",
  undoCheck: "فحص الأرصدة رفض التراجع، ما اتغيّرتش أي بيانات.",
  undoFailed: "تعذر التراجع، ما اتغيّرتش أي بيانات.",
} as const;

export interface Totals {
  readonly db: number;
  readonly cr: number;
  readonly qi: number;
  readonly qo: number;
}

export interface ArchiveBlock {
  readonly id: string;
  readonly from: number;
  readonly to: number;
  readonly at: number;
  readonly n: number;
  readonly accs: number;
  readonly bl: 1;
  readonly tot: Totals;
}

/** Party id → its archived entries in their order and each one's index before archiving. */
export type ArchiveText = Record<string, { e: Entry[]; ix: number[] }>;

export interface Proposal {
  readonly from: number;
  readonly to: number;
  readonly n: number;
  readonly accs: number;
}

const FULL_DATE = /^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{2,4})\s*$/;
const DAY_MONTH = /^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*$/;

export function isCarried(entry: Entry): boolean {
  return typeof entry.id === "string" && entry.id.startsWith(CARRIED_PREFIX);
}

/**
 * The ledger year of an entry: the year typed in its date; for a day and month without a year,
 * the year that date had when the entry was recorded (the year before when it would still be
 * to come then); otherwise the year it was recorded; null when nothing tells.
 */
export function entryYear(entry: Entry): number | null {
  const text = typeof entry.d === "string" ? latinDigits(entry.d) : "";
  const full = FULL_DATE.exec(text);
  if (full) {
    const year = Number(full[3]);
    return full[3]!.length === 2 ? 2000 + year : year;
  }
  const ts = typeof entry.ts === "number" && Number.isFinite(entry.ts) ? new Date(entry.ts) : null;
  if (!ts || Number.isNaN(ts.getTime())) return null;
  if (DAY_MONTH.test(text)) {
    const day = readLedgerDate(entry);
    if (day !== null) return dayParts(day).year;
  }
  return ts.getFullYear();
}

function num(x: unknown): number {
  return typeof x === "number" && Number.isFinite(x) ? x : 0;
}

const round6 = (x: number) => Math.round(x * 1e6) / 1e6;

function totals(entries: readonly Entry[]): Totals {
  let db = 0;
  let cr = 0;
  let qi = 0;
  let qo = 0;
  for (const e of entries) {
    db += num(e.db);
    cr += num(e.cr);
    qi += num(e.qi);
    qo += num(e.qo);
  }
  return { db: round6(db), cr: round6(cr), qi: round6(qi), qo: round6(qo) };
}

/** Every party's money and goods balance to the cent, in order, as one text. */
export function balanceSignature(parties: readonly Party[]): string {
  return parties
    .map((party) => {
      const t = totals(party.e ?? []);
      return (
        party.id + ":" + Math.round((t.db - t.cr) * 100) + ":" + Math.round((t.qi - t.qo) * 100)
      );
    })
    .join("|");
}

function allOf(slots: Slots): Party[] {
  return [...slots[0], ...slots[1], ...slots[2]];
}

export interface Candidates {
  readonly proposal: Proposal | null;
  /** Entries with no year at all; they stay and are never archived. */
  readonly undated: number;
}

/** The oldest year, once five calendar years of entries exist (the current one included). */
export function archiveCandidates(parties: readonly Party[], currentYear: number): Candidates {
  let oldest = Infinity;
  let undated = 0;
  for (const party of parties) {
    for (const entry of party.e ?? []) {
      if (isCarried(entry)) continue;
      const year = entryYear(entry);
      if (year === null) undated++;
      else if (year < oldest) oldest = year;
    }
  }
  if (oldest === Infinity || currentYear - oldest < 4) return { proposal: null, undated };
  let n = 0;
  let accs = 0;
  for (const party of parties) {
    const count = (party.e ?? []).filter((e) => !isCarried(e) && entryYear(e) === oldest).length;
    n += count;
    if (count > 0) accs++;
  }
  return { proposal: { from: oldest, to: oldest, n, accs }, undated };
}

export function periodText(from: number, to: number): string {
  return from === to ? String(from) : from + "-" + to;
}

export type RunResult =
  { ok: true; slots: Slots; block: ArchiveBlock; text: ArchiveText } | { ok: false; text: string };

/** Archives every entry of the year; the block and carried entries get the given id and time. */
export function archiveRun(slots: Slots, year: number, id: string, at: number): RunResult {
  const text: ArchiveText = {};
  const moved: Entry[] = [];
  let accs = 0;
  const split = (party: Party): Party => {
    const entries = party.e ?? [];
    const out: Entry[] = [];
    const ix: number[] = [];
    const kept: Entry[] = [];
    entries.forEach((entry, i) => {
      if (!isCarried(entry) && entryYear(entry) === year) {
        out.push(entry);
        ix.push(i);
      } else kept.push(entry);
    });
    if (out.length === 0) return party;
    accs++;
    moved.push(...out);
    text[party.id] = { e: out, ix };
    const sums = totals(out);
    const carried: Entry = {
      id: CARRIED_PREFIX + id + "-" + party.id,
      d: "31/12/" + year,
      t: "رصيد مرحّل " + periodText(year, year) + " (" + out.length + " حركة في الأرشيف)",
      ...sums,
      p: 0,
      ts: at,
    };
    return { ...party, e: [carried, ...kept] };
  };
  const next: Slots = [slots[0].map(split), slots[1].map(split), slots[2].map(split)];
  if (moved.length === 0 || balanceSignature(allOf(next)) !== balanceSignature(allOf(slots))) {
    return { ok: false, text: AT.checkRefused };
  }
  const block: ArchiveBlock = {
    id,
    from: year,
    to: year,
    at,
    n: moved.length,
    accs,
    bl: 1,
    tot: totals(moved),
  };
  return { ok: true, slots: next, block, text };
}

/** Reads an archive text; null when it is not one. */
export function readArchiveText(text: string | null | undefined): ArchiveText | null {
  if (typeof text !== "string") return null;
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
    for (const member of Object.values(value as Record<string, unknown>)) {
      const m = member as { e?: unknown; ix?: unknown } | null;
      if (typeof m !== "object" || m === null || !Array.isArray(m.e) || !Array.isArray(m.ix)) {
        return null;
      }
    }
    return value as ArchiveText;
  } catch {
    return null;
  }
}

export type UndoResult = { ok: true; slots: Slots; count: number } | { ok: false; text: string };

/** Puts a block's entries back at their places and drops its carried entries. */
export function archiveUndo(slots: Slots, block: ArchiveBlock, text: ArchiveText): UndoResult {
  const ids = new Set(allOf(slots).map((p) => p.id));
  if (Object.keys(text).some((id) => !ids.has(id))) return { ok: false, text: AT.undoDeleted };
  const carriedId = (partyId: string) => CARRIED_PREFIX + block.id + "-" + partyId;
  let count = 0;
  const back = (party: Party): Party => {
    if (!Object.hasOwn(text, party.id)) return party;
    const { e, ix } = text[party.id]!;
    const list = (party.e ?? []).filter((entry) => entry.id !== carriedId(party.id));
    e.forEach((entry, i) => {
      const at = ix[i];
      if (typeof at === "number" && at >= 0 && at <= list.length) list.splice(at, 0, entry);
      else list.push(entry);
    });
    count += e.length;
    return { ...party, e: list };
  };
  const next: Slots = [slots[0].map(back), slots[1].map(back), slots[2].map(back)];
  if (balanceSignature(allOf(next)) !== balanceSignature(allOf(slots))) {
    return { ok: false, text: AT.undoCheck };
  }
  return { ok: true, slots: next, count };
}

/** Reads the archive index, keeping only well-formed blocks. */
export function readIndex(value: unknown): ArchiveBlock[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (b): b is ArchiveBlock =>
      typeof b === "object" && b !== null && typeof (b as { id?: unknown }).id === "string",
  );
}

/** The lines shown under the candidates: why there is none, and the entries without a year. */
export function candidateNotes(candidates: Candidates): string[] {
  const notes: string[] = [];
  if (!candidates.proposal) notes.push(AT.notYet);
  if (candidates.undated > 0) notes.push(AT.undated(candidates.undated));
  return notes;
}
