// Collection reminders: when a customer's balance is to be collected, whether a reminder is
// due today, and the message in one of three tones. Pure; the settings record keeps `ct`.
import { sumBalance } from "../accounts/balance";
import { currencySymbol } from "../accounts/currency";
import { type CollectionTerms, defaultTermAgreed, ownTerm } from "../accounts/reliability";
import { isSupplier, type Party } from "../accounts/records";
import {
  dayOf,
  dayText,
  moneyText,
  readDueDate,
  readLedgerDate,
  readNumber,
  round2,
} from "../core/values";
import type { Due, Tone } from "./dues";

export interface ReminderEvent {
  readonly c: string;
  readonly n: string;
  readonly t: number;
  readonly k: "wa" | "call" | "ok";
  readonly tn: Tone | "";
}

export interface CollTerms extends CollectionTerms {
  readonly on?: boolean;
  readonly no?: Readonly<Record<string, boolean>>;
  readonly sn?: Readonly<Record<string, string>>;
  readonly ok?: Readonly<Record<string, number>>;
  readonly tpl?: Readonly<Partial<Record<Tone, string>>>;
  readonly lg?: readonly ReminderEvent[];
}

export const DEFAULT_TERMS: CollTerms = { def: 30, per: {}, ov: {} };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** `ct` of the settings record with its defaults filled in. */
export function readCollTerms(value: unknown): CollTerms {
  const raw = isObject(value) ? value : {};
  return {
    ...DEFAULT_TERMS,
    ...raw,
    per: isObject(raw.per) ? (raw.per as Record<string, number>) : {},
    ov: isObject(raw.ov) ? (raw.ov as Record<string, string>) : {},
  };
}

export type CollSource = "o" | "r" | "a" | "e";

export const SOURCE_LABELS: Readonly<Record<CollSource, string>> = {
  o: "موعد بإيدك",
  r: "موعد مسجل",
  a: "حسب مدة السداد اللي سجلتها",
  e: "حسب مدة السداد اللي سجلتها",
};

export const ESTIMATE_MARK = "(تقديري)";

export function sourceLabel(src: CollSource): string {
  return SOURCE_LABELS[src] + (src === "e" ? " " + ESTIMATE_MARK : "");
}

export interface CollDate {
  readonly day: number;
  readonly src: CollSource;
  readonly balance: number;
  /** Days from the date to today; positive when past. */
  readonly late: number;
  /** The text typed by hand, for "o". */
  readonly typed?: string;
}

const spaces = (s: string) => s.trim().replace(/\s+/g, " ");

/**
 * When a customer's balance is to be collected: a date typed by hand, else the earliest
 * pending due to collect from it, else its latest invoice up to today plus the payment term.
 */
export function collectionDate(
  party: Party,
  ct: CollTerms,
  dues: readonly Due[],
  now: Date = new Date(),
): CollDate | null {
  if (isSupplier(party)) return null;
  const balance = sumBalance(party.e);
  if (!(balance > 0)) return null;
  const today = dayOf(now);
  const at = (day: number, src: CollSource, typed?: string): CollDate => ({
    day,
    src,
    balance,
    late: today - day,
    ...(typed !== undefined ? { typed } : {}),
  });
  const typed = ct.ov?.[party.id];
  if (typeof typed === "string" && typed.trim()) {
    const day = readDueDate(typed, now);
    if (day !== null) return at(day, "o", typed.trim());
  }
  const name = spaces(party.name);
  let recorded: number | null = null;
  for (const due of dues) {
    if (due.st !== "p" || due.dir !== "in") continue;
    if (due.party !== party.id && spaces(due.party) !== name) continue;
    const day = readDueDate(due.due, now);
    if (day !== null && (recorded === null || day < recorded)) recorded = day;
  }
  if (recorded !== null) return at(recorded, "r");
  let last: number | null = null;
  for (const entry of party.e) {
    if (!(entry.db > 0)) continue;
    const day = readLedgerDate(entry, now);
    if (day !== null && day <= today && (last === null || day > last)) last = day;
  }
  if (last === null) return null;
  const own = ownTerm(ct, party.id);
  const def = typeof ct.def === "number" && ct.def > 0 ? ct.def : 30;
  return at(last + (own > 0 ? own : def), own > 0 || defaultTermAgreed(ct) ? "a" : "e");
}

