// Post-dated cheques: a register beside the ledger. A cheque touches no balance while it waits;
// only clearing posts it. Everything here is pure: the owner module does the writing.
import { makeEntry } from "../accounts/entry";
import type { Entry, Party } from "../accounts/records";
import {
  dayOf,
  moneyText,
  readDueDate,
  readNumber,
  recordId,
  round2,
  todayDate,
} from "../core/values";
import type { CashBox, CashEntry } from "../money/cash";

export type ChequeDir = "in" | "out";
export type ChequeStatus = "p" | "c" | "b";

export interface Cheque {
  readonly id: string;
  readonly no: string;
  readonly dir: ChequeDir;
  readonly party: string;
  readonly bank: string;
  readonly amt: number;
  readonly cur: string;
  readonly due: string;
  readonly st: ChequeStatus;
  readonly note: string;
  readonly d: string;
}

export const CHEQUE_FORM_REFUSED = "اختار العميل أو المورد واكتب مبلغ الشيك";
export const CLEARED_NOT_DELETED = "الشيك اتسجل في الحساب، عدّل الحركة من كشف الحساب لو محتاج";
export const CLEARED_TEXT = "تم تسجيل الشيك في الحساب";
export const CHEQUE_GONE = "الشيك ده اتحذف.";
export const NOT_PENDING = "الشيك ده مش معلّق.";
export const BOX_CURRENCY_DIFFERS = "الحساب ده بعملة غير عملة الشيك. ما اتسجلش حاجة.";

export const STATUS_LABELS: Readonly<Record<ChequeStatus, string>> = {
  p: "معلّق",
  c: "تم التحصيل / الصرف",
  b: "مرتجع",
};

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** The stored array as cheques; anything without an id is skipped, missing fields read empty. */
export function readCheques(value: unknown): readonly Cheque[] {
  if (!Array.isArray(value)) return [];
  const out: Cheque[] = [];
  for (const raw of value as unknown[]) {
    if (!raw || typeof raw !== "object") continue;
    const r = raw as Record<string, unknown>;
    if (typeof r.id !== "string" || !r.id) continue;
    out.push({
      id: r.id,
      no: text(r.no),
      dir: r.dir === "out" ? "out" : "in",
      party: text(r.party),
      bank: text(r.bank),
      amt: typeof r.amt === "number" && Number.isFinite(r.amt) ? r.amt : 0,
      cur: text(r.cur),
      due: text(r.due),
      st: r.st === "c" || r.st === "b" ? r.st : "p",
      note: text(r.note),
      d: text(r.d),
    });
  }
  return out;
}

export interface ChequeForm {
  readonly dir: ChequeDir;
  readonly party: string;
  readonly no: string;
  readonly bank: string;
  readonly amt: string;
  readonly due: string;
  readonly note: string;
}

/** The new pending cheque, or the refusal text when the party or a positive amount is missing. */
export function newCheque(
  form: ChequeForm,
  party: Party | undefined,
  now: Date = new Date(),
): Cheque | string {
  const amt = round2(readNumber(form.amt));
  if (!party || !(amt > 0)) return CHEQUE_FORM_REFUSED;
  return {
    id: recordId("q", now.getTime()),
    no: form.no.trim(),
    dir: form.dir,
    party: party.id,
    bank: form.bank.trim(),
    amt,
    cur: party.cur,
    due: form.due.trim(),
    st: "p",
    note: form.note.trim(),
    // Records carry the year, so a cheque entered last December still sorts and reads right.
    d: todayDate(now),
  };
}

/** Whole calendar days from today to the due date; null when the date does not read. */
export function daysToDue(cheque: Cheque, now: Date = new Date()): number | null {
  const due = readDueDate(cheque.due, now);
  return due === null ? null : due - dayOf(now);
}

/** "تحصيل شيك رقم 123 - بنك مصر": the text of both postings of a cleared cheque. */
export function clearingText(cheque: Cheque): string {
  return (
    (cheque.dir === "in" ? "تحصيل شيك" : "صرف شيك") +
    (cheque.no ? " رقم " + cheque.no : "") +
    (cheque.bank ? " - " + cheque.bank : "")
  );
}

export interface ClearingPostings {
  readonly ledger: Entry;
  readonly cash: CashEntry;
}

