import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { activityHandle, resetActivityLog, startActivityLog } from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { localStorageLimit, sizeEstimate, storageGuard } from "../core/store";
import { freshStoreEnv } from "../core/store/test-env";
import { balanceOf, balanceText } from "../accounts/balance";
import { addParty, findParty, newCustomer, newSupplier } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import type { Party } from "../accounts/records";
import { settingsSet } from "../accounts/useSettings";
import { type Item, itemBalance, itemsOf } from "../stock/items";
import { stockSet } from "../stock/stockSet";
import { binEntries } from "../safety/bin/bin";
import { compareNow, resetBinCapture, startBinCapture } from "../safety/bin/binCapture";
import { binSet, duesSet, watchedSets } from "../safety/bin/binSets";
import { syncSet } from "../safety/syncMeta";
import { restoreEntry } from "../safety/bin/restore";
import { type CashBox, boxBalance, newBox, readBoxes } from "../money/cash";
import { LOG_NEW_BOX, addBox, cashSet } from "../money/cashSet";
import { APPOINTMENT_OFF } from "../dues/appointment";
import { editorContext } from "./context";
import {
  type DocForm,
  type EditorContext,
  appointmentInput,
  convertedForm,
  draftOf,
  editorView,
  emptyForm,
  withLineField,
  withLineItem,
  withLineName,
} from "./editor";
import { currentDocs, docsSet, nextDocumentNumber, seqSet } from "./docsSet";
import { deleteDocument, issueDocument, postingDate } from "./post";
import type { DocumentRecord } from "./record";
import { NEGATIVE_DISCOUNT, computeDocTotals, effectivePaid } from "./totals";
import { round2 } from "../core/values";

const TODAY = "5/3/2026";

beforeEach(async () => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  resetBinCapture();
  startActivityLog();
  await Promise.all(
    [partiesSet, stockSet, cashSet, docsSet, seqSet, duesSet, binSet, settingsSet, syncSet]
      .concat(watchedSets)
      .map((set) => set.whenReady)
      .concat(activityHandle().ready),
  );
});

