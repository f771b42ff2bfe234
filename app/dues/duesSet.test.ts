import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { balanceOf } from "../accounts/balance";
import { makeEntry } from "../accounts/entry";
import { PARTY_GONE_TEXT, findParty, removeParties } from "../accounts/parties";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { settingsSet } from "../accounts/useSettings";
import { appendEntries } from "../accounts/parties";
import { runDeletion } from "../core/activity/deletion";
import {
  activityHandle,
  auditHandle,
  resetActivityLog,
  startActivityLog,
} from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { storageGuard } from "../core/store";
import { freshStoreEnv } from "../core/store/test-env";
import { duesSet as binDuesSet } from "../safety/bin/binSets";
import { type CashBox, boxBalance, newBox } from "../money/cash";
import { LOG_NEW_BOX, addBox, cashSet, currentBoxes } from "../money/cashSet";
import { withOkMark } from "./collection";
import { type Due, NO_PARTY_LINKED, singleDue } from "./dues";
import {
  BOX_CURRENCY_DIFFERS,
  LOG_DUES,
  addDues,
  changeTerms,
  closeDue,
  currentDues,
  currentTerms,
  dueDeletion,
  duesSet,
  followOkMarks,
} from "./duesSet";

const CUSTOMER = "c-seed-1";
const NOW = new Date(2027, 0, 10, 11);

const party = (id = CUSTOMER) => findParty(partiesSet.get(), id)!;
const activity = () =>
  activityHandle()
    .value()
    .map((r) => r.a);

function due(fields: Partial<Due> = {}): Due {
  const made = { ...singleDue(party(), form(), NOW)!, ...fields };
  expect(addDues([made])).toBe("");
  return made;
}

const form = () => ({ dir: "in" as const, amt: "700", due: "10/1/2027", tm: "", pre: 0, note: "" });

function box(cur = "EGP"): CashBox {
  const made = newBox({ name: "الخزينة", ty: "cash", cur, opening: 0 }, "5/1/2027") as CashBox;
  expect(addBox(made, LOG_NEW_BOX)).toBe("");
  return made;
}

function pay(amount: number) {
  const entry = makeEntry({ id: "e-pay-" + amount, d: "9/1/2027", t: "دفعة", cr: amount });
  expect(
    partiesSet.apply(slotChange((s) => appendEntries(s, CUSTOMER, [entry], storageGuard))),
  ).toBe("");
}

beforeEach(async () => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all([
    duesSet.whenReady,
    cashSet.whenReady,
    partiesSet.whenReady,
    settingsSet.whenReady,
    activityHandle().ready,
  ]);
});

afterEach(() => resetActivityLog());

describe("the book's owner", () => {
  it("is the very set the recycle bin watches", () => {
    expect(binDuesSet).toBe(duesSet);
  });

  it("keeps a typed phone with the party, and an empty one never erases it", () => {
    const made = singleDue(party(), form(), NOW)!;
    expect(addDues([made], CUSTOMER, " 01099998888 ")).toBe("");
    expect(party().ph).toBe("01099998888");
    expect(addDues([{ ...made, id: "d-2" }], CUSTOMER, "  ")).toBe("");
    expect(party().ph).toBe("01099998888");
    expect(currentDues().map((d) => d.id)).toEqual([made.id, "d-2"]);
    expect(activity()).toContain(LOG_DUES);
  });
});

