import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { runDeletion } from "../core/activity/deletion";
import {
  activityHandle,
  auditHandle,
  resetActivityLog,
  startActivityLog,
} from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { freshStoreEnv } from "../core/store/test-env";
import { storageGuard } from "../core/store";
import { balanceOf } from "../accounts/balance";
import { addParty, findParty, newSupplier, removeParties } from "../accounts/parties";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { PARTY_GONE_TEXT } from "../accounts/parties";
import { type CashBox, boxBalance, newBox } from "../money/cash";
import { LOG_NEW_BOX, addBox, cashSet, currentBoxes } from "../money/cashSet";
import {
  BOX_CURRENCY_DIFFERS,
  CHEQUE_GONE,
  CLEARED_NOT_DELETED,
  NOT_PENDING,
  newCheque,
} from "./cheques";
import {
  LOG_CHEQUES,
  addCheque,
  chequeDeletion,
  chequesSet,
  clearCheque,
  currentCheques,
  returnCheque,
} from "./chequesSet";
import { chequesSet as binChequesSet } from "../safety/bin/binSets";

const CUSTOMER = "c-seed-1";
const NOW = new Date(2026, 11, 16, 10);

const steps = { pinCheck: () => Promise.resolve(true) };
/** The audit records, oldest first, as kind:what. */
const audits = () =>
  auditHandle()
    .value()
    .map((r) => r.kind + ":" + r.what)
    .reverse();
const sentences = () =>
  activityHandle()
    .value()
    .map((r) => r.a);

function box(name: string, cur = "EGP"): CashBox {
  const made = newBox({ name, ty: "cash", cur, opening: 0 }, "5/3/2026") as CashBox;
  expect(addBox(made, LOG_NEW_BOX)).toBe("");
  return made;
}

function cheque(fields: { party?: string; dir?: "in" | "out"; amt?: string } = {}) {
  const party = findParty(partiesSet.get(), fields.party ?? CUSTOMER);
  const made = newCheque(
    {
      dir: fields.dir ?? "in",
      party: party?.id ?? "",
      no: "123",
      bank: "بنك مصر",
      amt: fields.amt ?? "5000",
      due: "23/12/2026",
      note: "",
    },
    party,
    NOW,
  );
  if (typeof made === "string") throw new Error(made);
  expect(addCheque(made)).toBe("");
  return made;
}

const balance = (id = CUSTOMER) => balanceOf(findParty(partiesSet.get(), id)!);
const activity = () =>
  activityHandle()
    .value()
    .map((r) => r.a);

beforeEach(async () => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all([
    cashSet.whenReady,
    chequesSet.whenReady,
    partiesSet.whenReady,
    activityHandle().ready,
  ]);
});

afterEach(() => resetActivityLog());

describe("the cheque register's owner", () => {
  it("is the very set the recycle bin watches", () => {
    expect(binChequesSet).toBe(chequesSet);
  });

  it("adds a pending cheque and writes the activity sentence", () => {
    const made = cheque();
    expect(currentCheques()).toEqual([made]);
    expect(made.st).toBe("p");
    expect(activity()).toContain(LOG_CHEQUES);
  });
});