afterEach(() => {
  resetActivityLog();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function addPartyNow(party: Party | null): Party {
  expect(
    partiesSet.apply((slots) => {
      const change = addParty(slots, party!, storageGuard);
      return change.ok ? change.slots : slots;
    }),
  ).toBe("");
  return party!;
}

function openBox(name: string, opening: number): CashBox {
  const box = newBox({ name, ty: "cash", cur: "EGP", opening }, TODAY) as CashBox;
  expect(addBox(box, LOG_NEW_BOX)).toBe("");
  return box;
}

const ctx = (): EditorContext =>
  editorContext(
    {
      slots: partiesSet.get(),
      stock: stockSet.get(),
      cash: cashSet.get(),
      settings: settingsSet.get(),
    },
    { parties: true, del: true },
  );

const party = (id: string) => findParty(partiesSet.get(), id)!;
const box = (id: string) => readBoxes(cashSet.get()).find((b) => b.id === id)!;
const item = (name: string): Item | undefined =>
  itemsOf(stockSet.get()).find((i) => i.name === name);

/** Issues a form the way the save button does; the stored document. */
function save(form: DocForm): DocumentRecord {
  const issue = draftOf(form, ctx(), TODAY);
  expect(issue).not.toBeNull();
  const result = issueDocument(issue!.draft, issue!.boxId, issue!.appointment);
  expect(result.err).toBe("");
  return result.doc!;
}

async function remove(doc: DocumentRecord): Promise<void> {
  const result = await deleteDocument(doc, "اتسجلت غلط");
  expect(result).toEqual({ done: true, message: "" });
}

function invoiceForm(pid: string, boxId: string): DocForm {
  return {
    ...emptyForm("inv", TODAY),
    pid,
    lines: [{ n: " أرز ", q: "3", p: "40" }],
    disc: "20.01",
    vat: true,
    paid: "50",
    box: boxId,
  };
}

describe("totals", () => {
  it.each([
    ["two lines of 1 × 0.004 are rounded once", [0.004, 0.004], 0, 0, [0.01, 0.01, 0, 0.01]],
    ["tax on the amount after discount", [120], 20.01, 14, [120, 99.99, 14, 113.99]],
    ["a discount over the subtotal leaves nothing", [80], 100, 14, [80, 0, 0, 0]],
  ])("%s", (_, prices, discount, rate, expected) => {
    const totals = computeDocTotals(
      prices.map((p) => ({ q: 1, p })),
      discount,
      rate,
    );
    expect([totals.sub, totals.base, totals.vat, totals.total]).toEqual(expected);
  });

  it.each([
    [500, 300, 300],
    [-5, 300, 0],
    [0.004, 300, 0],
  ])("paid typed %s on %s settles %s", (typed, total, paid) => {
    expect(effectivePaid("inv", typed, total)).toBe(paid);
  });

  it("a form whose discount eats the total cannot be saved", () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const form = {
      ...emptyForm("inv", TODAY),
      pid: sami.id,
      lines: [{ n: "أرز", q: "1", p: "80" }],
    };
    expect(editorView(form, ctx()).canSave).toBe(true);
    expect(editorView({ ...form, disc: "100" }, ctx()).canSave).toBe(false);
  });

  it("refuses a negative discount in words, here and at issue", () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const form = {
      ...emptyForm("inv", TODAY),
      pid: sami.id,
      lines: [{ n: "أرز", q: "1", p: "120" }],
      disc: "-20",
    };
    const view = editorView(form, ctx());
    expect(view.discountError).toBe(NEGATIVE_DISCOUNT);
    expect(view.canSave).toBe(false);
    expect(view.total).toBe(120);
    expect(draftOf(form, ctx(), TODAY)).toBeNull();
    expect(editorView({ ...form, disc: "٢٠" }, ctx()).discountError).toBe("");
    const draft = draftOf({ ...form, disc: "20" }, ctx(), TODAY)!.draft;
    expect(issueDocument({ ...draft, disc: -20, total: 140 }).err).toBe(NEGATIVE_DISCOUNT);
    expect(currentDocs()).toEqual([]);
  });

  it("rounds a typed discount to piastres, so the paper and the total agree", () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const form = {
      ...emptyForm("inv", TODAY),
      pid: sami.id,
      lines: [{ n: "أرز", q: "1", p: "120" }],
      disc: "20.005",
    };
    const view = editorView(form, ctx());
    expect(view.totals.total).toBe(99.99);
    expect(view.panel.find((row) => row.label === "الخصم")!.value).toBe("20.01 ج");
    const doc = save(form);
    expect(doc.disc).toBe(20.01);
    expect(round2(120 - doc.disc)).toBe(doc.total);
  });
});

