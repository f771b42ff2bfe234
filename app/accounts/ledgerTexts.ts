// Sentences the ledger writes into the activity log and the audit trail, and the text of the
// cash entry posted together with a ledger entry.
import { currencySymbol } from "./currency";
import type { Entry, Party } from "./records";
import { moneyText } from "./values";

function side(entry: Entry): { word: string; amount: number } | null {
  if (entry.db > 0) return { word: "مدين", amount: entry.db };
  if (entry.cr > 0) return { word: "دائن", amount: entry.cr };
  return null;
}

/** "حركة في حساب N: مدين A C - T" (or دائن). */
export function postingActivityText(party: Party, entry: Entry): string {
  const s = side(entry) ?? { word: "دائن", amount: entry.cr };
  return `حركة في حساب ${party.name}: ${s.word} ${moneyText(s.amount)} ${currencySymbol(party.cur)} - ${entry.t}`;
}

/** "تعديل حركة في حساب N: T". */
export function editActivityText(party: Party, entry: Entry): string {
  return `تعديل حركة في حساب ${party.name}: ${entry.t}`;
}

/** "حذف حركة من حساب N: T". */
export function deleteActivityText(party: Party, entry: Entry): string {
  return `حذف حركة من حساب ${party.name}: ${entry.t}`;
}

/** Audit text of a deleted entry: "N: T مدين A C", empty parts left out. */
export function deletedEntryAuditText(party: Party, entry: Entry): string {
  const s = side(entry);
  const rest = [
    entry.t.trim(),
    s ? s.word : "",
    s ? moneyText(s.amount) : "",
    s ? currencySymbol(party.cur) : "",
  ].filter((part) => part !== "");
  return `${party.name.trim()}: ${rest.join(" ")}`.trim();
}

/** "إضافة عميل: N". */
export function addCustomerActivityText(party: Party): string {
  return `إضافة عميل: ${party.name}`;
}

/** Audit text "حذف حساب N (K حركة)" and activity text "حذف حساب: N" of a deleted party. */
export function deletePartyTexts(party: Party): { audit: string; activity: string } {
  return {
    audit: `حذف حساب ${party.name} (${party.e.length} حركة)`,
    activity: `حذف حساب: ${party.name}`,
  };
}

/**
 * Text of the cash entry posted with a ledger entry: money in from the party ("قبض من N") for a
 * credit, money out to it ("دفع إلى N") for a debit, then ": T" when there is a description.
 */
export function cashEntryText(party: Party, entry: Entry): string {
  const head = entry.cr > 0 ? `قبض من ${party.name}` : `دفع إلى ${party.name}`;
  const text = entry.t.trim();
  return text ? `${head}: ${text}` : head;
}
