// What the activity and audit screens show, computed without React: the chain status line,
// the merged list with categories, counters, filters, day groups and paging.
import { interfaceLocale } from "../appearance/locale";
import { searchKey } from "../values";
import { type AuditRecord, auditKindLabel } from "./audit";
import type { ActivityRecord, ChainReport } from "./chain";

export const NO_USER = "بدون مستخدم";

export const CATEGORIES = [
  { key: "login", label: "دخول وخروج" },
  { key: "add", label: "إضافة" },
  { key: "edit", label: "تعديل" },
  { key: "del", label: "حذف" },
  { key: "res", label: "استرجاع" },
  { key: "bk", label: "نسخ احتياطي" },
  { key: "ex", label: "تصدير" },
  { key: "other", label: "أخرى" },
] as const;

export type Category = (typeof CATEGORIES)[number]["key"];

export function categoryLabel(category: Category): string {
  return CATEGORIES.find((c) => c.key === category)?.label ?? "";
}

const has = (text: string, words: readonly string[]) => words.some((w) => text.includes(w));

/** The category of a sentence: the first rule that matches wins. */
export function categoryOf(sentence: string): Category {
  if (has(sentence, ["دخول", "خروج"])) return "login";
  if (sentence.startsWith("تصدير")) return "ex";
  if (has(sentence, ["نسخة", "نسخ", "مزامنة"])) return "bk";
  if (sentence.includes("حذف")) return "del";
  if (has(sentence, ["استرجاع", "تراجع"])) return "res";
  if (has(sentence, ["إضافة", "تسجيل", "إنشاء"])) return "add";
  if (has(sentence, ["تعديل", "تحديد", "إنهاء", "تحصيل", "إيقاف", "تغيير"])) return "edit";
  return "other";
}

export interface ChainStatus {
  readonly text: string;
  /** The line is marked as a warning. */
  readonly bad: boolean;
}

export function chainStatusLine(report: ChainReport): ChainStatus {
  const bad = report.bad > 0 || report.gaps > 0;
  let text: string;
  if (bad) {
    text =
      "تنبيه: السجل فيه " +
      (report.bad > 0 ? `${report.bad} عملية اتغيّرت بعد تسجيلها` : "") +
      (report.bad > 0 && report.gaps > 0 ? " و" : "") +
      (report.gaps > 0 ? `${report.gaps} عملية ناقصة` : "") +
      ". ممكن يكون من دمج أجهزة، راجع.";
  } else if (report.chained > 0) {
    text = `السجل سليم: ${report.chained} عملية متسلسلة ومفيش أي تعديل أو نقص.`;
  } else {
    text = "السجل بيبدأ التأمين من أول عملية جديدة.";
  }
  if (report.old > 0) text += ` (${report.old} عملية قديمة قبل التأمين)`;
  return { text, bad };
}

export interface LogRow {
  readonly id: string;
  readonly t: number;
  readonly who: string;
  readonly text: string;
  readonly category: Category;
  /** The reason of a deletion; "" for activity sentences. */
  readonly why: string;
  /** Search key of sentence, reason and who, built once. */
  readonly key: string;
}

function row(
  id: string,
  t: number,
  who: string,
  text: string,
  category: Category,
  why: string,
): LogRow {
  return { id, t, who, text, category, why, key: searchKey(text + " " + why + " " + who) };
}

/** Activity sentences and audit records in one list, newest first. */
export function logRows(
  activity: readonly ActivityRecord[],
  audits: readonly AuditRecord[],
): LogRow[] {
  const rows: LogRow[] = [];
  for (const r of activity) {
    const text = String(r.a ?? "");
    rows.push(row(r.id, Number(r.t) || 0, r.un || NO_USER, text, categoryOf(text), ""));
  }
  for (const r of audits) {
    const category: Category = r.kind === "restore" ? "res" : "del";
    rows.push(
      row(
        r.id,
        Number(r.at) || 0,
        r.by || NO_USER,
        String(r.what ?? ""),
        category,
        String(r.why ?? ""),
      ),
    );
  }
  return rows.sort((x, y) => y.t - x.t);
}

export interface LogCounters {
  readonly all: number;
  readonly deletions: number;
  readonly logins: number;
}

export function logCounters(rows: readonly LogRow[]): LogCounters {
  let deletions = 0;
  let logins = 0;
  for (const r of rows) {
    if (r.category === "del") deletions += 1;
    else if (r.category === "login") logins += 1;
  }
  return { all: rows.length, deletions, logins };
}

/** The names that occur, in order of first appearance; the user filter shows for two or more. */
export function logUsers(rows: readonly LogRow[]): string[] {
  return [...new Set(rows.map((r) => r.who))];
}

export interface LogFilter {
  readonly text: string;
  /** "" for all categories. */
  readonly category: Category | "";
  /** "" for every user. */
  readonly user: string;
  /** Calendar dates "yyyy-mm-dd" as the date fields give them; "" when open. */
  readonly from: string;
  readonly to: string;
}

export const NO_FILTER: LogFilter = { text: "", category: "", user: "", from: "", to: "" };

