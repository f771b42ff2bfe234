// The account statement of one party: goods valuation, branch filter, the period with its
// opening balance, running balances, totals, the state text, the period label and the ageing
// of what is still open. Stored entries are never changed; every row is a new object.
import { readEntryDate, readLedgerDate } from "./dates";
import { customerAgeing, type AgeingResult } from "./oldestCharge";
import type { Entry, Party } from "./records";
import { round2 } from "./values";

export type GoodsMode = "" | "r" | "x";

/** An entry as the statement shows it; `gv` marks an amount derived from quantity × price. */
export interface StatementEntry extends Entry {
  readonly gv?: number;
}

export interface StatementRow extends StatementEntry {
  /** Running balance after this row. */
  readonly bal: number;
  /** Position among the period's rows, from 1. */
  readonly pos: number;
}

/** "" keeps every entry, MAIN_BRANCH the entries without a branch, else one branch id. */
export type BranchFilter = string;
export const ALL_BRANCHES: BranchFilter = "";
export const MAIN_BRANCH: BranchFilter = "main";

export interface Branch {
  readonly id: string;
  readonly name: string;
}

export interface StatementInput {
  readonly party: Party;
  readonly from?: string;
  readonly to?: string;
  readonly branch?: BranchFilter;
  readonly now?: Date;
}

export interface Statement {
  /** Present only with a readable from-date. */
  readonly opening?: number;
  readonly rows: readonly StatementRow[];
  readonly tdb: number;
  readonly tcr: number;
  readonly last: number;
  readonly state: string;
  /** Running balance of all filtered entries, whatever the period. */
  readonly overall: number;
  /** Ageing of the filtered entries; null when nothing is owed. */
  readonly ageing: AgeingResult | null;
  /** Some entry has quantity and price but no amount (the valuation panel applies). */
  readonly valuable: boolean;
  /** Some row carries a derived goods amount. */
  readonly derived: boolean;
}

export const NO_PARTY_TEXT = "اختر عميلا من صفحة العملاء أولا.";
export const AGEING_TITLE = "أعمار الدين (حتى اليوم)";
export const AGEING_NOTE =
  "الدفعات بتتخصم من أقدم مديونية الأول. الأعمار محسوبة من تاريخ كل حركة على كل الحساب، مش الفترة المختارة بس.";

/** Quantity and price but neither debit nor credit: the amount can only come from the goods. */
export function isGoodsOnly(entry: Entry): boolean {
  return !entry.db && !entry.cr && (entry.qi || 0) + (entry.qo || 0) > 0 && (entry.p || 0) > 0;
}

/**
 * Goods-only entries get the amount (qi + qo) × p: goods out are a debit and goods in a credit
 * in the usual mode, the reverse in mode "r", nothing in mode "x".
 */
export function valueGoods(entries: readonly Entry[], mode: GoodsMode = ""): StatementEntry[] {
  if (mode === "x") return [...entries];
  return entries.map((entry) => {
    if (!isGoodsOnly(entry)) return entry;
    const value = round2(((entry.qi || 0) + (entry.qo || 0)) * entry.p);
    if (!(value > 0)) return entry;
    const asDebit = (entry.qo || 0) > 0 !== (mode === "r");
    return { ...entry, db: asDebit ? value : 0, cr: asDebit ? 0 : value, gv: value };
  });
}

export function filterBranch<T extends Entry>(entries: readonly T[], branch: BranchFilter): T[] {
  if (branch === ALL_BRANCHES) return [...entries];
  if (branch === MAIN_BRANCH) return entries.filter((entry) => !entry.br);
  return entries.filter((entry) => entry.br === branch);
}

/** "عليه (مدين)", "له (دائن)" or "متزن". */
export function stateText(balance: number): string {
  const rounded = round2(balance);
  if (rounded > 0) return "عليه (مدين)";
  if (rounded < 0) return "له (دائن)";
  return "متزن";
}

/** Period label, with the branch appended when one is chosen. */
export function periodLabel(
  from: string,
  to: string,
  branch: BranchFilter = ALL_BRANCHES,
  branches: readonly Branch[] = [],
): string {
  const fromText = from.trim();
  const toText = to.trim();
  let label =
    fromText || toText
      ? `الفترة: ${fromText || "من البداية"} إلى ${toText || "اليوم"}`
      : "كل الحركات";
  if (branch !== ALL_BRANCHES) {
    const name =
      branch === MAIN_BRANCH ? "الرئيسي" : (branches.find((b) => b.id === branch)?.name ?? branch);
    label += " — الفرع: " + name;
  }
  return label;
}

export function buildStatement(input: StatementInput): Statement {
  const now = input.now ?? new Date();
  const mode = input.party.gm ?? "";
  const valued = valueGoods(input.party.e, mode);
  const filtered = filterBranch(valued, input.branch ?? ALL_BRANCHES);
  // An unreadable limit is no limit at all.
  const fromDay = readEntryDate(input.from?.trim(), now);
  const toDay = readEntryDate(input.to?.trim(), now);

  let opening = 0;
  let overall = 0;
  const inPeriod: StatementEntry[] = [];
  for (const entry of filtered) {
    const delta = (entry.db || 0) - (entry.cr || 0);
    overall = round2(overall + delta);
    const day = readLedgerDate(entry, now);
    if (day !== null && fromDay !== null && day < fromDay) opening = round2(opening + delta);
    else if (day === null || toDay === null || day <= toDay) inPeriod.push(entry);
  }

  // Balances restart from the opening over the rows shown, so the column always adds up.
  let bal = opening;
  let tdb = 0;
  let tcr = 0;
  const rows = inPeriod.map((entry, i): StatementRow => {
    bal = round2(bal + (entry.db || 0) - (entry.cr || 0));
    tdb = round2(tdb + (entry.db || 0));
    tcr = round2(tcr + (entry.cr || 0));
    return { ...entry, bal, pos: i + 1 };
  });
  const last = rows.length > 0 ? rows[rows.length - 1]!.bal : opening;

  return {
    ...(fromDay !== null ? { opening } : {}),
    rows,
    tdb,
    tcr,
    last,
    state: stateText(last),
    overall,
    ageing: customerAgeing(filtered, now),
    valuable: input.party.e.some(isGoodsOnly),
    derived: rows.some((row) => row.gv !== undefined),
  };
}