/** The ledger entry and the box entry of a clearing, both dated today. */
export function clearingPostings(
  cheque: Cheque,
  partyName: string,
  now: Date = new Date(),
): ClearingPostings {
  const t = clearingText(cheque);
  const d = todayDate(now);
  const inbound = cheque.dir === "in";
  const ledger = makeEntry({
    id: recordId("e", now.getTime()),
    d,
    t,
    db: inbound ? 0 : cheque.amt,
    cr: inbound ? cheque.amt : 0,
    ts: now.getTime(),
  });
  const cash: CashEntry = {
    id: recordId("e", now.getTime()),
    d,
    t: t + ": " + partyName,
    inn: inbound ? cheque.amt : 0,
    out: inbound ? 0 : cheque.amt,
    le: ledger.id,
  };
  return { ledger, cash };
}

/** The boxes a cheque may be cleared into: only those in its own currency. */
export function clearingBoxes(boxes: readonly CashBox[], cheque: Cheque): CashBox[] {
  return boxes.filter((box) => box.cur === cheque.cur);
}

/** The cheques with one status changed; a refusal text when it is gone or no longer pending. */
export function withStatus(
  cheques: readonly Cheque[],
  id: string,
  st: ChequeStatus,
): readonly Cheque[] | string {
  const found = cheques.find((c) => c.id === id);
  if (!found) return CHEQUE_GONE;
  if (found.st !== "p") return NOT_PENDING;
  return cheques.map((c) => (c.id === id ? { ...c, st } : c));
}

/** The cheques without one; cleared cheques stay, their postings live on elsewhere. */
export function withoutCheque(cheques: readonly Cheque[], id: string): readonly Cheque[] | string {
  const found = cheques.find((c) => c.id === id);
  if (!found) return CHEQUE_GONE;
  if (found.st === "c") return CLEARED_NOT_DELETED;
  return cheques.filter((c) => c.id !== id);
}

export type Sums = ReadonlyMap<string, number>;

function sumsOf(cheques: readonly Cheque[]): Sums {
  const sums = new Map<string, number>();
  for (const c of cheques) sums.set(c.cur, round2((sums.get(c.cur) ?? 0) + c.amt));
  return sums;
}

/** Sums per currency as "5,000 ج.م + 200 $", or "0". */
export function sumsText(sums: Sums, symbol: (cur: string) => string): string {
  const parts = [...sums].map(([cur, amt]) => moneyText(amt) + " " + symbol(cur));
  return parts.length ? parts.join(" + ") : "0";
}

/** The pending amounts in and out, per currency. */
export function pendingTotals(cheques: readonly Cheque[]): { inn: Sums; out: Sums } {
  const pending = cheques.filter((c) => c.st === "p");
  return {
    inn: sumsOf(pending.filter((c) => c.dir === "in")),
    out: sumsOf(pending.filter((c) => c.dir === "out")),
  };
}

export interface ChequeGroup {
  readonly name: string;
  readonly overdue: boolean;
  readonly cheques: readonly Cheque[];
  readonly inn: Sums;
  readonly out: Sums;
}

function group(name: string, cheques: readonly Cheque[], overdue = false): ChequeGroup {
  return {
    name,
    overdue,
    cheques,
    inn: sumsOf(cheques.filter((c) => c.dir === "in")),
    out: sumsOf(cheques.filter((c) => c.dir === "out")),
  };
}

export const DUE_BUCKETS = [
  "متأخر",
  "خلال 7 أيام",
  "من 8 لـ 30 يوم",
  "بعد 30 يوم",
  "بدون تاريخ",
] as const;

function bucketOf(days: number | null): number {
  if (days === null) return 4;
  if (days < 0) return 0;
  if (days <= 7) return 1;
  if (days <= 30) return 2;
  return 3;
}

/** Pending cheques by due bucket, in the fixed order, only buckets that hold cheques. */
export function dueGroups(cheques: readonly Cheque[], now: Date = new Date()): ChequeGroup[] {
  const buckets: Cheque[][] = DUE_BUCKETS.map(() => []);
  for (const c of cheques) if (c.st === "p") buckets[bucketOf(daysToDue(c, now))]?.push(c);
  return DUE_BUCKETS.flatMap((name, i) => {
    const list = buckets[i] ?? [];
    return list.length ? [group(name, list, i === 0)] : [];
  });
}

export const NO_BANK = "بدون بنك";
const collator = new Intl.Collator("ar");