/** The collection date when a reminder is due today, else null. */
export function reminderDue(
  party: Party,
  ct: CollTerms,
  dues: readonly Due[],
  now: Date = new Date(),
): CollDate | null {
  if (ct.on === false || ct.no?.[party.id]) return null;
  const date = collectionDate(party, ct, dues, now);
  if (!date || date.src === "e" || date.late < 0) return null;
  const snooze = readDueDate(ct.sn?.[party.id], now);
  if (snooze !== null && snooze > dayOf(now)) return null;
  const mark = ct.ok?.[party.id];
  if (typeof mark === "number" && date.balance <= mark) return null;
  return date;
}

export function reminderTone(late: number): Tone {
  if (late <= 0) return "f";
  return late <= 7 ? "o" : "s";
}

export function statusText(late: number): string {
  return late <= 0 ? "النهاردة" : "متأخر " + late + " يوم";
}

export const BUILTIN_TEMPLATES: Readonly<Record<Tone, string>> = {
  f: [
    "السلام عليكم {اسم}،",
    "تذكير ودي إن موعد التحصيل {موعد} ({حالة})، والمبلغ المستحق {مبلغ}.",
    "{كشف}",
    "شكراً لتعاونكم.",
  ].join("\n"),
  o: [
    "السادة {اسم}،",
    "تحية طيبة وبعد،",
    "نفيدكم بأن موعد سداد المبلغ {مبلغ} كان بتاريخ {موعد} ({حالة}).",
    "{كشف}",
    "نرجو التكرم بالسداد أو إفادتنا بموعد محدد.",
    "مع الشكر.",
  ].join("\n"),
  s: [
    "السلام عليكم {اسم}،",
    "المبلغ {مبلغ} متأخر عن موعد {موعد} ({حالة}). برجاء السداد اليوم أو إبلاغنا بموعد محدد.",
    "{كشف}",
    "شكراً.",
  ].join("\n"),
};

export const PLACEHOLDERS = "{اسم} {مبلغ} {موعد} {حالة} {كشف}";

function statementBlock(party: Party, balance: number, symbol: string): string {
  const lines = party.e
    .slice(-3)
    .map(
      (e) =>
        "- " +
        e.d +
        " " +
        e.t +
        ": " +
        (e.db > 0 ? moneyText(e.db) : "-" + moneyText(e.cr)) +
        " " +
        symbol,
    );
  return [
    "آخر حركات الحساب:",
    ...lines,
    "الرصيد المستحق: " + moneyText(balance) + " " + symbol,
  ].join("\n");
}

/** The reminder message: the user's template for the tone, or the built-in one, filled in. */
export function reminderText(
  tone: Tone,
  party: Party,
  date: CollDate,
  ct: CollTerms,
  company: string,
): string {
  const own = ct.tpl?.[tone];
  const template =
    (typeof own === "string" && own ? own : BUILTIN_TEMPLATES[tone]) ?? BUILTIN_TEMPLATES.f;
  const symbol = currencySymbol(party.cur) || party.cur;
  const filled = template
    .replaceAll("{اسم}", party.name)
    .replaceAll("{مبلغ}", moneyText(date.balance) + " " + symbol)
    .replaceAll("{موعد}", dayText(date.day))
    .replaceAll("{حالة}", statusText(date.late))
    .replaceAll("{كشف}", statementBlock(party, date.balance, symbol));
  return company.trim() ? filled + "\n" + company.trim() : filled;
}

export interface QueueItem {
  readonly party: Party;
  readonly date: CollDate;
}

/** Every customer with a reminder due, the latest first. */
export function reminderQueue(
  parties: readonly Party[],
  ct: CollTerms,
  dues: readonly Due[],
  now: Date = new Date(),
): QueueItem[] {
  const out: QueueItem[] = [];
  for (const party of parties) {
    const date = reminderDue(party, ct, dues, now);
    if (date) out.push({ party, date });
  }
  return out.sort((a, b) => b.date.late - a.date.late);
}

/** Customers whose date is only an estimate from the default term, and so raise nothing. */
export function estimated(
  parties: readonly Party[],
  ct: CollTerms,
  dues: readonly Due[],
  now: Date = new Date(),
): QueueItem[] {
  const out: QueueItem[] = [];
  for (const party of parties) {
    const date = collectionDate(party, ct, dues, now);
    if (date?.src === "e") out.push({ party, date });
  }
  return out;
}

