// Checks that every document's postings are still where issuing put them, with the same
// amounts. It only reads; the register and the owner screens mend nothing on its word.
import type { Party } from "../../accounts/records";
import { round2 } from "../../core/values";
import type { Item } from "../../stock/items";
import type { CashBox } from "../../money/cash";
import { type DocKind, type DocumentRecord, isItemKind, isStockKind, lineMoveId } from "../record";
import { documentTitle } from "./labels";
import { moneyText } from "../../core/values";

export interface ReconcileRow {
  readonly id: string;
  readonly title: string;
  readonly who: string;
  readonly no: string;
  readonly cur: string;
  readonly total: number;
  readonly bad: readonly string[];
}

export interface Reconciliation {
  readonly issues: readonly ReconcileRow[];
  readonly info: readonly ReconcileRow[];
  readonly ok: number;
  readonly n: number;
}

const TOLERANCE = 0.01;
const differs = (a: number, b: number) => Math.abs(round2(a) - round2(b)) > TOLERANCE + 1e-9;

function expectedDebit(doc: DocumentRecord): number {
  if (doc.kind === "pay" || doc.kind === "inv" || doc.kind === "pret") return doc.total;
  if (doc.kind === "pinv" || doc.kind === "sret") return doc.paid;
  return 0;
}

function expectedCredit(doc: DocumentRecord): number {
  if (doc.kind === "rcpt" || doc.kind === "pinv" || doc.kind === "sret") return doc.total;
  if (doc.kind === "inv" || doc.kind === "pret") return doc.paid;
  return 0;
}

const OUTFLOW: ReadonlySet<DocKind> = new Set(["pay", "pinv", "sret"]);

export function reconcileDocuments(
  docs: readonly DocumentRecord[],
  parties: readonly Party[],
  boxes: readonly CashBox[],
  items: readonly Item[],
): Reconciliation {
  const partyById = new Map(parties.map((p) => [p.id, p]));
  const boxById = new Map(boxes.map((b) => [b.id, b]));
  const moveIds = new Set<string>();
  for (const item of items) for (const move of item.m) moveIds.add(move.id);

  const issues: ReconcileRow[] = [];
  const info: ReconcileRow[] = [];
  let ok = 0;
  for (const doc of docs) {
    const problems: string[] = [];
    const remarks: string[] = [];

    if (doc.pid) {
      const party = partyById.get(doc.pid);
      if (!party) problems.push("العميل/المورد مش موجود");
      else if (doc.eids.length > 0) {
        const entries = new Map(party.e.map((e) => [e.id, e]));
        const found = doc.eids.map((id) => entries.get(id));
        if (found.some((e) => e === undefined))
          problems.push("قيد في حساب " + party.name + " ناقص");
        else {
          const listed = found.filter((e) => e !== undefined);
          const db = round2(listed.reduce((s, e) => s + e.db, 0));
          const cr = round2(listed.reduce((s, e) => s + e.cr, 0));
          if (differs(db, expectedDebit(doc)) || differs(cr, expectedCredit(doc))) {
            problems.push("مبلغ القيد في حساب " + party.name + " مختلف عن المستند");
          }
        }
      }
    } else remarks.push("من غير عميل/مورد");

    const cash = isItemKind(doc.kind) ? doc.paid : doc.total;
    if (doc.ceid) {
      const box = doc.box ? boxById.get(doc.box) : undefined;
      const entry = box?.e.find((e) => e.id === doc.ceid);
      if (!box) problems.push("الخزنة مش موجودة");
      else if (!entry) problems.push("حركة الخزنة " + box.name + " ناقصة");
      else if (differs(OUTFLOW.has(doc.kind) ? entry.out : entry.inn, cash)) {
        problems.push("مبلغ حركة الخزنة مختلف عن المستند");
      }
    } else if (cash > 0) remarks.push("مدفوع " + moneyText(cash) + " من غير خزنة");

    if (isStockKind(doc.kind) && doc.lines.length > 0) {
      const missing = doc.lines.filter((_, i) => !moveIds.has(lineMoveId(doc.id, i))).length;
      if (missing > 0) problems.push(missing + " صنف حركته ناقصة في المخزن");
    }

    const row = (bad: string[]): ReconcileRow => ({
      id: doc.id,
      title: documentTitle(doc, "ar"),
      who: doc.pn,
      no: doc.no,
      cur: doc.cur,
      total: doc.total,
      bad,
    });
    if (problems.length > 0) issues.push(row(problems));
    else {
      ok += 1;
      if (remarks.length > 0) info.push(row(remarks));
    }
  }
  return { issues, info, ok, n: docs.length };
}
