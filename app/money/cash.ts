// Cash boxes: tills, bank accounts and wallets, each in one currency with its list of inflows
// and outflows. The balance is never stored; it is the running sum, rounded to cents at every
// step so that a long list of small amounts cannot drift.
import { latinDigits, readNumber, recordId, round2, moneyText } from "../core/values";

export type BoxType = "cash" | "bank" | "wallet";

export interface CashEntry {
  readonly id: string;
  readonly d: string;
  readonly t: string;
  readonly inn: number;
  readonly out: number;
  readonly cat?: string;
  readonly hl?: boolean;
  /** The ledger entry this one was posted with, so reconciliation and the bin can find it. */
  readonly le?: string;
}

export interface CashBox {
  readonly id: string;
  readonly name: string;
  readonly cur: string;
  readonly ty?: BoxType;
  readonly e: readonly CashEntry[];
  readonly br?: string;
}

export const EXPENSE_CATEGORIES = [
  "مرتبات وعمال",
  "إيجار",
  "مواصلات وانتقالات",
  "اتصالات وإنترنت",
  "رسوم بنكية",
  "تسويق",
  "ضرائب ورسوم حكومية",
  "أخرى",
] as const;

export const BOX_TYPES: readonly BoxType[] = ["cash", "bank", "wallet"];
/** Labels of the creation forms. */
export const BOX_TYPE_FORM_LABELS: Readonly<Record<BoxType, string>> = {
  cash: "خزينة / نقدي",
  bank: "حساب بنك",
  wallet: "محفظة (فودافون كاش…)",
};
/** Labels of the lists. */
export const BOX_TYPE_LABELS: Readonly<Record<BoxType, string>> = {
  cash: "خزينة",
  bank: "بنك",
  wallet: "محفظة",
};

export const OPENING_TEXT = "رصيد افتتاحي";
export const AMOUNT_REFUSED = "المبلغ لازم يكون رقم أكبر من صفر.";
export const BOX_GONE = "الحساب ده اتحذف.";
export const ENTRY_GONE = "الحركة دي اتحذفت.";
export const NAME_REQUIRED = "اكتب اسم الحساب.";
export const TEXT_REQUIRED = "اكتب البيان.";

export function boxType(box: CashBox): BoxType {
  return box.ty === "bank" || box.ty === "wallet" ? box.ty : "cash";
}

function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** Entries as stored, with missing amounts read as 0 (older writers left them out). */
function readEntry(raw: unknown): CashEntry | null {
  if (!raw || typeof raw !== "object") return null;
  const r = raw as Record<string, unknown>;
  const entry = r as unknown as CashEntry;
  if (typeof r.id === "string" && typeof r.inn === "number" && typeof r.out === "number") {
    return entry;
  }
  return { ...entry, id: text(r.id), d: text(r.d), t: text(r.t), inn: num(r.inn), out: num(r.out) };
}

const readCache = new WeakMap<object, readonly CashBox[]>();

/** The boxes array of the store value; anything unreadable is skipped, records kept as they are. */
export function readBoxes(value: unknown): readonly CashBox[] {
  if (!Array.isArray(value)) return [];
  const cached = readCache.get(value);
  if (cached) return cached;
  let changed = false;
  const boxes: CashBox[] = [];
  for (const raw of value as unknown[]) {
    if (!raw || typeof raw !== "object" || typeof (raw as CashBox).id !== "string") {
      changed = true;
      continue;
    }
    const box = raw as CashBox;
    if (Array.isArray(box.e) && typeof box.name === "string" && typeof box.cur === "string") {
      const entries = box.e.map(readEntry);
      if (entries.every((e, i) => e === box.e[i])) {
        boxes.push(box);
        continue;
      }
    }
    changed = true;
    const entries = Array.isArray(box.e) ? box.e.map(readEntry) : [];
    boxes.push({
      ...box,
      name: text(box.name),
      cur: text(box.cur) || "EGP",
      e: entries.filter((e): e is CashEntry => e !== null),
    });
  }
  const result = changed ? boxes : (value as readonly CashBox[]);
  readCache.set(value, result);
  return result;
}

const runningCache = new WeakMap<CashBox, readonly number[]>();

/** The balance after each entry: balance = round2(balance + in − out), from 0. */
export function boxRunningBalances(box: CashBox): readonly number[] {
  const cached = runningCache.get(box);
  if (cached) return cached;
  const result: number[] = [];
  let balance = 0;
  for (const entry of box.e) {
    balance = round2(balance + num(entry.inn) - num(entry.out));
    result.push(balance);
  }
  runningCache.set(box, result);
  return result;
}

export function boxBalance(box: CashBox): number {
  const running = boxRunningBalances(box);
  return running.length ? running[running.length - 1]! : 0;
}

