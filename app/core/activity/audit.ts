// The audit trail: one record for every deletion or cancellation, with the reason the user
// gave, newest first.
import { pageUnique } from "../values";

export const AUDIT_KEY = "acct.aud.v1";
export const AUDIT_LIMIT = 5000;

export const AUDIT_KINDS = {
  restore: "استرجاع",
  ledger: "حركة حساب",
  cash: "خزينة",
  doc: "مستند",
  party: "حساب",
  stock: "مخزون",
  deal: "صفقات ومشاريع",
  due: "مواعيد",
  order: "طلبات",
  csg: "بضاعة أمانة",
  pl: "قوائم أسعار",
  currency: "عملات",
} as const;

export type AuditKind = keyof typeof AUDIT_KINDS;

export interface AuditRecord {
  readonly id: string;
  /** Epoch ms. */
  readonly at: number;
  readonly kind: string;
  /** What was deleted, as a sentence. */
  readonly what: string;
  /** The reason, trimmed. */
  readonly why: string;
  /** Name of the user, "" when nobody is logged in. */
  readonly by: string;
}

/** The kind's label, or the raw kind when it is not one of ours. */
export function auditKindLabel(kind: string): string {
  return Object.hasOwn(AUDIT_KINDS, kind) ? AUDIT_KINDS[kind as AuditKind] : kind;
}

/**
 * "au" + a page-unique text: epoch ms in base 36, 4 random base-36 characters and a page
 * counter, so the audit records of one posting never share an id.
 */
export function auditId(now: number, random: () => number = Math.random): string {
  return "au" + pageUnique(now, random);
}

/** The list with a new record in front, cut to the newest 5000. */
export function prependAudit(list: readonly AuditRecord[], record: AuditRecord): AuditRecord[] {
  return [record, ...list.slice(0, AUDIT_LIMIT - 1)];
}

export function buildAudit(
  kind: string,
  what: string,
  why: string,
  by: string,
  now: number = Date.now(),
  id: string = auditId(now),
): AuditRecord {
  return { id, at: now, kind, what: what.trim(), why: why.trim(), by };
}

const NONE: readonly AuditRecord[] = Object.freeze([]);

/** The stored value as a list; anything else reads as the same empty list. */
export function auditList(value: unknown): readonly AuditRecord[] {
  return Array.isArray(value) ? (value as AuditRecord[]) : NONE;
}
