// Browser tests only: postings that change a large key and a small key together, as the crash
// trial makes them, and the check that each one is found whole or not at all after a restart.
// Each trial run gets its own customer, item and cash box, so everything found on them belongs
// to that run's postings.
import { addParty, findParty } from "../accounts/parties";
import type { Party } from "../accounts/records";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { post } from "../core/records/recordSet";
import { storageGuard } from "../core/store";
import { type CashBox, OPENING_TEXT, findBox, readBoxes } from "../money/cash";
import { boxesChange, cashSet } from "../money/cashSet";
import { type Due, readDues } from "../dues/dues";
import { addDues, closeDue, duesSet } from "../dues/duesSet";
import { type Item, itemsOf } from "../stock/items";
import { postSale, saleLogSet } from "../cashier/posSets";
import { logOf } from "../cashier/sale";
import { stockSet } from "../stock/stockSet";

const OPENING_QTY = 1_000_000;
const SALE_LINE = "صنف تجربة";
const CLOSING_TEXT = "تحصيل (من دفتر المواعيد)";

export interface AcrossMediaRun {
  readonly party: string;
  readonly item: string;
  readonly box: string;
}

export function runRecords(run: number): AcrossMediaRun {
  return { party: `c-media-${run}`, item: `i-media-${run}`, box: `k-media-${run}` };
}

/**
 * Opens the run's customer, item and box in one posting, and clears the sales log and the
 * dues book of earlier runs so the small keys stay the size of one run.
 */
export async function prepareRun(run: number): Promise<string> {
  await Promise.all([partiesSet, stockSet, cashSet, saleLogSet, duesSet].map((s) => s.whenReady));
  const ids = runRecords(run);
  const party: Party = { id: ids.party, name: `عميل تجربة ${run}`, cur: "EGP", e: [] };
  const item: Item = {
    id: ids.item,
    name: `صنف تجربة ${run}`,
    unit: "قطعة",
    sp: 10,
    m: [{ id: `o-media-${run}`, d: "1/3/2026", t: "رصيد", qi: OPENING_QTY, qo: 0 }],
  };
  const box: CashBox = { id: ids.box, name: `خزينة تجربة ${run}`, cur: "EGP", ty: "cash", e: [] };
  return post(
    partiesSet.step(
      slotChange((slots) =>
        findParty(slots, ids.party)
          ? { ok: true, err: "", slots }
          : addParty(slots, party, storageGuard),
      ),
    ),
    stockSet.step((stock) => {
      const items = itemsOf(stock);
      return items.some((i) => i.id === ids.item) ? items : [...items, item];
    }),
    cashSet.step(boxesChange((boxes) => (findBox(boxes, ids.box) ? boxes : [...boxes, box]))),
    saleLogSet.step(() => []),
    duesSet.step(() => []),
  );
}

/** A cashier sale of one piece on the run's customer, paid into the run's box. */
export function sellOne(run: number, price: number): string {
  const ids = runRecords(run);
  return postSale(
    {
      lines: [{ id: ids.item, name: SALE_LINE, qty: 1, price }],
      cust: ids.party,
      box: ids.box,
      cur: "EGP",
      paid: price,
      vat: 0,
      rate: 0,
      disc: 0,
    },
    { sub: price, total: price },
  ).err;
}

/**
 * A due of `amount` on the run's customer, then its closing with the ledger entry: two
 * postings, the second across media. The amount tells the closing's entry apart.
 */
export function closeOneDue(run: number, amount: number): string {
  const ids = runRecords(run);
  const now = Date.now();
  const due: Due = {
    id: `d-media-${run}-${amount}`,
    party: ids.party,
    dir: "in",
    amt: amount,
    cur: "EGP",
    due: "5/3/2026",
    note: "",
    st: "p",
    ts: now,
  };
  return addDues([due]) || closeDue(due.id, true, "", new Date(now));
}

export interface AcrossMediaFindings {
  /** Sales found, whole or not. */
  readonly sales: number;
  /** Due closings found, whole or not. */
  readonly closings: number;
  /** What was found of a posting without the rest of it. */
  readonly halfApplied: readonly string[];
  /** How many postings that is. */
  readonly halfCount: number;
}