export function findBox(boxes: readonly CashBox[], id: string): CashBox | undefined {
  return boxes.find((box) => box.id === id);
}

function mapBox(
  boxes: readonly CashBox[],
  id: string,
  change: (box: CashBox) => CashBox,
): readonly CashBox[] | null {
  const index = boxes.findIndex((box) => box.id === id);
  if (index < 0) return null;
  const next = boxes.slice();
  next[index] = change(boxes[index]!);
  return next;
}

/**
 * The boxes with the entry appended to that box; the same array when the box is gone (a
 * poster to a deleted box does nothing). Every poster uses this form.
 */
export function appendCashEntry(
  boxes: readonly CashBox[],
  boxId: string,
  entry: CashEntry,
): readonly CashBox[] {
  return appendCashEntries(boxes, boxId, [entry]);
}

export function appendCashEntries(
  boxes: readonly CashBox[],
  boxId: string,
  entries: readonly CashEntry[],
): readonly CashBox[] {
  return mapBox(boxes, boxId, (box) => ({ ...box, e: [...box.e, ...entries] })) ?? boxes;
}

/** An opening balance added later goes first. */
export function prependCashEntry(
  boxes: readonly CashBox[],
  boxId: string,
  entry: CashEntry,
): readonly CashBox[] | null {
  return mapBox(boxes, boxId, (box) => ({ ...box, e: [entry, ...box.e] }));
}

export function removeCashEntry(
  boxes: readonly CashBox[],
  boxId: string,
  entryId: string,
): readonly CashBox[] | null {
  const box = findBox(boxes, boxId);
  if (!box || !box.e.some((e) => e.id === entryId)) return null;
  return mapBox(boxes, boxId, (b) => ({ ...b, e: b.e.filter((e) => e.id !== entryId) }));
}

export function toggleStar(
  boxes: readonly CashBox[],
  boxId: string,
  entryId: string,
): readonly CashBox[] | null {
  const box = findBox(boxes, boxId);
  if (!box || !box.e.some((e) => e.id === entryId)) return null;
  return mapBox(boxes, boxId, (b) => ({
    ...b,
    e: b.e.map((e) => {
      if (e.id !== entryId) return e;
      if (e.hl) {
        const rest: Record<string, unknown> = { ...e };
        delete rest.hl;
        return rest as unknown as CashEntry;
      }
      return { ...e, hl: true };
    }),
  }));
}

export function removeBox(boxes: readonly CashBox[], boxId: string): readonly CashBox[] | null {
  return boxes.some((box) => box.id === boxId) ? boxes.filter((box) => box.id !== boxId) : null;
}

export interface NewBoxForm {
  readonly name: string;
  readonly ty: BoxType;
  readonly cur: string;
  readonly opening: number;
}

/** A new box with its opening entry when the opening balance is above 0. */
export function newBox(
  form: NewBoxForm,
  today: string,
  now: number = Date.now(),
): CashBox | string {
  const name = form.name.trim();
  if (!name) return NAME_REQUIRED;
  const entries: CashEntry[] =
    form.opening > 0
      ? [{ id: recordId("e", now), d: today, t: OPENING_TEXT, inn: form.opening, out: 0 }]
      : [];
  return { id: recordId("k", now), name, cur: form.cur || "EGP", ty: form.ty, e: entries };
}

export function openingEntry(amount: number, today: string, now: number = Date.now()): CashEntry {
  return { id: recordId("e", now), d: today, t: OPENING_TEXT, inn: amount, out: 0 };
}

export function hasOpeningEntry(box: CashBox): boolean {
  return box.e.some((e) => e.t === OPENING_TEXT);
}

export interface TransferForm {
  readonly from: string;
  readonly to: string;
  readonly sent: number;
  /** Only read when the currencies differ. */
  readonly received: number;
}

/** The received amount: the typed one across currencies, the sent one within one currency. */
export function receivedAmount(boxes: readonly CashBox[], form: TransferForm): number {
  const from = findBox(boxes, form.from);
  const to = findBox(boxes, form.to);
  if (!from || !to) return 0;
  return from.cur === to.cur ? form.sent : form.received;
}

export function canTransfer(boxes: readonly CashBox[], form: TransferForm): boolean {
  return (
    form.from !== form.to &&
    !!findBox(boxes, form.from) &&
    !!findBox(boxes, form.to) &&
    form.sent > 0 &&
    receivedAmount(boxes, form) > 0
  );
}

