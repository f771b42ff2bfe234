// The figures of a document: totals from its lines, the cash actually settled, and what the
// document does to the party's balance. Pure, so the editor, the issue and the tests agree.
import { round2 } from "../core/values";
import type { DocKind, DocLine } from "./record";

export const NEGATIVE_DISCOUNT = "الخصم ما ينفعش يكون بالسالب.";

/** A typed discount, rounded to piastres as it is read, so the paper and the total agree. */
export function readDiscount(typed: number): number {
  return round2(Number.isFinite(typed) ? typed : 0);
}

export interface DocTotals {
  readonly sub: number;
  readonly base: number;
  readonly vat: number;
  readonly total: number;
}

/**
 * The line products are summed unrounded and rounded once, so two lines of 1 × 0.004 still
 * make a piastre. The tax is on the amount after discount, which never goes below zero. A
 * negative discount is refused before it gets here; should one arrive, it adds nothing.
 */
export function computeDocTotals(
  lines: readonly Pick<DocLine, "q" | "p">[],
  discount: number,
  rate: number,
): DocTotals {
  const sub = round2(lines.reduce((sum, line) => sum + line.q * line.p, 0));
  const base = Math.max(round2(sub - Math.max(readDiscount(discount), 0)), 0);
  const vat = round2((base * (rate || 0)) / 100);
  return { sub, base, vat, total: round2(base + vat) };
}

/** The cash settled at issue: never negative, never above the total; none on a quotation. */
export function effectivePaid(kind: DocKind, typed: number, total: number): number {
  if (kind === "qt" || kind === "rcpt" || kind === "pay") return 0;
  return round2(Math.min(Math.max(typed || 0, 0), Math.max(total, 0)));
}

/** How the document moves the party's balance (positive: the party owes us more). */
export function balanceChange(kind: DocKind, total: number, paid: number): number {
  switch (kind) {
    case "inv":
    case "pret":
      return round2(total - paid);
    case "pinv":
    case "sret":
      return round2(-(total - paid));
    case "pay":
      return total;
    case "rcpt":
      return -total;
    default:
      return 0;
  }
}
