// The owner of the appointments book and of the collection terms' writers. A closing that is
// posted touches the due, the party's ledger and optionally a box, all in one post(), so a
// due is never marked posted without its entry, nor an entry left behind by a refusal.
import { PARTY_GONE_TEXT, findParty, updateParty } from "../accounts/parties";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import type { Party } from "../accounts/records";
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import type { Deletion } from "../core/activity/deletion";
import { log, withSentence } from "../core/activity/log";
import { type Change, type Step, post, refuse } from "../core/records/recordSet";
import { registerSharedKey } from "../core/records/shared";
import { storageGuard } from "../core/store";
import { allParties } from "../accounts/parties";
import { registerEntryAddOn } from "../accounts/entryAddOns";
import { registerPendingDues } from "../accounts/reports/pendingDues";
import { ledgerCashEntry } from "../money/cash";
import { ledgerWithBoxSteps } from "../money/ledgerWithBox";
import { type CollTerms, lowerOkMarks, readCollTerms } from "./collection";
import {
  type Due,
  DUE_GONE,
  DUE_NOT_PENDING,
  NO_PARTY_LINKED,
  closingEntry,
  dueDeletionText,
  readDues,
  withClosed,
  withoutDue,
} from "./dues";

export const DUES_KEY = "acct.due.v1";

/** The same set the recycle bin, the backup and the access checks open under this key. */
export const duesSet = registerSharedKey<unknown>(DUES_KEY, []);
/** Hours between repeated WhatsApp reminders of an overdue due. */
export const repeatSet = registerSharedKey<unknown>("acct.dueint.v1", 6);
/** Hour of day for alarms of dues without a time. */
export const alarmHourSet = registerSharedKey<unknown>("acct.duehour.v1", 9);

export const LOG_DUES = "تعديل في مواعيد التحصيل";
export const BOX_CURRENCY_DIFFERS = "الحساب ده بعملة غير عملة الموعد. ما اتسجلش حاجة.";

export function currentDues(): readonly Due[] {
  return readDues(duesSet.get());
}

export function numberSetting(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

function duesChange(change: (dues: readonly Due[]) => readonly Due[] | string): Change<unknown> {
  return (current) => {
    const next = change(readDues(current));
    return typeof next === "string" ? refuse(next) : next;
  };
}

function logged(err: string, sentence: string): string {
  if (!err) log(sentence);
  return err;
}

/**
 * The party's phone after a typed one: a different typed phone replaces it, an empty field
 * leaves the stored phone alone (a blank form must never wipe a number kept in the account).
 */
export function withTypedPhone(party: Party, typed: string): Party {
  const phone = typed.trim();
  if (!phone || phone === (party.ph ?? "").trim()) return party;
  return { ...party, ph: phone };
}

function phoneStep(partyId: string, typed: string): Step {
  return partiesSet.step(
    slotChange((slots) =>
      updateParty(slots, partyId, (party) => withTypedPhone(party, typed), storageGuard),
    ),
  );
}

/** Appends dues (one, or a plan) and keeps the typed phone with the party, in one posting. */
export function addDues(dues: readonly Due[], partyId = "", phone = ""): string {
  const steps = [duesSet.step(duesChange((list) => [...list, ...dues]))];
  if (partyId && phone.trim()) steps.push(phoneStep(partyId, phone));
  return logged(post(...steps), LOG_DUES);
}

/** One change to the book (a contact, a time, a postponement), saved and logged at once. */
export function changeDues(change: (dues: readonly Due[]) => readonly Due[] | string): string {
  return logged(post(duesSet.step(duesChange(change))), LOG_DUES);
}

/**
 * Closes a pending due. With posting, the party's ledger entry (and the box entry when a box
 * is given) go in the same posting as the status; a due whose party is gone is refused and
 * nothing changes. Without posting only the status changes, so an orphaned due can be closed.
 */
export function closeDue(id: string, posted: boolean, boxId = "", now: Date = new Date()): string {
  const due = currentDues().find((d) => d.id === id);
  if (!due) return DUE_GONE;
  if (due.st !== "p") return DUE_NOT_PENDING;
  const steps = [duesSet.step(duesChange((list) => withClosed(list, id, posted)))];
  if (posted) {
    if (!due.party) return NO_PARTY_LINKED;
    const party = findParty(partiesSet.get(), due.party);
    if (!party) return PARTY_GONE_TEXT;
    const entry = closingEntry(due, now);
    steps.push(
      ...ledgerWithBoxSteps({
        party: due.party,
        entries: () => [entry],
        box: boxId,
        cash: () => ledgerCashEntry(party.name, entry, now.getTime()),
        currency: { cur: due.cur, differs: BOX_CURRENCY_DIFFERS },
      }),
    );
  }
  const sentence = "إنهاء موعد " + (due.dir === "in" ? "تحصيل" : "سداد");
  return withSentence(sentence, (extra) => post(...steps, ...extra));
}

/** Deleting a due, pending or done, for the deletion flow. */
export function dueDeletion(due: Due, partyName: string): Deletion {
  return {
    kind: "due",
    what: dueDeletionText(due, partyName),
    sentence: LOG_DUES,
    check: () => (currentDues().some((d) => d.id === due.id) ? "" : DUE_GONE),
    remove: () => post(duesSet.step(duesChange((list) => withoutDue(list, due.id)))),
  };
}

// ---- Collection terms, kept as `ct` in the settings record ----

export function currentTerms(): CollTerms {
  return readCollTerms(normaliseSettings(settingsSet.get()).ct);
}

/** Changes `ct` from the record's current value; "" when done, else the refusal. */
export function changeTerms(change: (ct: CollTerms) => CollTerms): string {
  return settingsSet.apply((current) => {
    const settings = normaliseSettings(current);
    const ct = readCollTerms(settings.ct);
    const next = change(ct);
    return next === ct ? current : { ...settings, ct: next };
  });
}

/**
 * Brings every "ok" mark down to its customer's balance where the balance has fallen below
 * it. Run whenever the parties change; writes nothing when no mark moved.
 */
export function followOkMarks(): string {
  if (!partiesSet.ready() || !settingsSet.ready()) return "";
  const parties = allParties(partiesSet.get());
  return changeTerms((ct) => lowerOkMarks(ct, parties));
}

// A goods entry of the ledger may make a due through its appointment, stored with the entry.
registerEntryAddOn({
  part: "due",
  rank: 2,
  steps: ({ due }) => [duesSet.step((dues) => [...readDues(dues), due as Due])],
  sentence: () => LOG_DUES,
});

registerPendingDues(duesSet, readDues);
