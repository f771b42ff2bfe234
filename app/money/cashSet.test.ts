import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runDeletion } from "../core/activity/deletion";
import {
  activityHandle,
  auditHandle,
  resetActivityLog,
  startActivityLog,
} from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { freshStoreEnv } from "../core/store/test-env";
import { balanceOf, balanceText } from "../accounts/balance";
import { postEntry } from "../accounts/ledgerPostings";
import { findParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { type CashBox, boxBalance, newBox } from "./cash";
import { batchRow, readBatches } from "./cashBatch";
import {
  LOG_NEW_BOX,
  addBatchRows,
  addBox,
  batchSet,
  cashBoxDeletion,
  cashEntryDeletion,
  cashSet,
  currentBoxes,
  makeTransfer,
  postBatch,
} from "./cashSet";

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

function open(name: string, cur = "EGP", opening = 0): CashBox {
  const box = newBox({ name, ty: "cash", cur, opening }, "5/3/2026") as CashBox;
  expect(addBox(box, LOG_NEW_BOX)).toBe("");
  return box;
}

beforeEach(async () => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all([
    cashSet.whenReady,
    batchSet.whenReady,
    partiesSet.whenReady,
    activityHandle().ready,
  ]);
});

afterEach(() => {
  resetActivityLog();
  vi.unstubAllGlobals();
});

describe("ledger payment into a box", () => {
  it("posts the entry and the box entry together, linked", () => {
    const till = open("الخزينة", "EGP", 500);
    const entry = {
      id: "e-pay",
      d: "5/3/2026",
      t: "دفعة",
      db: 0,
      cr: 300,
      qi: 0,
      qo: 0,
      p: 0,
      ts: 1,
    };
    expect(postEntry("c-seed-1", entry, { boxId: till.id })).toBe("");
    const party = findParty(partiesSet.get(), "c-seed-1")!;
    expect(balanceText(balanceOf(party), party.cur)).toBe("800 ج عليه");
    const box = currentBoxes()[0]!;
    expect(box.e[1]).toMatchObject({
      t: "قبض من عميل تجريبي (احذفه واكتب عملاءك): دفعة",
      inn: 300,
      out: 0,
      d: "5/3/2026",
      le: "e-pay",
    });
    expect(boxBalance(box)).toBe(800);
  });

  it("posts nothing at all when the box is gone", () => {
    const entry = { id: "e-x", d: "5/3", t: "دفعة", db: 0, cr: 300, qi: 0, qo: 0, p: 0 };
    expect(postEntry("c-seed-1", entry, { boxId: "k-gone" })).not.toBe("");
    expect(findParty(partiesSet.get(), "c-seed-1")!.e).toHaveLength(3);
  });
});

describe("treasury postings", () => {
  it("transfers across currencies with the received amount", () => {
    const usd = open("بنك دولار", "USD", 1000);
    const egp = open("الخزينة");
    expect(makeTransfer({ from: usd.id, to: egp.id, sent: 100, received: 4850 }, "5/3/2026")).toBe(
      "",
    );
    const [a, b] = currentBoxes();
    expect([boxBalance(a!), boxBalance(b!)]).toEqual([900, 4850]);
    expect(b!.e[0]!.t).toBe("تحويل من بنك دولار");
  });

  it("posts a batch and empties it in one step", () => {
    const till = open("الخزينة");
    const fixed = { k: "out" as const, d: "5/3/2026", cat: "مرتبات وعمال" };
    addBatchRows(till.id, [batchRow(fixed, "نولون شحن", 500), batchRow(fixed, "عمال", 1200)]);
    expect(postBatch(till.id)).toEqual({ err: "", count: 2 });
    expect(boxBalance(currentBoxes()[0]!)).toBe(-1700);
    expect(readBatches(batchSet.get())[till.id]).toBeUndefined();
  });
});

describe("deletions go through the deletion flow", () => {
  it("deletes an entry with its audit text, then the box", async () => {
    const till = open("الخزينة", "EGP", 1500);
    const entry = currentBoxes()[0]!.e[0]!;
    const first = await runDeletion(cashEntryDeletion(till, entry, "ج"), "اتسجلت غلط", steps);
    expect(first.done).toBe(true);
    expect(currentBoxes()[0]!.e).toEqual([]);
    const second = await runDeletion(cashBoxDeletion(currentBoxes()[0]!), "مش محتاجه", steps);
    expect(second.done).toBe(true);
    expect(currentBoxes()).toEqual([]);
    expect(audits()).toEqual([
      "cash:الخزينة: رصيد افتتاحي داخل 1,500 ج",
      "cash:حذف حساب خزينة الخزينة",
    ]);
    expect(sentences().slice(-2)).toEqual(["تعديل في الخزينة والبنوك", "تعديل في الخزينة والبنوك"]);
  });

  it("writes the real audit record and refuses a box already gone", async () => {
    const till = open("الخزينة");
    expect((await runDeletion(cashBoxDeletion(till), "مكرر")).done).toBe(true);
    expect(auditHandle().value().at(-1)).toMatchObject({
      kind: "cash",
      what: "حذف حساب خزينة الخزينة",
      why: "مكرر",
    });
    const again = await runDeletion(cashBoxDeletion(till), "مكرر");
    expect(again).toEqual({ done: false, message: "الحساب ده اتحذف." });
  });
});
