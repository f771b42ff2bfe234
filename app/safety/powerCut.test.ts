// A power cut in the second after a posting that changes large and small keys together: the
// small keys' localStorage writes are lost, the database kept its commit. The next start must
// show the posting whole.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { balanceOf } from "../accounts/balance";
import { findParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { settingsSet } from "../accounts/useSettings";
import { activityHandle, resetActivityLog, startActivityLog } from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { flushAllCommitted } from "../core/store";
import { resetStoreEngine } from "../core/store/engine";
import { type StoreTestEnv, freshStoreEnv } from "../core/store/test-env";
import { cashSet } from "../money/cashSet";
import { type Due, singleDue } from "../dues/dues";
import { addDues, closeDue, currentDues, duesSet } from "../dues/duesSet";
import type { Item } from "../stock/items";
import { itemBalance, itemsOf } from "../stock/items";
import { cartSet, heldSet, postSale, saleLogSet } from "../cashier/posSets";
import { logOf, saleTotals } from "../cashier/sale";
import { stockSet } from "../stock/stockSet";

const CUSTOMER = "c-seed-1";
const NOW = new Date(2027, 0, 10, 11);
const SETS = [stockSet, cashSet, partiesSet, saleLogSet, cartSet, heldSet, duesSet, settingsSet];

let env: StoreTestEnv;

async function startPage(): Promise<void> {
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all([...SETS.map((set) => set.whenReady), activityHandle().ready]);
}

/** The machine loses power: localStorage keeps what was on disk, the database its commits. */
async function powerCutAndRestart(): Promise<void> {
  env.storage.powerCut();
  resetStoreEngine();
  await startPage();
}

beforeEach(async () => {
  env = freshStoreEnv();
  await startPage();
  const items: Item[] = [
    {
      id: "i-sugar",
      name: "سكر",
      unit: "كيس",
      sp: 10,
      m: [{ id: "o1", d: "1/3/2026", t: "رصيد", qi: 50, qo: 0 }],
    },
  ];
  expect(stockSet.apply(() => items)).toBe("");
  expect(await flushAllCommitted()).toBe(true);
  env.storage.sync();
});

afterEach(() => {
  resetActivityLog();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const sugar = () => itemBalance(itemsOf(stockSet.get()).find((i) => i.id === "i-sugar")!);

describe("after a power cut right after the posting", () => {
  it("a cashier sale on account comes back with its sales-log entry", async () => {
    const lines = [{ id: "i-sugar", name: "سكر", qty: 10, price: 10 }];
    const totals = saleTotals([{ name: "سكر", qty: "10", price: "10" }], "", "a", 0, false);
    const before = balanceOf(findParty(partiesSet.get(), CUSTOMER)!);
    const { err, entry } = postSale(
      { lines, cust: CUSTOMER, box: "", cur: "EGP", paid: 0, vat: 0, rate: 0, disc: 0 },
      totals,
    );
    expect(err).toBe("");
    expect(await flushAllCommitted()).toBe(true);
    await powerCutAndRestart();
    expect(sugar()).toBe(40);
    expect(balanceOf(findParty(partiesSet.get(), CUSTOMER)!)).not.toBe(before);
    expect(logOf(saleLogSet.get())).toEqual([entry]);
  });

  it("a due closed into the ledger is no longer pending", async () => {
    const party = findParty(partiesSet.get(), CUSTOMER)!;
    const form = { dir: "in" as const, amt: "700", due: "10/1/2027", tm: "", pre: 0, note: "" };
    const due: Due = singleDue(party, form, NOW)!;
    expect(addDues([due])).toBe("");
    expect(await flushAllCommitted()).toBe(true);
    env.storage.sync();
    const entries = party.e.length;
    expect(closeDue(due.id, true, "", NOW)).toBe("");
    expect(await flushAllCommitted()).toBe(true);
    await powerCutAndRestart();
    expect(findParty(partiesSet.get(), CUSTOMER)!.e).toHaveLength(entries + 1);
    expect(currentDues().find((d) => d.id === due.id)?.st).not.toBe("p");
  });
});