describe("the sales invoice round trip", () => {
  it("issues into ledger, stock and box, and deleting takes every posting back", async () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const till = openBox("الخزينة", 5000);
    const form = invoiceForm(sami.id, till.id);
    const view = editorView(form, ctx());
    expect(view.totals).toEqual({ sub: 120, base: 99.99, vat: 14, total: 113.99 });
    expect(view.panel.map((row) => row.label + " " + row.value)).toEqual([
      "المجموع 120 ج",
      "الخصم 20.01 ج",
      "الضريبة 14% 14 ج",
      "الإجمالي 113.99 ج",
      "المتبقي 63.99 ج",
      "رصيده بعد الفاتورة 63.99 ج عليه",
    ]);
    expect(view.hint).toEqual([{ text: "أرز: صنف جديد يتفتح تلقائيا ← -3", negative: true }]);

    const doc = save(form);
    expect(doc).toMatchObject({ no: "ف-0001", total: 113.99, paid: 50, bb: 0, ba: 63.99 });
    expect(doc.box).toBe(till.id);
    expect(party(sami.id).e.map((e) => [e.t, e.db, e.cr, e.d])).toEqual([
      ["فاتورة رقم ف-0001", 113.99, 0, TODAY],
      ["دفعة على فاتورة ف-0001", 0, 50, TODAY],
    ]);
    expect(doc.eids).toEqual(party(sami.id).e.map((e) => e.id));
    expect(balanceOf(party(sami.id))).toBe(63.99);
    const rice = item("أرز")!;
    expect(doc.nit).toEqual([rice.id]);
    expect(rice.m).toMatchObject([
      { id: "mv-" + doc.id + "-0", qo: 3, qi: 0, d: TODAY, t: "فاتورة ف-0001 - سامي" },
    ]);
    expect(rice.sp).toBe(40);
    expect(box(till.id).e.at(-1)).toMatchObject({
      id: doc.ceid,
      t: "دفعة فاتورة ف-0001 - سامي",
      inn: 50,
      out: 0,
      d: TODAY,
    });
    expect(boxBalance(box(till.id))).toBe(5050);
    expect(currentDocs()).toEqual([doc]);

    await remove(doc);
    expect(party(sami.id).e).toEqual([]);
    expect(boxBalance(box(till.id))).toBe(5000);
    expect(item("أرز")).toBeUndefined();
    expect(currentDocs()).toEqual([]);
    expect(nextDocumentNumber("inv")).toBe("ف-0002");
  });

  it("a deleted invoice comes back from the bin whole, and its number is not handed out again", async () => {
    startBinCapture();
    await Promise.all(watchedSets.map((set) => set.whenReady));
    compareNow();
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const till = openBox("الخزينة", 5000);
    const first = save(invoiceForm(sami.id, till.id));
    const second = save(invoiceForm(sami.id, till.id));
    expect(second.no).toBe("ف-0002");
    await remove(second);
    compareNow();
    const entries = binEntries(binSet.get());
    expect(entries.map((e) => e.kind)).toEqual(["doc"]);
    expect(nextDocumentNumber("inv")).toBe("ف-0003");

    expect(restoreEntry(entries[0]!.id)).toBe("");
    expect(currentDocs().map((d) => d.no)).toEqual(["ف-0001", "ف-0002"]);
    expect(balanceOf(party(sami.id))).toBe(127.98);
    expect(boxBalance(box(till.id))).toBe(5100);
    expect(itemBalance(item("أرز")!)).toBe(-6);
    expect(nextDocumentNumber("inv")).toBe("ف-0003");

    // Once the bin has forgotten it, the kept highest number still holds.
    await remove(second);
    await remove(first);
    expect(binSet.apply(() => [])).toBe("");
    expect(currentDocs()).toEqual([]);
    expect(nextDocumentNumber("inv")).toBe("ف-0003");
  });

  it("the item an invoice opened comes back with it from the bin", async () => {
    startBinCapture();
    await Promise.all(watchedSets.map((set) => set.whenReady));
    compareNow();
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const doc = save(invoiceForm(sami.id, ""));
    await remove(doc);
    compareNow();
    expect(item("أرز")).toBeUndefined();
    expect(binEntries(binSet.get()).map((e) => e.kind)).toEqual(["doc"]);
    expect(restoreEntry(binEntries(binSet.get())[0]!.id)).toBe("");
    expect(item("أرز")!.m.map((m) => m.id)).toEqual(["mv-" + doc.id + "-0"]);
    expect(balanceOf(party(sami.id))).toBe(63.99);
  });
});

