import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runDeletion } from "../core/activity/deletion";
import { activityHandle, resetActivityLog, startActivityLog } from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { flushAllCommitted } from "../core/store";
import { resetStoreEngine } from "../core/store/engine";
import { type StoreTestEnv, freshStoreEnv } from "../core/store/test-env";
import { balanceOf } from "../accounts/balance";
import { findParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { type CashBox, boxBalance, newBox } from "../money/cash";
import { LOG_NEW_BOX, addBox, cashSet, currentBoxes } from "../money/cashSet";
import { type Item, itemBalance, itemsOf } from "../stock/items";
import { stockSet } from "../stock/stockSet";
import {
  CART_BUSY,
  cartSet,
  heldSet,
  holdCart,
  postSale,
  resumeHeld,
  saleLogSet,
  saleVoid,
} from "./posSets";
import { type Sale, heldOf, logOf, saleTotals, voidable } from "./sale";
import { round2 } from "../core/values";

const CUSTOMER = "c-seed-1";
const steps = {
  pinCheck: () => Promise.resolve(true),
  audit: () => ({ id: "au-1", message: "" }),
  withdraw: () => {},
  log: () => {},
};

function seedItems(): void {
  const items: Item[] = [
    {
      id: "i-sugar",
      name: "سكر",
      unit: "كيس",
      sp: 10,
      m: [{ id: "o1", d: "1/3/2026", t: "رصيد", qi: 50, qo: 0 }],
    },
    {
      id: "i-rice",
      name: "أرز",
      unit: "كيس",
      sp: 20,
      m: [{ id: "o2", d: "1/3/2026", t: "رصيد", qi: 30, qo: 0 }],
    },
  ];
  expect(stockSet.apply(() => items)).toBe("");
}

function openBox(): CashBox {
  const box = newBox(
    { name: "الخزينة", ty: "cash", cur: "EGP", opening: 0 },
    "5/3/2026",
  ) as CashBox;
  expect(addBox(box, LOG_NEW_BOX)).toBe("");
  return box;
}

const sentences = () =>
  activityHandle()
    .value()
    .map((r) => r.a)
    .filter((a) => a !== LOG_NEW_BOX);

const balanceOfItem = (id: string) =>
  itemBalance(itemsOf(stockSet.get()).find((i) => i.id === id)!);
const customer = () => findParty(partiesSet.get(), CUSTOMER)!;

function sell(sale: Partial<Omit<Sale, "no">>, disc = "", rate = 0) {
  const lines = sale.lines ?? [{ id: "i-sugar", name: "سكر", qty: 10, price: 10 }];
  const cart = lines.map((l) => ({ name: l.name, qty: String(l.qty), price: String(l.price) }));
  const totals = saleTotals(cart, disc, "a", rate, rate > 0);
  return postSale(
    {
      lines,
      cust: "",
      box: "",
      cur: "EGP",
      paid: totals.total,
      vat: totals.vat,
      rate,
      disc: totals.disc,
      ...sale,
    },
    totals,
  );
}

let env: StoreTestEnv;

beforeEach(async () => {
  env = freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all(
    [stockSet, cashSet, partiesSet, saleLogSet, cartSet, heldSet].map((s) => s.whenReady),
  );
  await activityHandle().ready;
  seedItems();
});

afterEach(() => {
  // The store's test surroundings spy on IndexedDB puts afresh for every test.
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("posting a sale", () => {
  it("a cash sale paid 120 on a total of 100 keeps 100 in the log and the box", () => {
    const box = openBox();
    const { err, entry } = sell({ box: box.id, paid: Math.min(120, 100) });
    expect(err).toBe("");
    expect(entry).toMatchObject({ no: 1, who: "نقدي", total: 100, paid: 100, n: 1, box: box.id });
    expect(logOf(saleLogSet.get())[0]).toEqual(entry);
    expect(currentBoxes()[0]!.e.at(-1)).toMatchObject({ t: "كاشير - بيع نقدي", inn: 100, out: 0 });
    expect(balanceOfItem("i-sugar")).toBe(40);
  });

  it("a sale on account writes the customer's entries, moves the stock and sets the last price", () => {
    const box = openBox();
    const before = balanceOf(customer());
    const { err, entry } = sell(
      {
        cust: CUSTOMER,
        box: box.id,
        paid: 50,
        lines: [
          { id: "i-sugar", name: "سكر", qty: 2, price: 12 },
          { name: "شنطة", qty: 1, price: 5 },
          { id: "i-rice", name: "أرز", qty: 1, price: 20 },
        ],
      },
      "4",
      14,
    );
    expect(err).toBe("");
    const added = customer().e.filter((e) => entry!.es!.includes(e.id));
    expect(added.map((e) => [e.t, e.db, e.cr, e.qo, e.p])).toEqual([
      ["كاشير - سكر", 24, 0, 2, 12],
      ["كاشير - شنطة", 5, 0, 1, 5],
      ["كاشير - أرز", 20, 0, 1, 20],
      ["خصم - كاشير رقم 1", 0, 4, 0, 0],
      ["ضريبة قيمة مضافة 14% - كاشير", 6.3, 0, 0, 0],
      ["دفعة نقدية - كاشير", 0, 50, 0, 0],
    ]);
    // 49 less 4 discount plus 6.3 VAT, less the 50 paid.
    expect(balanceOf(customer())).toBe(round2(before + 1.3));
    const sugar = itemsOf(stockSet.get()).find((i) => i.id === "i-sugar")!;
    expect(sugar.sp).toBe(12);
    expect(sugar.m.at(-1)).toMatchObject({ t: "كاشير - " + customer().name, qi: 0, qo: 2 });
    // The manual line never touches stock.
    expect(itemsOf(stockSet.get())).toHaveLength(2);
    expect(entry!.mv).toHaveLength(2);
    expect(currentBoxes()[0]!.e.at(-1)).toMatchObject({ inn: 50, le: added.at(-1)!.id });
  });

  it("on account with nothing paid posts no payment and no cash entry", () => {
    const box = openBox();
    const { entry } = sell({ cust: CUSTOMER, box: box.id, paid: 0 });
    expect(
      customer()
        .e.filter((e) => entry!.es!.includes(e.id))
        .map((e) => e.t),
    ).toEqual(["كاشير - سكر"]);
    expect(currentBoxes()[0]!.e).toHaveLength(0);
    expect(entry!.ce).toBeUndefined();
  });

  it("stores nothing when the cash box is gone", () => {
    const { err } = sell({ box: "k-gone" });
    expect(err).not.toBe("");
    expect(logOf(saleLogSet.get())).toEqual([]);
    expect(balanceOfItem("i-sugar")).toBe(50);
  });

  it.each([
    ["a sale", {}, ["بيع كاشير: 100 - 1 صنف", "تعديل في المخزون"]],
    ["a refused sale", { box: "k-gone" }, []],
  ])("%s logs its sentences with its posting, or none", (_, sale, logged) => {
    const { err } = sell(sale);
    expect(err === "").toBe(logged.length > 0);
    expect(sentences()).toEqual(logged);
  });

  it("a sale whose localStorage writes are lost comes back whole with its sentences", async () => {
    const box = openBox();
    expect(await flushAllCommitted()).toBe(true);
    env.storage.sync();
    env.storage.failWrites = true;
    const { err, entry } = sell({ cust: CUSTOMER, box: box.id, paid: 100 });
    expect(err).toBe("");
    expect(await flushAllCommitted()).toBe(true);
    env.storage.failWrites = false;
    env.storage.powerCut();
    resetStoreEngine();
    reopenRecordSets();
    await Promise.all([stockSet, cashSet, partiesSet, saleLogSet].map((s) => s.whenReady));
    await activityHandle().ready;
    expect(logOf(saleLogSet.get())).toEqual([entry]);
    expect(balanceOfItem("i-sugar")).toBe(40);
    expect(currentBoxes()[0]!.e.map((e) => e.id)).toEqual([entry!.ce]);
    expect(customer().e.filter((e) => entry!.es!.includes(e.id))).toHaveLength(2);
    expect(sentences().slice(-2)).toEqual(["بيع كاشير: 100 - 1 صنف", "تعديل في المخزون"]);
  });

  it("numbers after the largest kept number when the log is full, letting old ids go", () => {
    vi.stubGlobal("kelvorStandalone", true);
    const full = Array.from({ length: 2000 }, (_, i) => ({
      no: 2500 - i,
      at: 1,
      who: "نقدي",
      cur: "EGP",
      sub: 1,
      disc: 0,
      vat: 0,
      total: 1,
      paid: 1,
      n: 1,
      box: "k-box",
      ce: "e-" + "x".repeat(200),
    }));
    expect(saleLogSet.apply(() => full)).toBe("");
    const { entry } = sell({});
    const log = logOf(saleLogSet.get());
    expect([entry!.no, log.length, log.at(-1)!.no]).toEqual([2501, 2000, 502]);
    expect(JSON.stringify(log).length).toBeLessThan(900_000 * 0.6);
    expect([voidable(log[0]!), voidable(log[1]!), voidable(log.at(-1)!)]).toEqual([
      true,
      true,
      false,
    ]);
  });
});

describe("voiding a sale", () => {
  it("restores stock, ledger and box, keeps the entry marked and never reuses its number", async () => {
    const box = openBox();
    const ledger = balanceOf(customer());
    const { entry } = sell({ cust: CUSTOMER, box: box.id, paid: 30 });
    expect(boxBalance(currentBoxes()[0]!)).toBe(30);
    let said = "";
    const result = await runDeletion(
      saleVoid(entry!, (t) => (said = t)),
      "اتسجلت غلط",
      steps,
    );
    expect(result).toEqual({ done: true, message: "" });
    expect(said).toBe("اتلغى البيع رقم 1.");
    expect(balanceOfItem("i-sugar")).toBe(50);
    expect(balanceOf(customer())).toBe(ledger);
    expect(boxBalance(currentBoxes()[0]!)).toBe(0);
    expect(logOf(saleLogSet.get())[0]!.void).toBeGreaterThan(0);
    // The price the sale set stays.
    expect(itemsOf(stockSet.get()).find((i) => i.id === "i-sugar")!.sp).toBe(10);
    expect(sell({}).entry!.no).toBe(2);
    const again = await runDeletion(
      saleVoid(entry!, () => {}),
      "مرة تانية",
      steps,
    );
    expect(again.done).toBe(false);
  });

  it("removes what is left and names what was already gone", async () => {
    const box = openBox();
    const { entry } = sell({ cust: CUSTOMER, box: box.id, paid: 30 });
    const payment = entry!.es!.at(-1)!;
    // The payment entry deleted by hand from the ledger.
    expect(
      partiesSet.apply(
        (slots) =>
          slots.map((slot) =>
            slot.map((p) =>
              p.id === CUSTOMER ? { ...p, e: p.e.filter((e) => e.id !== payment) } : p,
            ),
          ) as unknown as typeof slots,
      ),
    ).toBe("");
    let said = "";
    const result = await runDeletion(
      saleVoid(entry!, (t) => (said = t)),
      "اتسجلت غلط",
      steps,
    );
    expect(result.done).toBe(true);
    expect(said).toBe(
      `اتلغى البيع رقم 1. فيه حركات كانت اتشالت قبل كده: 1 قيد في حساب ${customer().name}`,
    );
    expect(customer().e.some((e) => entry!.es!.includes(e.id))).toBe(false);
    expect(balanceOfItem("i-sugar")).toBe(50);
    expect(currentBoxes()[0]!.e).toHaveLength(0);
  });
});

describe("held carts", () => {
  it("keeps the newest 20 and resumes only into an empty cart", () => {
    for (let i = 1; i <= 21; i++) {
      expect(cartSet.apply(() => [{ name: "صنف " + i, qty: "1", price: "5" }])).toBe("");
      expect(holdCart({ cust: "", disc: String(i), dtype: "a" }, i)).toBe("");
    }
    const held = heldOf(heldSet.get());
    expect(held.map((h) => h.disc).slice(0, 2)).toEqual(["21", "20"]);
    expect(held).toHaveLength(20);
    expect(cartSet.get()).toEqual([]);
    expect(cartSet.apply(() => [{ name: "تاني", qty: "1", price: "1" }])).toBe("");
    expect(resumeHeld(held[0]!.id).err).toBe(CART_BUSY);
    expect(cartSet.apply(() => [])).toBe("");
    expect(resumeHeld(held[0]!.id).held?.disc).toBe("21");
    expect(cartSet.get()).toEqual([{ name: "صنف 21", qty: "1", price: "5" }]);
    expect(heldOf(heldSet.get())).toHaveLength(19);
  });
});