/** Local time of a calendar date at the given clock time; null for an unreadable date. */
export function localDayTime(date: string, end: boolean): number | null {
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(date.trim());
  if (!match) return null;
  const [, y, m, d] = match.map(Number) as [number, number, number, number];
  return end ? new Date(y, m - 1, d, 23, 59, 59, 999).getTime() : new Date(y, m - 1, d).getTime();
}

export function filterRows(rows: readonly LogRow[], filter: LogFilter): LogRow[] {
  const query = searchKey(filter.text);
  const from = localDayTime(filter.from, false);
  const to = localDayTime(filter.to, true);
  return rows.filter(
    (r) =>
      (!query || r.key.includes(query)) &&
      (!filter.category || r.category === filter.category) &&
      (!filter.user || r.who === filter.user) &&
      (from === null || r.t >= from) &&
      (to === null || r.t <= to),
  );
}

export const FIRST_PAGE = 60;
export const MORE_PAGE = 100;

export interface DayGroup {
  /** Local calendar day, "yyyy-m-d". */
  readonly day: string;
  readonly heading: string;
  readonly rows: readonly LogRow[];
}

function dayOf(t: number): string {
  const date = new Date(t);
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
}

/** "الخميس، 1 يناير 2026" in the interface language. */
export function dayHeading(t: number, locale: string = interfaceLocale()): string {
  return new Intl.DateTimeFormat(locale, {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  }).format(new Date(t));
}

export function timeText(t: number, locale: string = interfaceLocale()): string {
  return new Intl.DateTimeFormat(locale, { hour: "2-digit", minute: "2-digit" }).format(
    new Date(t),
  );
}

/** Consecutive rows (already newest first) under one heading per local day. */
export function dayGroups(rows: readonly LogRow[], locale: string = interfaceLocale()): DayGroup[] {
  const groups: { day: string; heading: string; rows: LogRow[] }[] = [];
  for (const r of rows) {
    const day = dayOf(r.t);
    const last = groups[groups.length - 1];
    if (last && last.day === day) last.rows.push(r);
    else groups.push({ day, heading: dayHeading(r.t, locale), rows: [r] });
  }
  return groups;
}

/** The line under a sentence: time · user · category. */
export function rowLine(r: LogRow, locale: string = interfaceLocale()): string {
  return [timeText(r.t, locale), r.who, categoryLabel(r.category)].join(" · ");
}

// --- the audit screen

export const AUDIT_CHIPS = [
  { kind: "", label: "الكل" },
  { kind: "ledger", label: "حركات الحسابات" },
  { kind: "party", label: "حسابات" },
  { kind: "cash", label: "الخزينة" },
  { kind: "doc", label: "المستندات" },
  { kind: "stock", label: "المخزون" },
  { kind: "deal", label: "صفقات ومشاريع" },
  { kind: "due", label: "مواعيد" },
] as const;

export const AUDIT_FIRST_PAGE = 40;
export const AUDIT_MORE_PAGE = 60;

/** Audit records in stored order (newest first) that match the kind and the search text. */
export function filterAudits(
  list: readonly AuditRecord[],
  kind: string,
  text: string,
): AuditRecord[] {
  const query = searchKey(text);
  return list.filter(
    (r) =>
      (!kind || r.kind === kind) &&
      (!query || searchKey(`${r.what} ${r.why} ${r.by}`).includes(query)),
  );
}

/** The card's second line: kind label, local date and time, and " · " + who when known. */
export function auditCardLine(r: AuditRecord, locale: string = interfaceLocale()): string {
  const when = new Intl.DateTimeFormat(locale, {
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  }).format(new Date(r.at));
  return `${auditKindLabel(r.kind)} · ${when}` + (r.by ? ` · ${r.by}` : "");
}

export const ACTIVITY_TEXTS = {
  title: "سجل النشاط",
  all: "كل العمليات",
  deletions: "حذف",
  logins: "دخول وخروج",
  search: "ابحث في السجل",
  allChip: "الكل",
  user: "المستخدم",
  from: "من",
  to: "إلى",
  more: "اعرض أكتر",
  empty: "مفيش عمليات بالشكل ده.",
  reason: "السبب: ",
  closing:
    "السجل بيتحفظ في النسخة الاحتياطية وبيتزامن مع باقي الأجهزة. كل عملية ليها بصمة مرتبطة بالعملية اللي قبلها، فأي تعديل أو مسح من السجل بيظهر. للقراءة فقط: مفيش حد يقدر يعدل فيه.",
} as const;

export function resultHeading(count: number): string {
  return `النتيجة (${count})`;
}

export const AUDIT_TEXTS = {
  title: "سجل الحذف والإلغاء",
  search: "ابحث في السجل",
  more: "اعرض أكتر",
  empty: "مفيش حاجة اتحذفت لسه.",
  reason: "السبب: ",
} as const;

export function auditNote(count: number): string {
  return `أي حذف لحركة أو مستند بيتسجل هنا: إيه اللي اتحذف، امتى، وليه. السجل بيتحفظ في النسخة الاحتياطية كمان. عدد السجلات: ${count}`;
}
