// Issuing and deleting a document. Issuing is one posting over every set it writes: the
// party's entries, the stock moves, the cash entry, the due, the number and the document
// itself; a refusal of any of them leaves all of them as they were, so no document is ever
// kept with entries, moves or a cash entry missing.
import { type Deletion, type DeletionResult, runDeletion } from "../core/activity/deletion";
import { log } from "../core/activity/log";
import { currentUser } from "../core/permissions";
import { type Step, post, refuse } from "../core/records/recordSet";
import { storageGuard } from "../core/store";
import { latinDigits, moneyText, readDueDate, recordId, round2, todayDate } from "../core/values";
import { balanceOf } from "../accounts/balance";
import { NEGATIVE_DISCOUNT, balanceChange } from "./totals";
import { PARTY_GONE_TEXT, findParty, updateParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import type { Entry, Party } from "../accounts/records";
import { currencySymbol } from "../accounts/currency";
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { type ItemLine, MAIN_WAREHOUSE, itemsOf, postItemLines } from "../stock/items";
import { removeMovesStep, stockSet } from "../stock/stockSet";
import { storedWarehouses } from "../stock/warehouses";
import { BOX_GONE, type CashEntry, findBox, readBoxes } from "../money/cash";
import { boxesChange, cashSet } from "../money/cashSet";
import { duesSet } from "../dues/duesSet";
import { docsSet, nextDocumentNumber, readDocs, sequenceStep } from "./docsSet";
import {
  type DocKind,
  type DocumentRecord,
  KINDS,
  isItemKind,
  isStockKind,
  lineMoveId,
} from "./record";

/** What the editor hands over; the number, entries, box and the rest are made at issue. */
export type DocumentDraft = Omit<
  DocumentRecord,
  "id" | "no" | "eids" | "box" | "ceid" | "nit" | "by"
>;

/** The optional collection or payment appointment of an invoice. */
export interface Appointment {
  /** Due date as typed. */
  readonly due: string;
  readonly amt: number;
  readonly tm?: string;
  readonly pre?: number;
  /** A phone typed with the appointment; kept on a party that has none. */
  readonly ph?: string;
}

export interface IssueResult {
  /** "" when issued, else why nothing was stored. */
  readonly err: string;
  readonly doc: DocumentRecord | null;
}

export const DOC_GONE = "المستند ده مش موجود (ممكن يكون اتحذف).";
export const NO_PARTY = "اختار الحساب الأول.";
export const NOTHING_TO_ISSUE = "المبلغ لازم يكون أكبر من صفر.";

const POSTING_DATE = /^\s*(\d{1,2})[/.-](\d{1,2})(?:[/.-](\d{2,4}))?\s*$/;

/**
 * The date every posting of the document carries: the document's date with its year (the
 * current year when typed without one), so ages and overdue figures stay right after the
 * first year; today when the date does not read.
 */
export function postingDate(d: string, now: Date = new Date()): string {
  const match = POSTING_DATE.exec(latinDigits(d));
  if (!match) return todayDate(now);
  const day = Number(match[1]);
  const month = Number(match[2]);
  let year = match[3] === undefined ? now.getFullYear() : Number(match[3]);
  if (year < 100) year += 2000;
  if (day < 1 || day > 31 || month < 1 || month > 12) return todayDate(now);
  return `${day}/${month}/${year}`;
}

const noteTail = (note: string) => (note ? " - " + note : "");

interface EntryPlan {
  readonly first: string;
  /** +1 debit, -1 credit. */
  readonly side: 1 | -1;
  readonly second?: string;
}

function entryPlan(kind: DocKind, no: string, hasParty: boolean): EntryPlan | null {
  switch (kind) {
    case "inv":
      return { first: "فاتورة رقم " + no, side: 1, second: "دفعة على فاتورة " + no };
    case "pinv":
      return { first: "فاتورة مشتريات رقم " + no, side: -1, second: "دفعة على فاتورة " + no };
    case "sret":
      return { first: "مرتجع مبيعات رقم " + no, side: -1, second: "رد مبلغ مرتجع " + no };
    case "pret":
      return { first: "مرتجع مشتريات رقم " + no, side: 1, second: "استلام مبلغ مرتجع " + no };
    case "rcpt":
      return { first: "سند قبض رقم " + no, side: -1 };
    case "pay":
      return hasParty ? { first: "سند صرف رقم " + no, side: 1 } : null;
    default:
      return null;
  }
}

/** The party entries of a document, in posting order. */
export function documentEntries(
  doc: Pick<DocumentRecord, "kind" | "no" | "note" | "total" | "paid" | "pid">,
  date: string,
  now: number,
  branch = "",
): Entry[] {
  const plan = entryPlan(doc.kind, doc.no, !!doc.pid);
  if (!plan) return [];
  const br = branch ? { br: branch } : {};
  const entry = (t: string, amount: number, side: 1 | -1, i: number): Entry => ({
    id: recordId("e", now + i),
    d: date,
    t,
    db: side > 0 ? amount : 0,
    cr: side < 0 ? amount : 0,
    qi: 0,
    qo: 0,
    p: 0,
    ts: now,
    ...br,
  });
  const entries = [entry(plan.first + noteTail(doc.note), doc.total, plan.side, 0)];
  if (plan.second && doc.paid > 0) {
    entries.push(entry(plan.second, doc.paid, plan.side > 0 ? -1 : 1, 1));
  }
  return entries;
}

const CASH_LABELS: Readonly<Record<DocKind, string>> = {
  sret: "رد مرتجع مبيعات",
  pret: "استلام مرتجع مشتريات",
  inv: "دفعة فاتورة",
  pinv: "دفعة فاتورة مشتريات",
  pay: "سند صرف",
  rcpt: "سند قبض",
  qt: "",
};

const CASH_OUT: ReadonlySet<DocKind> = new Set(["pay", "pinv", "sret"]);

/** The amount that goes through the box: the paid part of an item kind, a voucher's total. */
export function cashAmount(doc: Pick<DocumentRecord, "kind" | "paid" | "total">): number {
  if (doc.kind === "qt") return 0;
  return isItemKind(doc.kind) ? doc.paid : doc.total;
}

export function documentCashEntry(
  doc: Pick<DocumentRecord, "kind" | "no" | "pn" | "paid" | "total">,
  id: string,
  date: string,
): CashEntry {
  const amount = cashAmount(doc);
  const out = CASH_OUT.has(doc.kind);
  return {
    id,
    d: date,
    t: CASH_LABELS[doc.kind] + " " + doc.no + " - " + doc.pn,
    inn: out ? 0 : amount,
    out: out ? amount : 0,
  };
}

/** The stock lines of a document, one move per line. */
export function documentItemLines(
  doc: Pick<DocumentRecord, "id" | "kind" | "no" | "pn" | "lines" | "wh" | "cur">,
  date: string,
): ItemLine[] {
  if (!isStockKind(doc.kind)) return [];
  const inbound = doc.kind === "pinv" || doc.kind === "sret";
  const text = KINDS[doc.kind].title + " " + doc.no + " - " + doc.pn;
  return doc.lines.map((line, i) => ({
    ...(line.id ? { id: line.id } : {}),
    name: line.n,
    mid: lineMoveId(doc.id, i),
    t: text,
    d: date,
    qi: inbound ? line.q : 0,
    qo: inbound ? 0 : line.q,
    ...(doc.kind === "pinv" ? { c: line.p, cc: doc.cur } : {}),
    ...(doc.kind === "inv" ? { sp: line.p } : {}),
    ...(doc.wh && doc.wh !== MAIN_WAREHOUSE ? { w: doc.wh } : {}),
  }));
}

/** The activity sentence of an issue. */
export function issueSentence(doc: DocumentRecord): string {
  return (
    KINDS[doc.kind].title +
    " رقم " +
    doc.no +
    " - " +
    doc.pn +
    " - " +
    moneyText(doc.total) +
    " " +
    currencySymbol(doc.cur)
  );
}

function branchOf(boxId: string, wh: string | undefined): string {
  const box = boxId ? findBox(readBoxes(cashSet.get()), boxId) : undefined;
  if (box?.br) return box.br;
  if (!wh || wh === MAIN_WAREHOUSE) return "";
  const settings = normaliseSettings(settingsSet.get());
  return storedWarehouses(settings).find((w) => w.id === wh)?.br ?? "";
}

/**
 * Posts and stores a new document: "" and the stored document, or the refusal with nothing
 * written anywhere.
 */
export function issueDocument(
  draft: DocumentDraft,
  boxId = "",
  appointment: Appointment | null = null,
  now: Date = new Date(),
): IssueResult {
  const at = now.getTime();
  const kind = draft.kind;
  if (kind !== "pay" && !draft.pid) return { err: NO_PARTY, doc: null };
  if (kind !== "qt" && !(draft.total > 0)) return { err: NOTHING_TO_ISSUE, doc: null };
  if (draft.disc < 0) return { err: NEGATIVE_DISCOUNT, doc: null };
  const id = recordId("doc", at);
  const no = nextDocumentNumber(kind);
  const date = postingDate(draft.d, now);
  const by = currentUser()?.name;
  const base: DocumentRecord = {
    ...draft,
    id,
    no,
    eids: [],
    ...(by ? { by } : {}),
  };
  const box = kind === "qt" ? "" : boxId;
  const cash = box && cashAmount(base) > 0;
  const entries = draft.pid ? documentEntries(base, date, at, branchOf(box, draft.wh)) : [];
  const ceid = cash ? recordId("e", at + 7) : "";
  const lines = documentItemLines(base, date);
  const created: string[] = [];
  let doc: DocumentRecord = {
    ...base,
    eids: entries.map((e) => e.id),
    ...(cash ? { box, ceid } : {}),
  };

  const steps: Step[] = [];
  if (draft.pid) {
    steps.push(
      partiesSet.step((slots) => {
        const party = findParty(slots, draft.pid);
        if (!party) return refuse(PARTY_GONE_TEXT);
        // The balances are the party's as the posting finds it, not as the form last saw it.
        const bb = balanceOf(party);
        doc = { ...doc, bb, ba: round2(bb + balanceChange(kind, draft.total, draft.paid)) };
        const phone = appointment?.ph?.trim() && !party.ph ? { ph: appointment.ph.trim() } : {};
        if (!entries.length && !phone.ph) return slots;
        const change = updateParty(
          slots,
          draft.pid,
          (p: Party) => ({ ...p, ...phone, e: [...p.e, ...entries] }),
          storageGuard,
        );
        return change.ok ? change.slots : refuse(change.err);
      }),
    );
  }
  if (lines.length) {
    steps.push(
      stockSet.step((stock) => {
        const posted = postItemLines(itemsOf(stock), lines, at);
        created.length = 0;
        created.push(...posted.created);
        return posted.items;
      }),
    );
  }
  if (cash) {
    const entry = documentCashEntry(base, ceid, date);
    steps.push(
      cashSet.step(
        boxesChange(
          (boxes) =>
            findBox(boxes, box)
              ? [...boxes.map((b) => (b.id === box ? { ...b, e: [...b.e, entry] } : b))]
              : null,
          BOX_GONE,
        ),
      ),
    );
  }
  const due = dueRecord(base, appointment, at, now);
  if (due) {
    steps.push(
      duesSet.step((value) => [...(Array.isArray(value) ? (value as unknown[]) : []), due]),
    );
  }
  steps.push(
    sequenceStep(kind, no),
    docsSet.step((value) => {
      doc = created.length ? { ...doc, nit: [...created] } : doc;
      return [...readDocs(value), doc];
    }),
  );
  const err = post(...steps);
  if (err) return { err, doc: null };
  log(issueSentence(doc));
  return { err: "", doc };
}

/** The due an appointment makes: only with a party, a readable date and an amount. */
export function dueRecord(
  doc: DocumentRecord,
  appointment: Appointment | null,
  at: number,
  now: Date,
): Record<string, unknown> | null {
  if (!appointment || !doc.pid || !(appointment.amt > 0)) return null;
  if (doc.kind !== "inv" && doc.kind !== "pinv") return null;
  if (readDueDate(appointment.due, now) === null) return null;
  return {
    id: recordId("d", at),
    party: doc.pid,
    dir: doc.kind === "pinv" ? "out" : "in",
    amt: appointment.amt,
    cur: doc.cur,
    due: appointment.due,
    note: "عن " + KINDS[doc.kind].title + " رقم " + doc.no,
    st: "p",
    ts: at,
    ref: doc.id,
    ...(appointment.tm ? { tm: appointment.tm } : {}),
    ...(appointment.pre ? { pre: appointment.pre } : {}),
  };
}

/** The deletion of a document with every posting it made, for the deletion flow. */
export function documentDeletion(doc: DocumentRecord): Deletion {
  const title = KINDS[doc.kind].title;
  const present = () => readDocs(docsSet.get()).some((d) => d.id === doc.id);
  return {
    kind: "doc",
    what: title,
    sentence: "حذف " + title + " رقم " + doc.no + " - " + doc.pn,
    check: () => (present() ? "" : DOC_GONE),
    remove: () => {
      const eids = new Set(doc.eids);
      const steps: Step[] = [
        docsSet.step((value) => {
          const docs = readDocs(value);
          return docs.some((d) => d.id === doc.id)
            ? docs.filter((d) => d.id !== doc.id)
            : refuse(DOC_GONE);
        }),
      ];
      if (doc.pid && eids.size) {
        steps.push(
          partiesSet.step((slots) => {
            const party = findParty(slots, doc.pid);
            if (!party?.e.some((e) => eids.has(e.id))) return slots;
            const change = updateParty(
              slots,
              doc.pid,
              (p) => ({ ...p, e: p.e.filter((e) => !eids.has(e.id)) }),
              storageGuard,
            );
            return change.ok ? change.slots : refuse(change.err);
          }),
        );
      }
      if (doc.box && doc.ceid) {
        const boxId = doc.box;
        const ceid = doc.ceid;
        steps.push(
          cashSet.step((value) => {
            const boxes = readBoxes(value);
            const box = findBox(boxes, boxId);
            if (!box?.e.some((e) => e.id === ceid)) return value;
            return boxes.map((b) =>
              b.id === boxId ? { ...b, e: b.e.filter((e) => e.id !== ceid) } : b,
            );
          }),
        );
      }
      if (isItemKind(doc.kind))
        steps.push(removeMovesStep(lineMoveId(doc.id, 0).slice(0, -1), doc.nit));
      return post(...steps);
    },
  };
}

/** Deletes a document with the reason the user typed, through the one deletion flow. */
export function deleteDocument(doc: DocumentRecord, reason: string): Promise<DeletionResult> {
  return runDeletion(documentDeletion(doc), reason);
}
