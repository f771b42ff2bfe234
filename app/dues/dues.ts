// The appointments book: money due on a date, to collect or to pay, one-off or as an
// instalment plan. Everything here is pure; the owner module does the writing.
import { currencySymbol } from "../accounts/currency";
import { makeEntry } from "../accounts/entry";
import type { Entry, Party } from "../accounts/records";
import {
  dayNumber,
  dayOf,
  dayParts,
  dayText,
  moneyText,
  phoneForLinks,
  readDueDate,
  readLedgerDate,
  readNumber,
  recordId,
  round2,
  todayDate,
} from "../core/values";

export type DueDir = "in" | "out";
export type ContactKind = "call" | "wa" | "sms" | "note" | "snz";
export type Tone = "f" | "o" | "s";

export interface ContactEvent {
  readonly t: number;
  readonly k: ContactKind;
  readonly x?: string;
}

export interface Due {
  readonly id: string;
  readonly party: string;
  readonly dir: DueDir;
  readonly amt: number;
  readonly cur: string;
  readonly due: string;
  readonly note: string;
  readonly st: "p" | "d";
  readonly ts: number;
  readonly tm?: string;
  readonly pre?: number;
  readonly ref?: string;
  readonly plan?: string;
  readonly log?: readonly ContactEvent[];
  readonly wa?: number;
  readonly posted?: boolean;
}

export const CONTACT_LABELS: Readonly<Record<ContactKind, string>> = {
  call: "اتصال",
  wa: "واتساب",
  sms: "رسالة SMS",
  note: "ملاحظة",
  snz: "تأجيل",
};

export const LEADS: readonly { readonly v: number; readonly label: string }[] = [
  { v: 0, label: "بدون" },
  { v: 60, label: "قبلها بساعة" },
  { v: 1440, label: "قبلها بيوم" },
];

export const TONES: readonly { readonly k: Tone; readonly label: string }[] = [
  { k: "f", label: "ودي" },
  { k: "o", label: "رسمي" },
  { k: "s", label: "حازم" },
];

export function toneLabel(tone: string): string {
  return TONES.find((t) => t.k === tone)?.label ?? "";
}

export const REPEAT_CHOICES: readonly { readonly v: number; readonly label: string }[] = [
  { v: 3, label: "3 ساعات" },
  { v: 6, label: "6 ساعات" },
  { v: 12, label: "12 ساعة" },
  { v: 24, label: "يوم" },
];

export const ALARM_HOURS = [8, 9, 10, 12, 15, 18] as const;

export function hourLabel(hour: number): string {
  if (hour < 12) return hour + " ص";
  if (hour === 12) return "12 م";
  return hour - 12 + " م";
}