describe("purchase and its return", () => {
  it("posts the purchase, then the return converted from it, each with the full date", () => {
    const nader = addPartyNow(newSupplier("نادر", "EGP"));
    const till = openBox("الخزينة", 1000);
    const purchase = save({
      ...emptyForm("pinv", TODAY),
      pid: nader.id,
      date: "25/11/2026",
      lines: [{ n: "سكر", q: "10", p: "25" }],
      paid: "100",
      box: till.id,
    });
    expect(purchase.no).toBe("ش-0001");
    expect(party(nader.id).e.map((e) => [e.t, e.db, e.cr, e.d])).toEqual([
      ["فاتورة مشتريات رقم ش-0001", 0, 250, "25/11/2026"],
      ["دفعة على فاتورة ش-0001", 100, 0, "25/11/2026"],
    ]);
    expect(balanceText(balanceOf(party(nader.id)), "EGP")).toBe("150 ج له");
    expect(item("سكر")!.m).toMatchObject([{ qi: 10, c: 25, cc: "EGP", d: "25/11/2026" }]);
    expect(box(till.id).e.at(-1)).toMatchObject({ out: 100, inn: 0, d: "25/11/2026" });

    const converted = convertedForm(purchase, "pret", TODAY);
    expect(converted).toMatchObject({
      kind: "pret",
      pid: nader.id,
      lines: [{ n: "سكر", q: "10", p: "25" }],
      paid: "",
      box: "",
      note: "",
    });
    const back = save({ ...withLineField(converted, 0, "q", "2"), paid: "50", box: till.id });
    expect(back.no).toBe("مش-0001");
    expect(
      party(nader.id)
        .e.slice(2)
        .map((e) => [e.t, e.db, e.cr]),
    ).toEqual([
      ["مرتجع مشتريات رقم مش-0001", 50, 0],
      ["استلام مبلغ مرتجع مش-0001", 0, 50],
    ]);
    expect(balanceText(balanceOf(party(nader.id)), "EGP")).toBe("150 ج له");
    expect(itemBalance(item("سكر")!)).toBe(8);
    expect(box(till.id).e.at(-1)).toMatchObject({
      t: "استلام مرتجع مشتريات مش-0001 - نادر",
      inn: 50,
      out: 0,
    });
    expect(currentDocs().find((d) => d.id === purchase.id)).toEqual(purchase);
  });

  it.each([
    ["25/11/2026", "25/11/2026"],
    ["25-11-26", "25/11/2026"],
    ["٢٥/١١", "25/11/2026"],
    ["بكرة", TODAY],
  ])("the date %s posts as %s", (typed, posted) => {
    expect(postingDate(typed, new Date(2026, 2, 5))).toBe(posted);
  });
});

describe("vouchers and quotations", () => {
  it("an expense without an account posts only the box's outflow, and needs a box", () => {
    const till = openBox("الخزينة", 1000);
    const form = { ...emptyForm("pay", TODAY), recipient: "إيجار المحل", amount: "750" };
    expect(editorView(form, ctx())).toMatchObject({
      canSave: false,
      boxLabel: "خرج من أنهي خزينة؟ (مطلوب)",
      amountLabel: "المبلغ المصروف",
    });
    const doc = save({ ...form, box: till.id });
    expect(doc).toMatchObject({ no: "ص-0001", pid: "", pn: "إيجار المحل", eids: [], total: 750 });
    expect(box(till.id).e.at(-1)).toMatchObject({
      t: "سند صرف ص-0001 - إيجار المحل",
      out: 750,
      inn: 0,
    });
  });

  it("a quotation posts nothing and converts into an invoice form", () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const before = { slots: partiesSet.get(), stock: stockSet.get(), cash: cashSet.get() };
    const quote = save({
      ...emptyForm("qt", TODAY),
      pid: sami.id,
      lines: [{ n: "أرز", q: "2", p: "40" }],
      disc: "5",
      vat: true,
      paid: "20",
      note: "صالح أسبوع",
    });
    expect(quote).toMatchObject({ no: "ع-0001", eids: [], paid: 0, total: 85.5, ba: 0 });
    expect(quote.box).toBeUndefined();
    expect({ slots: partiesSet.get(), stock: stockSet.get(), cash: cashSet.get() }).toEqual(before);
    expect(convertedForm(quote, "inv", TODAY)).toMatchObject({
      kind: "inv",
      pid: sami.id,
      lines: [{ n: "أرز", q: "2", p: "40" }],
      disc: "5",
      vat: true,
      note: "",
      paid: "",
    });
  });
});