export function sentToday(ct: CollTerms, partyId: string, now: Date = new Date()): boolean {
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  return (ct.lg ?? []).some((e) => e.c === partyId && e.t >= midnight);
}

// ---- Changes of `ct` ----

export const LOG_LIMIT = 200;

export function withLogEvent(ct: CollTerms, event: ReminderEvent): CollTerms {
  return { ...ct, lg: [event, ...(ct.lg ?? [])].slice(0, LOG_LIMIT) };
}

function withEntry<V>(
  map: Readonly<Record<string, V>> | undefined,
  id: string,
  value: V | undefined,
): Record<string, V> {
  const copy = { ...(map ?? {}) };
  if (value === undefined) delete copy[id];
  else copy[id] = value;
  return copy;
}

export function withSnooze(ct: CollTerms, id: string, days: number, now = new Date()): CollTerms {
  return { ...ct, sn: withEntry(ct.sn, id, dayText(dayOf(now) + days)) };
}

/** Marks the balance as collected; the reminder stays away until the balance rises above it. */
export function withOkMark(ct: CollTerms, party: Party, now: number = Date.now()): CollTerms {
  const balance = round2(sumBalance(party.e));
  return withLogEvent(
    { ...ct, ok: withEntry(ct.ok, party.id, balance) },
    { c: party.id, n: party.name, t: now, k: "ok", tn: "" },
  );
}

export function withExcluded(ct: CollTerms, id: string, excluded: boolean): CollTerms {
  return { ...ct, no: withEntry(ct.no, id, excluded ? true : undefined) };
}

/**
 * Lowers every "ok" mark that stands above its customer's balance to that balance. A mark
 * left above a paid-down balance would silence the next invoice that stays under it; lowered,
 * any new debt lifts the balance over the mark. The same object when nothing changed.
 */
export function lowerOkMarks(ct: CollTerms, parties: readonly Party[]): CollTerms {
  const ok = ct.ok;
  if (!ok) return ct;
  let next: Record<string, number> | null = null;
  for (const party of parties) {
    const mark = ok[party.id];
    if (typeof mark !== "number") continue;
    const balance = round2(sumBalance(party.e));
    if (balance < mark) {
      next ??= { ...ok };
      next[party.id] = balance;
    }
  }
  return next ? { ...ct, ok: next } : ct;
}

/** The default term typed on the reminders screen: a whole number above 0, at most 365. */
export function withTypedDefault(ct: CollTerms, typed: string): CollTerms | null {
  const n = Math.floor(readNumber(typed));
  return n > 0 ? { ...ct, def: Math.min(n, 365), dok: true } : null;
}

/** The default term of the reports screen: empty or zero means 30, kept within 1–365. */
export function withReportDefault(ct: CollTerms, typed: string): CollTerms {
  const n = Math.round(readNumber(typed)) || 30;
  return { ...ct, def: Math.min(365, Math.max(1, n)), dok: true };
}

export function withPartyTerm(ct: CollTerms, id: string, typed: string): CollTerms {
  const n = Math.floor(readNumber(typed));
  return { ...ct, per: withEntry(ct.per, id, n > 0 ? Math.min(n, 365) : undefined) };
}

export function withTypedDate(ct: CollTerms, id: string, typed: string): CollTerms {
  return { ...ct, ov: withEntry(ct.ov, id, typed.trim() ? typed : undefined) };
}

// ---- The ledger page ----

export const ESTIMATE_EXPLAINED =
  "ده تقدير من مدة افتراضية، مش موعد متفق عليه، فمفيش تنبيه ولا تذكير. سجّل موعد التحصيل أو مدة السداد للعميل عشان التنبيه يشتغل.";
export const REMINDER_OFF = "التذكير مقفول للعميل ده.";
export const REMINDER_LATER = "هيظهر تنبيه لما الموعد يجي.";

/** The ledger's line when no reminder is due yet: the date and what will happen. */
export function ledgerLines(
  party: Party,
  ct: CollTerms,
  date: CollDate,
): { line: string; note: string } {
  const suffix =
    date.src === "e" ? " " + ESTIMATE_MARK : date.late < 0 ? " (بعد " + -date.late + " يوم)" : "";
  const off = ct.on === false || !!ct.no?.[party.id];
  return {
    line: "موعد التحصيل: " + dayText(date.day) + suffix,
    note: date.src === "e" ? ESTIMATE_EXPLAINED : off ? REMINDER_OFF : REMINDER_LATER,
  };
}