export const NO_PARTY_LINKED = "مفيش حساب عميل مربوط بالموعد ده.";
export const DUE_GONE = "الموعد ده اتحذف.";
export const DUE_NOT_PENDING = "الموعد ده اتقفل قبل كده.";
export const GONE_NAME = "محذوف";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function finite(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

const KINDS = new Set<string>(["call", "wa", "sms", "note", "snz"]);

function readLog(value: unknown): ContactEvent[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const out: ContactEvent[] = [];
  for (const raw of value as unknown[]) {
    if (!raw || typeof raw !== "object") continue;
    const r = raw as Record<string, unknown>;
    const t = finite(r.t);
    if (t === undefined || typeof r.k !== "string" || !KINDS.has(r.k)) continue;
    out.push(
      typeof r.x === "string" ? { t, k: r.k as ContactKind, x: r.x } : { t, k: r.k as ContactKind },
    );
  }
  return out;
}

/**
 * The stored array as dues; anything without an id is skipped. Records are passed through
 * with their own fields, so a field this version does not know survives a change.
 */
export function readDues(value: unknown): readonly Due[] {
  if (!Array.isArray(value)) return [];
  const out: Due[] = [];
  for (const raw of value as unknown[]) {
    if (!raw || typeof raw !== "object") continue;
    const r = raw as Record<string, unknown>;
    if (typeof r.id !== "string" || !r.id) continue;
    const due: Record<string, unknown> = {
      ...r,
      party: text(r.party),
      dir: r.dir === "out" ? "out" : "in",
      amt: finite(r.amt) ?? 0,
      cur: text(r.cur),
      due: text(r.due),
      note: text(r.note),
      st: r.st === "d" ? "d" : "p",
      ts: finite(r.ts) ?? 0,
    };
    const log = readLog(r.log);
    if (log) due.log = log;
    else delete due.log;
    out.push(due as unknown as Due);
  }
  return out;
}

// ---- Dates and times ----

const TIME = /^(\d{1,2}):(\d{2})$/;

/** Hours and minutes of a valid 24-hour time ("9:05", "14:30"), else null. */
export function readTime(tm: string | undefined): { h: number; m: number } | null {
  const match = TIME.exec((tm ?? "").trim());
  if (!match) return null;
  const h = Number(match[1]);
  const m = Number(match[2]);
  return h <= 23 && m <= 59 ? { h, m } : null;
}

export function validTime(tm: string | undefined): boolean {
  return readTime(tm) !== null;
}

/** "2:05 م": twelve-hour clock, midnight and noon as 12. */
export function timeDisplay(tm: string | undefined): string {
  const t = readTime(tm);
  if (!t) return "";
  return (t.h % 12 || 12) + ":" + String(t.m).padStart(2, "0") + " " + (t.h >= 12 ? "م" : "ص");
}

/** Whole calendar days from today to the due date; negative when overdue, null unreadable. */
export function daysUntilDue(due: Pick<Due, "due">, now: Date = new Date()): number | null {
  const day = readDueDate(due.due, now);
  return day === null ? null : day - dayOf(now);
}

/** When the due's alarm rings, in milliseconds: its time, else the general alarm hour. */
export function alarmMoment(
  due: Pick<Due, "due" | "tm">,
  alarmHour = 9,
  now: Date = new Date(),
): number | null {
  const day = readDueDate(due.due, now);
  if (day === null) return null;
  const { year, month, day: d } = dayParts(day);
  const t = readTime(due.tm) ?? { h: alarmHour, m: 0 };
  return new Date(year, month - 1, d, t.h, t.m).getTime();
}

export function relativeLabel(days: number | null): string {
  if (days === null) return "بدون تاريخ";
  if (days < 0) return "متأخر " + -days + " يوم";
  if (days === 0) return "النهاردة";
  if (days === 1) return "بكرة";
  return "بعد " + days + " يوم";
}

export function timeSince(elapsedMs: number): string {
  const n = Math.round(elapsedMs / 60000);
  if (n < 1) return "دلوقتي";
  if (n < 60) return "من " + n + " دقيقة";
  if (n < 1440) return "من " + Math.round(n / 60) + " ساعة";
  return "من " + Math.round(n / 1440) + " يوم";
}

// ---- Messages and links ----

export function amountText(amt: number, cur: string): string {
  return moneyText(amt) + " " + (currencySymbol(cur) || cur);
}

function when(due: Due): string {
  return due.due + (validTime(due.tm) ? " الساعة " + timeDisplay(due.tm) : "");
}

/** The reminder text of one due in a tone; paying a supplier has one polite form. */
export function dueMessage(due: Due, name: string, tone: Tone, now: Date = new Date()): string {
  const amount = amountText(due.amt, due.cur);
  if (due.dir === "out") {
    return [
      "السلام عليكم " + name + "،",
      "بخصوص المبلغ " +
        amount +
        " المستحق لحضرتكم بتاريخ " +
        when(due) +
        "، هنرتب السداد في معاده بإذن الله.",
      "شكراً.",
    ].join("\n");
  }
  if (tone === "o") {
    return [
      "السادة " + name + "،",
      "تحية طيبة وبعد،",
      "نفيدكم بأن المبلغ المستحق " + amount + " يحل موعد تحصيله بتاريخ " + when(due) + ".",
      "نرجو التكرم بالسداد في الموعد المحدد.",
      "مع خالص التقدير.",
    ].join("\n");
  }
  if (tone === "s") {
    const days = daysUntilDue(due, now);
    return [
      "السلام عليكم " + name + "،",
      "المبلغ " +
        amount +
        " مستحق السداد بتاريخ " +
        when(due) +
        (days !== null && days < 0 ? " وقد تأخر" : "") +
        ". برجاء السداد اليوم أو إبلاغنا بموعد محدد للسداد.",
      "شكراً.",
    ].join("\n");
  }
  return [
    "السلام عليكم " + name + "،",
    "تذكير ودي بموعد السداد بتاريخ " + when(due) + " بمبلغ " + amount + ".",
    "شكراً لتعاونكم.",
  ].join("\n");
}

/** The tone a card opens with: firm only for money to collect more than a week late. */
export function defaultDueTone(due: Due, now: Date = new Date()): Tone {
  if (due.dir === "out") return "f";
  const days = daysUntilDue(due, now);
  return days !== null && days < -7 ? "s" : "f";
}

export function whatsAppLink(phone: string | undefined, message: string): string {
  return "https://wa.me/" + phoneForLinks(phone) + "?text=" + encodeURIComponent(message);
}

export function callLink(phone: string | undefined): string {
  return "tel:+" + phoneForLinks(phone);
}

export function smsLink(phone: string | undefined, message: string): string {
  return "sms:+" + phoneForLinks(phone) + "?body=" + encodeURIComponent(message);
}

// ---- Instalments ----

export type Every = "m" | "w";

export interface ScheduleForm {
  readonly total: string;
  readonly down: string;
  readonly count: string;
  readonly first: string;
  readonly every: Every;
}

export interface Schedule {
  readonly days: readonly number[];
  readonly amounts: readonly number[];
  readonly down: number;
}

export const NO_SCHEDULE_TEXT =
  "اكتب إجمالي البيع وتاريخ أول قسط وعدد الأقساط (المقدم لازم يكون أقل من الإجمالي) وهيظهر الجدول.";

/** A day some months after another; a day of month the target month lacks becomes its last. */
export function addMonths(day: number, months: number): number {
  const p = dayParts(day);
  const target = dayNumber(p.year, p.month + months, 1);
  const { year, month } = dayParts(target);
  const last = dayParts(dayNumber(year, month + 1, 0)).day;
  return dayNumber(year, month, Math.min(p.day, last));
}

/** The instalments of a sale: dates and amounts in cents that add up exactly; null when none. */
export function instalmentSchedule(form: ScheduleForm, now: Date = new Date()): Schedule | null {
  const first = readDueDate(form.first.trim(), now);
  const n = Math.floor(readNumber(form.count));
  const down = readNumber(form.down);
  const cents = Math.round((readNumber(form.total) - down) * 100);
  if (first === null || n < 1 || n > 120 || cents <= 0) return null;
  const base = Math.floor(cents / n);
  const days: number[] = [];
  const amounts: number[] = [];
  for (let i = 0; i < n; i++) {
    days.push(form.every === "w" ? first + 7 * i : addMonths(first, i));
    amounts.push((i === n - 1 ? cents - base * (n - 1) : base) / 100);
  }
  return { days, amounts, down };
}

/** The preview lines of a schedule, or the hint of what is missing. */
export function schedulePreview(schedule: Schedule | null, cur: string): string[] {
  if (!schedule) return [NO_SCHEDULE_TEXT];
  const symbol = currencySymbol(cur) || cur;
  const n = schedule.days.length;
  return [
    n + " قسط × " + moneyText(schedule.amounts[0] ?? 0) + symbol,
    "أول قسط " +
      dayText(schedule.days[0] ?? 0) +
      " · آخر قسط " +
      dayText(schedule.days[n - 1] ?? 0) +
      (schedule.down > 0 ? " · المقدم " + moneyText(schedule.down) + " مخصوم من الإجمالي" : ""),
  ];
}

// ---- New dues ----

export interface DueForm {
  readonly dir: DueDir;
  readonly amt: string;
  readonly due: string;
  readonly tm: string;
  readonly pre: number;
  readonly note: string;
}

/** Optional fields are left out rather than stored empty. */
function timing(tm: string, pre: number): Pick<Due, "tm" | "pre"> {
  return {
    ...(validTime(tm) ? { tm: tm.trim() } : {}),
    ...(pre > 0 ? { pre } : {}),
  };
}

export function canAddSingle(party: Party | undefined, form: DueForm, now = new Date()): boolean {
  return !!party && readNumber(form.amt) > 0 && readDueDate(form.due.trim(), now) !== null;
}

/** One due for a party, or null when the party, a positive amount or a readable date is missing. */
export function singleDue(
  party: Party | undefined,
  form: DueForm,
  now: Date = new Date(),
): Due | null {
  if (!party || !canAddSingle(party, form, now)) return null;
  return {
    id: recordId("d", now.getTime()),
    party: party.id,
    dir: form.dir,
    amt: round2(readNumber(form.amt)),
    cur: party.cur,
    due: form.due.trim(),
    note: form.note.trim(),
    st: "p",
    ts: now.getTime(),
    ...timing(form.tm, form.pre),
  };
}

/** The instalments of a plan as dues sharing one plan id, or null without a schedule. */
export function instalmentDues(
  party: Party | undefined,
  schedule: Schedule | null,
  form: Pick<DueForm, "tm" | "pre" | "note">,
  now: Date = new Date(),
): Due[] | null {
  if (!party || !schedule || !(schedule.down >= 0)) return null;
  const at = now.getTime();
  const base = recordId("d", at);
  const plan = recordId("p", at);
  const n = schedule.days.length;
  const note = form.note.trim();
  return schedule.days.map((day, i) => ({
    id: base + i,
    party: party.id,
    dir: "in" as const,
    amt: schedule.amounts[i] ?? 0,
    cur: party.cur,
    due: dayText(day),
    note: "قسط " + (i + 1) + " من " + n + (note ? " - " + note : ""),
    st: "p" as const,
    ts: at + i,
    ...timing(form.tm, form.pre),
    plan,
  }));
}

// ---- Changes (each returns the new list, or the refusal text) ----

type DuesResult = readonly Due[] | string;

function changeOne(
  dues: readonly Due[],
  id: string,
  change: (due: Due) => Due | string,
): DuesResult {
  const found = dues.find((d) => d.id === id);
  if (!found) return DUE_GONE;
  const next = change(found);
  if (typeof next === "string") return next;
  return dues.map((d) => (d.id === id ? next : d));
}

function pendingOnly(change: (due: Due) => Due): (due: Due) => Due | string {
  return (due) => (due.st === "p" ? change(due) : DUE_NOT_PENDING);
}

export function withContact(
  dues: readonly Due[],
  id: string,
  k: ContactKind,
  x = "",
  now: number = Date.now(),
): DuesResult {
  return changeOne(
    dues,
    id,
    pendingOnly((due) => ({
      ...due,
      log: [...(due.log ?? []), x ? { t: now, k, x } : { t: now, k }],
      ...(k === "wa" ? { wa: now } : {}),
    })),
  );
}

function without<T extends object, K extends keyof T>(record: T, key: K): T {
  const copy = { ...record };
  delete copy[key];
  return copy;
}

export function withTime(dues: readonly Due[], id: string, tm: string): DuesResult {
  return changeOne(dues, id, (due) =>
    validTime(tm) ? { ...due, tm: tm.trim() } : without(due, "tm"),
  );
}

export function withLead(dues: readonly Due[], id: string, pre: number): DuesResult {
  return changeOne(dues, id, (due) => (pre > 0 ? { ...due, pre } : without(due, "pre")));
}

/** The date a postponement moves to: the later of the due date and today, plus the days. */
export function postponedDate(due: Due, days: number, now: Date = new Date()): string {
  const today = dayOf(now);
  const current = readDueDate(due.due, now) ?? today;
  return dayText(Math.max(current, today) + days);
}

export function withPostponed(
  dues: readonly Due[],
  id: string,
  days: number,
  now: Date = new Date(),
): DuesResult {
  return changeOne(
    dues,
    id,
    pendingOnly((due) => {
      const date = postponedDate(due, days, now);
      const moved = without({ ...due, due: date }, "wa");
      return {
        ...moved,
        log: [...(due.log ?? []), { t: now.getTime(), k: "snz" as const, x: "إلى " + date }],
      };
    }),
  );
}

export function withClosed(dues: readonly Due[], id: string, posted: boolean): DuesResult {
  return changeOne(
    dues,
    id,
    pendingOnly((due) => ({ ...due, st: "d", posted })),
  );
}

export function withoutDue(dues: readonly Due[], id: string): DuesResult {
  return dues.some((d) => d.id === id) ? dues.filter((d) => d.id !== id) : DUE_GONE;
}

/** The ledger entry a posted closing appends, dated today with its year. */
export function closingEntry(due: Due, now: Date = new Date()): Entry {
  const inbound = due.dir === "in";
  return makeEntry({
    id: recordId("e", now.getTime()),
    d: todayDate(now),
    t: inbound ? "تحصيل (من دفتر المواعيد)" : "سداد (من دفتر المواعيد)",
    cr: inbound ? due.amt : 0,
    db: inbound ? 0 : due.amt,
    ts: now.getTime(),
  });
}

export function closingDoneText(posted: boolean): string {
  return posted ? "تم تسجيله وترحيله لحساب العميل." : "تم تسجيله كمنتهي (من غير ترحيل للحساب).";
}

/** The audit text of a deleted due: "حذف ميعاد تحصيل - سعاد 1,500 ج.م - 5/1/2027". */
export function dueDeletionText(due: Due, partyName: string): string {
  return (
    "حذف ميعاد " +
    (due.dir === "in" ? "تحصيل" : "سداد") +
    " - " +
    partyName +
    " " +
    amountText(due.amt, due.cur) +
    " - " +
    due.due
  );
}

// ---- The book ----

export type Sums = ReadonlyMap<string, number>;

export function sumsText(sums: Sums): string {
  const parts = [...sums].map(([cur, amt]) => amountText(amt, cur));
  return parts.length ? parts.join(" + ") : "0";
}

function sumsOf(dues: readonly Due[]): Sums {
  const sums = new Map<string, number>();
  for (const d of dues) sums.set(d.cur, round2((sums.get(d.cur) ?? 0) + d.amt));
  return sums;
}

export interface BookHeader {
  readonly doneShare: number;
  readonly inn: Sums;
  readonly out: Sums;
  readonly overdue: number;
  readonly today: number;
  readonly week: number;
}

export function bookHeader(dues: readonly Due[], now: Date = new Date()): BookHeader {
  const pending = dues.filter((d) => d.st === "p");
  const done = dues.length - pending.length;
  let overdue = 0;
  let today = 0;
  let week = 0;
  for (const d of pending) {
    const days = daysUntilDue(d, now);
    if (days === null) continue;
    if (days < 0) overdue++;
    else if (days === 0) today++;
    else if (days <= 7) week++;
  }
  return {
    doneShare: dues.length ? Math.round((done * 100) / dues.length) : 0,
    inn: sumsOf(pending.filter((d) => d.dir === "in")),
    out: sumsOf(pending.filter((d) => d.dir === "out")),
    overdue,
    today,
    week,
  };
}

export type Filter = "all" | "in" | "out" | "late" | "today" | "week";

export interface ListQuery {
  readonly view: "p" | "d";
  readonly filter: Filter;
  readonly search: string;
  /** Only this party's dues, when set (a plan was pressed). */
  readonly party?: string;
}

function passes(due: Due, filter: Filter, now: Date): boolean {
  if (filter === "all") return true;
  if (filter === "in" || filter === "out") return due.dir === filter;
  const days = daysUntilDue(due, now);
  if (days === null) return false;
  if (filter === "late") return days < 0;
  if (filter === "today") return days === 0;
  return days >= 1 && days <= 7;
}

/** Pending ascending by date, done descending; unreadable dates last either way. */
export function bookList(
  dues: readonly Due[],
  query: ListQuery,
  nameOf: (id: string) => string,
  now: Date = new Date(),
): Due[] {
  const needle = query.search.trim();
  const shown = dues.filter(
    (d) =>
      d.st === query.view &&
      (query.view === "d" || passes(d, query.filter, now)) &&
      (!query.party || d.party === query.party) &&
      (!needle || nameOf(d.party).includes(needle) || d.note.includes(needle)),
  );
  const sign = query.view === "p" ? 1 : -1;
  return shown
    .map((d, i) => ({ d, i, k: readDueDate(d.due, now) }))
    .sort((a, b) => {
      if (a.k === null || b.k === null) return a.k === b.k ? a.i - b.i : a.k === null ? 1 : -1;
      return a.k === b.k ? a.i - b.i : sign * (a.k - b.k);
    })
    .map((x) => x.d);
}

export type CardState = "done" | "late" | "today" | "soon" | "";

export function cardState(due: Due, now: Date = new Date()): CardState {
  if (due.st === "d") return "done";
  const days = daysUntilDue(due, now);
  if (days === null) return "";
  if (days < 0) return "late";
  if (days === 0) return "today";
  return days <= 3 ? "soon" : "";
}

/** The first letters of the first two words of a name. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => [...w][0] ?? "")
    .join("");
}

export function lastContactText(due: Due, now: number = Date.now()): string {
  const log = due.log ?? [];
  const last = log[log.length - 1];
  if (!last) return "";
  return (
    "آخر تواصل: " +
    CONTACT_LABELS[last.k] +
    " " +
    timeSince(now - last.t) +
    " · " +
    log.length +
    " مرة"
  );
}

export interface PlanSummary {
  readonly plan: string;
  readonly party: string;
  readonly cur: string;
  readonly total: number;
  readonly done: number;
  readonly paid: number;
  readonly left: number;
  readonly late: number;
  readonly next?: Due;
}

/** Plans that still have a pending instalment, instalments taken in date order. */
export function planSummaries(dues: readonly Due[], now: Date = new Date()): PlanSummary[] {
  const plans = new Map<string, Due[]>();
  for (const d of dues) if (d.plan) plans.set(d.plan, [...(plans.get(d.plan) ?? []), d]);
  const out: PlanSummary[] = [];
  for (const [plan, list] of plans) {
    const ordered = bookList(list, { view: "p", filter: "all", search: "" }, () => "", now);
    if (!ordered.length) continue;
    const done = list.filter((d) => d.st === "d");
    out.push({
      plan,
      party: list[0]?.party ?? "",
      cur: list[0]?.cur ?? "",
      total: list.length,
      done: done.length,
      paid: done.reduce((s, d) => round2(s + d.amt), 0),
      left: ordered.reduce((s, d) => round2(s + d.amt), 0),
      late: ordered.filter((d) => (daysUntilDue(d, now) ?? 0) < 0).length,
      next: ordered[0],
    });
  }
  return out;
}

// ---- Alerts ----

/** Pending dues due today or earlier, most overdue first. */
export function dueNowList(dues: readonly Due[], now: Date = new Date()): Due[] {
  return dues
    .map((d) => ({ d, days: d.st === "p" ? daysUntilDue(d, now) : null }))
    .filter((x): x is { d: Due; days: number } => x.days !== null && x.days <= 0)
    .sort((a, b) => a.days - b.days)
    .map((x) => x.d);
}

/** Whether a due-now due asks for another WhatsApp reminder after the interval. */
export function needsRepeat(
  due: Due,
  phone: string | undefined,
  intervalHours: number,
  now: number = Date.now(),
): boolean {
  if (!phoneForLinks(phone)) return false;
  return now - (due.wa ?? 0) >= intervalHours * 3600_000;
}

export function alertLines(
  list: readonly Due[],
  nameOf: (id: string) => string,
  repeats: number,
  now: Date = new Date(),
): string[] {
  const first = list
    .slice(0, 3)
    .map(
      (d) =>
        (d.dir === "in" ? "لينا" : "علينا") +
        " " +
        amountText(d.amt, d.cur) +
        " (" +
        nameOf(d.party) +
        "، " +
        relativeLabel(daysUntilDue(d, now)) +
        ")",
    )
    .join(" | ");
  const lines = ["منبه: " + list.length + " موعد مستحق أو متأخر", first];
  if (repeats > 0) {
    lines.push(
      repeats + " عميل محتاج رسالة تذكير (حسب الفترة المحددة). افتح الدفتر واضغط واتساب تذكير.",
    );
  }
  return lines;
}

// ---- Payment behaviour ----

/** "من حركة الحساب: …": what the party's own entries say about how it pays. */
export function paymentBehaviour(party: Party, now: Date = new Date()): string {
  const today = dayOf(now);
  let invoices = 0;
  let payments = 0;
  let invoiced = 0;
  let paid = 0;
  const payDays: number[] = [];
  for (const e of party.e) {
    if (e.db > 0) {
      invoices++;
      invoiced += e.db;
    }
    if (e.cr > 0) {
      payments++;
      paid += e.cr;
      const day = readLedgerDate(e, now);
      if (day !== null) payDays.push(day);
    }
  }
  invoiced = Math.round(invoiced);
  paid = Math.round(paid);
  let line = "من حركة الحساب: " + invoices + " فاتورة، " + payments + " دفعة";
  if (invoiced > 0) line += "، سدّد " + Math.round((paid / invoiced) * 100) + "% من اللي اتفوتر";
  payDays.sort((a, b) => a - b);
  if (payDays.length >= 2) {
    const span = (payDays[payDays.length - 1] ?? 0) - (payDays[0] ?? 0);
    line += "، كل " + Math.round(span / (payDays.length - 1)) + " يوم تقريبا";
  }
  const last = payDays[payDays.length - 1];
  if (last !== undefined) line += "، آخر دفعة من " + (today - last) + " يوم";
  return line + ".";
}