describe("clearing", () => {
  it("credits the customer and fills the box in one posting", () => {
    const till = box("الخزينة");
    const before = balance();
    const made = cheque();
    expect(clearCheque(made.id, till.id, NOW)).toBe("");

    const party = findParty(partiesSet.get(), CUSTOMER)!;
    const entry = party.e.at(-1)!;
    expect(entry).toMatchObject({ t: "تحصيل شيك رقم 123 - بنك مصر", cr: 5000, db: 0 });
    expect(entry.d).toBe("16/12/2026");
    expect(balance()).toBe(before - 5000);

    const boxNow = currentBoxes().find((b) => b.id === till.id)!;
    expect(boxBalance(boxNow)).toBe(5000);
    expect(boxNow.e.at(-1)).toMatchObject({
      t: "تحصيل شيك رقم 123 - بنك مصر: " + party.name,
      inn: 5000,
      out: 0,
      le: entry.id,
    });
    expect(currentCheques()[0]!.st).toBe("c");
    expect(activity()).toContain("تحصيل/صرف شيك 123");
  });

  it("debits a supplier and pays out of the box for a cheque given", () => {
    const supplier = newSupplier("مورد الورق", "EGP")!;
    expect(partiesSet.apply(slotChange((s) => addParty(s, supplier, storageGuard)))).toBe("");
    const till = box("البنك");
    const made = cheque({ party: supplier.id, dir: "out", amt: "750" });
    expect(clearCheque(made.id, till.id, NOW)).toBe("");
    expect(findParty(partiesSet.get(), supplier.id)!.e.at(-1)).toMatchObject({
      t: "صرف شيك رقم 123 - بنك مصر",
      db: 750,
      cr: 0,
    });
    expect(boxBalance(currentBoxes().find((b) => b.id === till.id)!)).toBe(-750);
  });

  it("without a box posts only the ledger entry", () => {
    const till = box("الخزينة");
    const made = cheque();
    expect(clearCheque(made.id, "", NOW)).toBe("");
    expect(findParty(partiesSet.get(), CUSTOMER)!.e).toHaveLength(4);
    expect(currentBoxes().find((b) => b.id === till.id)!.e).toHaveLength(0);
  });

  it.each([
    ["the party was deleted", "party", PARTY_GONE_TEXT],
    ["the box was deleted", "box", "الحساب ده اتحذف."],
    ["the box is in another currency", "currency", BOX_CURRENCY_DIFFERS],
    ["the cheque was already cleared", "twice", NOT_PENDING],
  ])("changes nothing when %s", (_, fault, message) => {
    const till = box("الخزينة", fault === "currency" ? "USD" : "EGP");
    const made = cheque();
    let boxId = till.id;
    if (fault === "party") {
      expect(partiesSet.apply((s) => removeParties(s, (p) => p.id === CUSTOMER))).toBe("");
    }
    if (fault === "box") boxId = "x-gone";
    if (fault === "twice") expect(clearCheque(made.id, "", NOW)).toBe("");
    const entries = findParty(partiesSet.get(), CUSTOMER)?.e.length;
    const statuses = currentCheques().map((c) => c.st);
    const logged = activity().length;

    expect(clearCheque(made.id, boxId, NOW)).toBe(message);
    expect(findParty(partiesSet.get(), CUSTOMER)?.e.length).toBe(entries);
    expect(currentBoxes().find((b) => b.id === till.id)!.e).toHaveLength(0);
    expect(currentCheques().map((c) => c.st)).toEqual(statuses);
    expect(activity()).toHaveLength(logged);
  });
});

describe("returning and deleting", () => {
  it("a returned cheque posts nothing and can then be deleted through the flow", async () => {
    const before = balance();
    const made = cheque();
    expect(returnCheque(made.id)).toBe("");
    expect(currentCheques()[0]!.st).toBe("b");
    expect(balance()).toBe(before);
    expect(returnCheque(made.id)).toBe(NOT_PENDING);

    const result = await runDeletion(chequeDeletion(made, "سعاد"), "اتسجل غلط", steps);
    expect(result).toEqual({ done: true, message: "" });
    expect(audits()).toEqual(["chq:شيك 123 - سعاد 5,000"]);
    expect(sentences().at(-1)).toBe(LOG_CHEQUES);
    expect(currentCheques()).toEqual([]);
  });

  it("refuses to delete a cleared cheque and leaves no audit record", async () => {
    const made = cheque();
    expect(clearCheque(made.id, "", NOW)).toBe("");
    const result = await runDeletion(chequeDeletion(made, "سعاد"), "اتسجل غلط", steps);
    expect(result).toEqual({ done: false, message: CLEARED_NOT_DELETED });
    expect(audits()).toEqual([]);
    expect(currentCheques()).toHaveLength(1);
  });

  it("reports a cheque that is already gone", async () => {
    const made = cheque();
    expect((await runDeletion(chequeDeletion(made, "س"), "مكرر", steps)).done).toBe(true);
    const again = await runDeletion(chequeDeletion(made, "س"), "مكرر", steps);
    expect(again).toEqual({ done: false, message: CHEQUE_GONE });
  });
});