describe("nothing is half-posted", () => {
  function fillDues(): void {
    let n = localStorageLimit();
    const big = () => [{ id: "d-big", note: "x".repeat(n) }];
    while (sizeEstimate(big()) > localStorageLimit() - 40) n -= 10;
    expect(duesSet.apply(() => big())).toBe("");
  }

  it.each([
    ["the dues key is full", fillDues],
    ["the party was deleted", () => void partiesSet.apply(() => [[], [], []])],
  ])("refused when %s: no set changes", (_, spoil) => {
    const nader = addPartyNow(newSupplier("نادر", "EGP"));
    const form: DocForm = {
      ...emptyForm("pinv", TODAY),
      pid: nader.id,
      lines: [{ n: "سكر", q: "10", p: "25" }],
      appointment: { valid: true, value: { due: "1/4/2026", amt: 0 } },
    };
    const issue = draftOf(form, ctx(), TODAY)!;
    expect(issue.appointment).toEqual({ due: "1/4/2026", amt: 250 });
    spoil();
    const sets = [partiesSet, stockSet, cashSet, docsSet, seqSet, duesSet];
    const before = sets.map((set) => set.get());
    const result = issueDocument(issue.draft, issue.boxId, issue.appointment);
    expect(result.err).not.toBe("");
    expect(result.doc).toBeNull();
    expect(sets.map((set) => set.get())).toEqual(before);
  });

  it("an appointment from the widget makes one due that outlives the invoice", async () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const doc = save({
      ...invoiceForm(sami.id, ""),
      appointment: appointmentInput({
        ...APPOINTMENT_OFF,
        on: true,
        date: " 1/4/2026 ",
        time: "10:30",
        pre: 60,
        phone: "01012345678",
      }),
    });
    const dues = duesSet.get() as Record<string, unknown>[];
    expect(dues).toMatchObject([
      {
        party: sami.id,
        dir: "in",
        amt: 63.99,
        cur: "EGP",
        due: "1/4/2026",
        note: "عن فاتورة رقم ف-0001",
        st: "p",
        ref: doc.id,
        tm: "10:30",
        pre: 60,
      },
    ]);
    expect(party(sami.id).ph).toBe("01012345678");
    await remove(doc);
    expect(duesSet.get()).toEqual(dues);
  });

  it("an appointment the widget does not accept stops the save", () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const unread = { ...APPOINTMENT_OFF, on: true, date: "أول الشهر" };
    const form = { ...invoiceForm(sami.id, ""), appointment: appointmentInput(unread) };
    expect(editorView(form, ctx()).canSave).toBe(false);
  });
});

describe("the editor", () => {
  it("a blocked party or item stops an invoice until the owner lets that message pass", () => {
    const sami = addPartyNow({ ...newCustomer("سامي", "EGP")!, blk: true });
    const form = {
      ...emptyForm("inv", TODAY),
      pid: sami.id,
      lines: [{ n: "أرز", q: "1", p: "5" }],
    };
    expect(editorView(form, ctx())).toMatchObject({
      blockMessage: "الحساب سامي محظور",
      blocked: true,
      canSave: false,
    });
    const passed = { ...form, override: "الحساب سامي محظور" };
    expect(editorView(passed, ctx()).canSave).toBe(true);
    expect(editorView({ ...passed, kind: "qt" }, ctx()).blockMessage).toBe("");
  });

  it("shows each side only its parties, and a linked line loses its link when renamed", () => {
    const sami = addPartyNow(newCustomer("سامي", "EGP"));
    const nader = addPartyNow(newSupplier("نادر", "EGP"));
    const names = (kind: "inv" | "pinv" | "pay") =>
      editorView(emptyForm(kind), ctx()).partyOptions.map((p) => p.name);
    expect(names("inv")).toContain(sami.name);
    expect(names("inv")).not.toContain(nader.name);
    expect(names("pinv")).toEqual([nader.name]);
    expect(names("pay")).toEqual(expect.arrayContaining([sami.name, nader.name]));

    const rice: Item = { id: "i-rice", name: "أرز", unit: "", m: [], sp: 42 };
    const linked = withLineItem({ ...emptyForm("inv"), pid: sami.id }, 0, rice);
    expect(linked.lines[0]).toEqual({ n: "أرز", q: "1", p: "42", id: "i-rice" });
    expect(withLineItem({ ...emptyForm("pinv") }, 0, rice).lines[0]!.p).toBe("");
    expect(withLineName(linked, 0, "أرز بسمتي").lines[0]).toEqual({
      n: "أرز بسمتي",
      q: "1",
      p: "42",
    });
  });
});