describe("closing a due", () => {
  it("posts the collection to the party and the box in one posting", () => {
    const till = box();
    const before = balanceOf(party());
    const made = due();
    expect(closeDue(made.id, true, till.id, NOW)).toBe("");
    const entry = party().e.at(-1)!;
    expect(entry).toMatchObject({ d: "10/1/2027", t: "تحصيل (من دفتر المواعيد)", cr: 700 });
    expect(balanceOf(party())).toBe(before - 700);
    const boxNow = currentBoxes()[0]!;
    expect(boxBalance(boxNow)).toBe(700);
    expect(boxNow.e.at(-1)!.t).toBe("قبض من " + party().name + ": تحصيل (من دفتر المواعيد)");
    expect(currentDues()[0]).toMatchObject({ st: "d", posted: true });
    expect(activity()).toContain("إنهاء موعد تحصيل");
  });

  it("refuses a posting whose party is gone and changes nothing; closing without posting works", () => {
    const made = due();
    expect(
      partiesSet.apply(
        slotChange((s) => ({
          ok: true,
          err: "",
          slots: removeParties(s, (p) => p.id === CUSTOMER),
        })),
      ),
    ).toBe("");
    const till = box();
    const dues = duesSet.get();
    expect(closeDue(made.id, true, till.id, NOW)).toBe(PARTY_GONE_TEXT);
    expect(duesSet.get()).toBe(dues);
    expect(boxBalance(currentBoxes()[0]!)).toBe(0);
    expect(closeDue(made.id, false, "", NOW)).toBe("");
    expect(currentDues()[0]).toMatchObject({ st: "d", posted: false });
  });

  it.each([
    ["a posted closing", "EGP", "", ["إنهاء موعد تحصيل"]],
    ["a closing its posting refuses", "USD", BOX_CURRENCY_DIFFERS, []],
  ])("%s logs its sentence with the posting, or none", (_, cur, refusal, logged) => {
    const till = box(cur);
    const made = due();
    const before = activity();
    expect(closeDue(made.id, true, till.id, NOW)).toBe(refusal);
    expect(activity().slice(before.length)).toEqual(logged);
  });

  it("says a due without a party has no account to post to", () => {
    const made = due({ party: "" });
    expect(closeDue(made.id, true, "", NOW)).toBe(NO_PARTY_LINKED);
    expect(currentDues()[0]!.st).toBe("p");
  });

  it("refuses a box in another currency without posting anything", () => {
    const dollars = box("USD");
    const made = due();
    const entries = party().e.length;
    expect(closeDue(made.id, true, dollars.id, NOW)).toBe(BOX_CURRENCY_DIFFERS);
    expect(party().e.length).toBe(entries);
    expect(currentDues()[0]!.st).toBe("p");
  });

  it("deletes through the deletion flow with a due audit record", async () => {
    const made = due();
    const result = await runDeletion(dueDeletion(made, "سعاد"), "اتسجل غلط", {
      pinCheck: () => Promise.resolve(true),
    });
    expect(result.done).toBe(true);
    expect(auditHandle().value()[0]).toMatchObject({
      kind: "due",
      what: "حذف ميعاد تحصيل - سعاد 700 ج - 10/1/2027",
    });
    expect(activity().at(-1)).toBe(LOG_DUES);
    expect(currentDues()).toEqual([]);
  });
});

describe("ok marks follow the balance down", () => {
  it("lowers the stored mark so a later invoice brings the reminder back", () => {
    const owing = balanceOf(party());
    expect(changeTerms((ct) => withOkMark(ct, party(), NOW.getTime()))).toBe("");
    expect(currentTerms().ok).toEqual({ [CUSTOMER]: owing });
    pay(owing);
    expect(followOkMarks()).toBe("");
    expect(currentTerms().ok).toEqual({ [CUSTOMER]: 0 });
    const settings = settingsSet.get();
    expect(followOkMarks()).toBe("");
    expect(settingsSet.get()).toBe(settings);
  });
});

describe("an entry's appointment", () => {
  it("is stored with the entry, and its phone fills only an empty party phone", async () => {
    const { postEntry } = await import("../accounts/ledgerPostings");
    const entry = makeEntry({ id: "e-sale", d: "10/1/2027", t: "أرز", db: 900 });
    const made = { ...singleDue(party(), form(), NOW)!, ref: "e-sale", note: "عن حركة: أرز" };
    expect(postEntry(CUSTOMER, entry, { due: made, phone: "01011112222" })).toBe("");
    expect(party().e.at(-1)!.id).toBe("e-sale");
    expect(party().ph).toBe("01011112222");
    expect(currentDues()).toEqual([made]);

    const next = makeEntry({ id: "e-sale2", d: "10/1/2027", t: "سكر", db: 100 });
    expect(postEntry(CUSTOMER, next, { due: { ...made, id: "d-2" }, phone: "0109" })).toBe("");
    expect(party().ph).toBe("01011112222");
    expect(currentDues().length).toBe(2);
  });
});