/** Looks at the run's records for postings found in part. */
export async function acrossMediaFindings(run: number): Promise<AcrossMediaFindings> {
  await Promise.all([partiesSet, stockSet, cashSet, saleLogSet, duesSet].map((s) => s.whenReady));
  const ids = runRecords(run);
  const half: string[] = [];
  const party = findParty(partiesSet.get(), ids.party);
  const item = itemsOf(stockSet.get()).find((i) => i.id === ids.item);
  const box = findBox(readBoxes(cashSet.get()), ids.box);
  if (!party || !item || !box) {
    return {
      sales: 0,
      closings: 0,
      halfApplied: [`the records of run ${run} are missing`],
      halfCount: 1,
    };
  }
  const entries = new Set(party.e.map((e) => e.id));
  const moves = new Set(item.m.map((m) => m.id));
  const cash = new Set(box.e.map((e) => e.id));

  // Every logged sale of the run holds its stock move, its customer entries and its cash entry.
  const sales = logOf(saleLogSet.get()).filter((s) => s.cust === ids.party);
  const logged = { moves: new Set<string>(), entries: new Set<string>(), cash: new Set<string>() };
  for (const sale of sales) {
    const missing = [
      ...(sale.mv ?? []).filter((m) => !moves.has(m.id)).map(() => "stock move"),
      ...(sale.es ?? []).filter((id) => !entries.has(id)).map(() => "customer entry"),
      ...(sale.ce && !cash.has(sale.ce) ? ["cash entry"] : []),
      ...(!sale.mv?.length || !sale.es?.length || !sale.ce ? ["ids in the log"] : []),
    ];
    if (missing.length) half.push(`sale ${sale.no} logged without its ${missing.join(", ")}`);
    for (const m of sale.mv ?? []) logged.moves.add(m.id);
    for (const id of sale.es ?? []) logged.entries.add(id);
    if (sale.ce) logged.cash.add(sale.ce);
  }
  // And nothing a sale writes is found without its log entry.
  const strayMoves = item.m.filter((m) => m.t !== "رصيد" && !logged.moves.has(m.id));
  const saleEntries = party.e.filter((e) => e.t !== CLOSING_TEXT);
  const strayEntries = saleEntries.filter((e) => !logged.entries.has(e.id));
  const strayCash = box.e.filter((e) => e.t !== OPENING_TEXT && !logged.cash.has(e.id));
  if (strayMoves.length) half.push(`${strayMoves.length} stock moves without a sales-log entry`);
  if (strayEntries.length)
    half.push(`${strayEntries.length} sale entries without a sales-log entry`);
  if (strayCash.length) half.push(`${strayCash.length} cash entries without a sales-log entry`);

  // Every closed due has its ledger entry, and every closing entry its closed due.
  const closed = readDues(duesSet.get()).filter((d) => d.party === ids.party && d.st === "d");
  const closedAmounts = new Set(closed.map((d) => d.amt));
  const closingAmounts = new Set(party.e.filter((e) => e.t === CLOSING_TEXT).map((e) => e.cr));
  for (const amount of closedAmounts) {
    if (!closingAmounts.has(amount)) half.push(`due ${amount} closed without its ledger entry`);
  }
  for (const amount of closingAmounts) {
    if (!closedAmounts.has(amount)) half.push(`ledger entry of due ${amount} with the due open`);
  }
  const closings = new Set([...closedAmounts, ...closingAmounts]).size;
  // A sale writes one stock move, one cash entry and two customer entries (the line, the payment).
  const straySales = Math.max(
    strayMoves.length,
    strayCash.length,
    Math.ceil(strayEntries.length / 2),
  );
  const halfClosings = [...closedAmounts, ...closingAmounts].filter(
    (amount) => !closedAmounts.has(amount) || !closingAmounts.has(amount),
  ).length;
  const halfSales = sales.filter((sale) =>
    half.some((what) => what.startsWith(`sale ${sale.no} `)),
  ).length;
  return {
    sales: sales.length + straySales,
    closings,
    halfApplied: half,
    halfCount: halfSales + straySales + halfClosings,
  };
}