/** The transfer: an outflow from the source and an inflow into the target, both today. */
export function transfer(
  boxes: readonly CashBox[],
  form: TransferForm,
  today: string,
  now: number = Date.now(),
): readonly CashBox[] | string {
  const from = findBox(boxes, form.from);
  const to = findBox(boxes, form.to);
  if (!from || !to) return BOX_GONE;
  if (!canTransfer(boxes, form)) return AMOUNT_REFUSED;
  const received = receivedAmount(boxes, form);
  const out: CashEntry = {
    id: recordId("e", now),
    d: today,
    t: "تحويل إلى " + to.name,
    inn: 0,
    out: form.sent,
  };
  const inn: CashEntry = {
    id: recordId("e", now),
    d: today,
    t: "تحويل من " + from.name,
    inn: received,
    out: 0,
  };
  return appendCashEntry(appendCashEntry(boxes, from.id, out), to.id, inn);
}

export interface ManualEntryForm {
  readonly kind: "in" | "out";
  readonly d: string;
  readonly t: string;
  readonly phone: string;
  readonly amount: string;
  /** "" for none. */
  readonly cat: string;
}

/**
 * The manual entry of the accounts tab, or the message. A negative amount is refused rather
 * than stored as a negative inflow, which would read as an outflow nobody typed.
 */
export function manualEntry(form: ManualEntryForm, now: number = Date.now()): CashEntry | string {
  const t = form.t.trim();
  if (!t) return TEXT_REQUIRED;
  const amount = readNumber(form.amount);
  if (!(amount > 0)) return AMOUNT_REFUSED;
  const phone = form.phone.trim();
  const entry: CashEntry = {
    id: recordId("e", now),
    d: form.d.trim(),
    t: phone ? t + " · موبايل " + phone : t,
    inn: form.kind === "in" ? amount : 0,
    out: form.kind === "out" ? amount : 0,
  };
  return form.kind === "out" && form.cat ? { ...entry, cat: form.cat } : entry;
}

/**
 * The lenient amount reader of the statement sheet and its import: any digit form, then only
 * digits, "." and "-" kept, parsed, and the absolute value taken; non-numbers give 0.
 */
export function lenientAmount(value: string | number): number {
  const cleaned = latinDigits(String(value)).replace(/[^\d.-]/g, "");
  const parsed = Number.parseFloat(cleaned);
  return Number.isFinite(parsed) ? Math.abs(parsed) : 0;
}

export interface QuickAddForm {
  readonly d: string;
  readonly t: string;
  readonly inn: string;
  readonly out: string;
}

export function canQuickAdd(form: QuickAddForm): boolean {
  return form.t.trim() !== "" && (lenientAmount(form.inn) > 0 || lenientAmount(form.out) > 0);
}

export function quickAddEntry(form: QuickAddForm, now: number = Date.now()): CashEntry | null {
  if (!canQuickAdd(form)) return null;
  const inn = lenientAmount(form.inn);
  return {
    id: recordId("e", now),
    d: form.d.trim(),
    t: form.t.trim(),
    inn: inn > 0 ? inn : 0,
    out: inn > 0 ? 0 : lenientAmount(form.out),
  };
}

/** The cash count: counted minus book balance, to the cent. */
export function countDifference(counted: number, box: CashBox): number {
  return round2(counted - boxBalance(box));
}

export function countText(difference: number): string {
  if (difference === 0) return "مطابق";
  return (difference > 0 ? "زيادة " : "عجز ") + moneyText(difference);
}

/** Only tills and safes are counted; a bank account or a wallet has no drawer. */
export function countableBoxes(boxes: readonly CashBox[]): CashBox[] {
  return boxes.filter((box) => boxType(box) === "cash");
}

/** Audit description of a deleted entry: "box: text داخل A ج", trimmed. */
export function entryDeletionText(box: CashBox, entry: CashEntry, symbol: string): string {
  const amount = entry.inn > 0 ? "داخل " + moneyText(entry.inn) : "خارج " + moneyText(entry.out);
  return (box.name + ": " + entry.t + " " + amount + " " + symbol).trim();
}

export function boxDeletionText(box: CashBox): string {
  return "حذف حساب خزينة " + box.name;
}

/**
 * The box entry of a ledger entry paid in cash: a credit comes in ("قبض من"), a debit goes
 * out ("دفع إلى"). It keeps the ledger entry's id so the two can be found together.
 */
export function ledgerCashEntry(
  partyName: string,
  ledger: {
    readonly id: string;
    readonly d: string;
    readonly t: string;
    readonly db: number;
    readonly cr: number;
  },
  now: number = Date.now(),
): CashEntry {
  const head = ledger.cr > 0 ? "قبض من " : "دفع إلى ";
  return {
    id: recordId("e", now),
    d: ledger.d,
    t: head + partyName + (ledger.t ? ": " + ledger.t : ""),
    inn: ledger.cr > 0 ? ledger.cr : 0,
    out: ledger.cr > 0 ? 0 : ledger.db,
    le: ledger.id,
  };
}
