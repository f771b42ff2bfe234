// Party and ledger entry records. Every other part of the application posts into these, so
// the shapes live in one place. Records are immutable: a change builds a new object.

export interface Entry {
  readonly id: string;
  /** Date text as typed. */
  readonly d: string;
  /** Description (البيان). */
  readonly t: string;
  /** Debit: increases what the party owes us ("عليه"). */
  readonly db: number;
  /** Credit: decreases what the party owes us ("له"). */
  readonly cr: number;
  /** Goods quantity received from the party. */
  readonly qi: number;
  /** Goods quantity delivered to the party. */
  readonly qo: number;
  /** Unit price of the goods, 0 when none. */
  readonly p: number;
  /** Epoch ms of creation or last edit. */
  readonly ts?: number;
  /** Branch the posting went through. */
  readonly br?: string;
}

export type IncidentKind = "late" | "fraud" | "chq" | "good" | "oth";

export interface Incident {
  readonly id: string;
  readonly k: IncidentKind;
  readonly d: string;
  readonly a?: number;
  readonly s?: string;
  readonly n?: string;
}

export type SafetyClass = "w" | "y" | "r";

export interface Party {
  readonly id: string;
  readonly name: string;
  readonly cur: string;
  readonly e: readonly Entry[];
  /** "s" for a supplier; absent for a customer. */
  readonly k?: "s";
  readonly ph?: string;
  readonly nt?: string;
  readonly biz?: string;
  readonly bk?: string;
  readonly bank?: string;
  readonly swift?: string;
  readonly warn?: string;
  readonly trust?: SafetyClass | "";
  readonly wlv?: string;
  readonly wsrc?: string;
  readonly wdt?: string;
  readonly blk?: boolean;
  readonly inc?: readonly Incident[];
  /** Goods valuation mode of the statement: "" normal, "r" reversed, "x" off. */
  readonly gm?: "" | "r" | "x";
}

export function isSupplier(party: Party): boolean {
  return party.k === "s";
}