/** Pending cheques by bank name, groups in Arabic name order. */
export function bankGroups(cheques: readonly Cheque[]): ChequeGroup[] {
  const byBank = new Map<string, Cheque[]>();
  for (const c of cheques) {
    if (c.st !== "p") continue;
    const name = c.bank || NO_BANK;
    byBank.set(name, [...(byBank.get(name) ?? []), c]);
  }
  return [...byBank]
    .sort(([a], [b]) => collator.compare(a, b))
    .map(([name, list]) => group(name, list));
}

/** The list in due-date order, unreadable dates last; ties keep entry order. */
export function listOrder(cheques: readonly Cheque[], now: Date = new Date()): Cheque[] {
  const key = (c: Cheque) => readDueDate(c.due, now) ?? Number.POSITIVE_INFINITY;
  return cheques
    .map((c, i) => ({ c, i, k: key(c) }))
    .sort((a, b) => (a.k === b.k ? a.i - b.i : a.k < b.k ? -1 : 1))
    .map((x) => x.c);
}

/** " - متأخر", " - يستحق خلال n يوم" or "" for a row's detail line. */
export function dueNote(cheque: Cheque, now: Date = new Date()): string {
  if (cheque.st !== "p") return "";
  const days = daysToDue(cheque, now);
  if (days === null) return "";
  if (days < 0) return " - متأخر";
  return days <= 7 ? " - يستحق خلال " + days + " يوم" : "";
}

export function isOverdue(cheque: Cheque, now: Date = new Date()): boolean {
  const days = daysToDue(cheque, now);
  return cheque.st === "p" && days !== null && days < 0;
}

/** The row's detail line: number, bank, due date and status, then the due note. */
export function detailLine(cheque: Cheque, now: Date = new Date()): string {
  const parts = [
    cheque.no ? "شيك " + cheque.no : "",
    cheque.bank,
    cheque.due ? "استحقاق " + cheque.due : "",
    STATUS_LABELS[cheque.st],
  ].filter(Boolean);
  return parts.join(" - ") + dueNote(cheque, now);
}

/** The ledger page's line for one pending cheque. */
export function ledgerChequeLine(cheque: Cheque): string {
  return (
    (cheque.dir === "in" ? "شيك مستلم" : "شيك مدفوع") +
    (cheque.no ? " رقم " + cheque.no : "") +
    (cheque.bank ? " - " + cheque.bank : "") +
    " - " +
    (cheque.due ? "استحقاق " + cheque.due : "من غير تاريخ استحقاق")
  );
}

export const LEDGER_BLOCK_NOTE =
  "معلومة بس: مش داخلة في رصيد الحساب ولا الخزنة لحد ما الشيك يتحصّل ويتسجّل.";

export function ledgerBlockTitle(count: number): string {
  return "شيكات في الانتظار (" + count + ")";
}

export function pendingOf(cheques: readonly Cheque[], partyId: string): Cheque[] {
  return cheques.filter((c) => c.party === partyId && c.st === "p");
}

export interface ChequeTask {
  readonly title: string;
  readonly detail: string;
  readonly urgency: 1 | 2;
  readonly screen: "chq";
  readonly score: number;
}

/** One task per pending cheque with a readable due date at most 7 days ahead. */
export function chequeTasks(
  cheques: readonly Cheque[],
  partyName: (id: string) => string,
  symbol: (cur: string) => string,
  now: Date = new Date(),
): ChequeTask[] {
  const tasks: ChequeTask[] = [];
  for (const c of cheques) {
    if (c.st !== "p") continue;
    const days = daysToDue(c, now);
    if (days === null || days > 7) continue;
    const late = days < 0;
    const when = late
      ? "متأخر " + -days + " يوم"
      : days === 0
        ? "النهاردة"
        : "بعد " + days + " يوم";
    tasks.push({
      title:
        (c.dir === "in" ? "شيك وارد " : "شيك صادر ") +
        (late ? "استحقه عدى: " : "مستحق قريب: ") +
        partyName(c.party),
      detail: "شيك " + c.no + " · " + moneyText(c.amt) + " " + symbol(c.cur) + " · " + when,
      urgency: late || days <= 1 ? 1 : 2,
      screen: "chq",
      score: late ? 900 - days : 450 - days,
    });
  }
  return tasks;
}
