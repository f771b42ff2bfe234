import { describe, expect, it } from "vitest";
import {
  AMOUNT_REFUSED,
  type CashBox,
  type CashEntry,
  appendCashEntry,
  boxBalance,
  boxRunningBalances,
  canTransfer,
  countDifference,
  countText,
  countableBoxes,
  entryDeletionText,
  ledgerCashEntry,
  lenientAmount,
  manualEntry,
  newBox,
  prependCashEntry,
  quickAddEntry,
  readBoxes,
  toggleStar,
  transfer,
} from "./cash";

const entry = (id: string, inn: number, out = 0, extra: Partial<CashEntry> = {}): CashEntry => ({
  id,
  d: "1/1/2026",
  t: "حركة " + id,
  inn,
  out,
  ...extra,
});

const box = (id: string, entries: CashEntry[] = [], extra: Partial<CashBox> = {}): CashBox => ({
  id,
  name: "خزنة " + id,
  cur: "EGP",
  e: entries,
  ...extra,
});

describe("balances", () => {
  it.each([
    [
      "three inflows of 0.004 round away at each step",
      [entry("a", 0.004), entry("b", 0.004), entry("c", 0.004)],
      [0, 0, 0],
    ],
    ["0.1 + 0.2 is exactly 0.3", [entry("a", 0.1), entry("b", 0.2)], [0.1, 0.3]],
    ["outflows below zero", [entry("a", 100), entry("b", 0, 250.5)], [100, -150.5]],
    ["halves go up", [entry("a", 0.005)], [0.01]],
  ])("%s", (_, entries, running) => {
    const b = box("k1", entries);
    expect(boxRunningBalances(b)).toEqual(running);
    expect(boxBalance(b)).toBe(running[running.length - 1]);
  });

  it("is 0 without entries", () => {
    expect(boxBalance(box("k1"))).toBe(0);
  });

  it("reads entries an older writer stored without amounts as 0", () => {
    const boxes = readBoxes([
      { id: "k1", name: "x", cur: "EGP", e: [{ id: "e1", d: "1/1", t: "x", inn: 5 }] },
      7,
    ]);
    expect(boxes).toHaveLength(1);
    expect(boxBalance(boxes[0]!)).toBe(5);
  });
});

describe("changes build new records", () => {
  const boxes = [box("k1", [entry("a", 10)]), box("k2")];

  it("appends to the one box and leaves the rest as they were", () => {
    const next = appendCashEntry(boxes, "k1", entry("b", 0, 3));
    expect(next[0]!.e.map((e) => e.id)).toEqual(["a", "b"]);
    expect(next[1]).toBe(boxes[1]);
    expect(boxes[0]!.e).toHaveLength(1);
  });

  it("does nothing when posting to a box that is gone", () => {
    expect(appendCashEntry(boxes, "gone", entry("b", 1))).toBe(boxes);
  });

  it("puts a later opening balance first", () => {
    const next = prependCashEntry(boxes, "k1", entry("o", 500));
    expect(next![0]!.e.map((e) => e.id)).toEqual(["o", "a"]);
  });

  it("toggles a star on and off", () => {
    const on = toggleStar(boxes, "k1", "a")!;
    expect(on[0]!.e[0]!.hl).toBe(true);
    const off = toggleStar(on, "k1", "a")!;
    expect("hl" in off[0]!.e[0]!).toBe(false);
  });
});

describe("newBox", () => {
  it("opens with one opening entry when a balance is given", () => {
    const b = newBox({ name: "  الخزينة ", ty: "cash", cur: "EGP", opening: 5000 }, "5/3/2026");
    expect(typeof b).toBe("object");
    const created = b as CashBox;
    expect(created.id).toMatch(/^k-/);
    expect(created.name).toBe("الخزينة");
    expect(created.e).toEqual([
      expect.objectContaining({ d: "5/3/2026", t: "رصيد افتتاحي", inn: 5000, out: 0 }),
    ]);
  });

  it("needs a name and opens empty without a balance", () => {
    expect(newBox({ name: " ", ty: "bank", cur: "USD", opening: 0 }, "1/1")).toBe(
      "اكتب اسم الحساب.",
    );
    expect(
      (newBox({ name: "بنك", ty: "bank", cur: "USD", opening: 0 }, "1/1") as CashBox).e,
    ).toEqual([]);
  });
});

describe("transfer", () => {
  const usd = box("k1", [entry("a", 1000)], { name: "بنك دولار", cur: "USD", ty: "bank" });
  const egp = box("k2", [], { name: "الخزينة" });
  const egp2 = box("k3", [], { name: "محفظة" });

  it("across currencies takes the received amount", () => {
    const next = transfer(
      [usd, egp],
      { from: "k1", to: "k2", sent: 100, received: 4850 },
      "5/3/2026",
    );
    expect(Array.isArray(next)).toBe(true);
    const [from, to] = next as CashBox[];
    expect(from!.e[1]).toMatchObject({ t: "تحويل إلى الخزينة", out: 100, inn: 0, d: "5/3/2026" });
    expect(to!.e[0]).toMatchObject({ t: "تحويل من بنك دولار", inn: 4850, out: 0, d: "5/3/2026" });
    expect(boxBalance(from!)).toBe(900);
  });

  it("within one currency receives what was sent, whatever was typed", () => {
    const next = transfer(
      [egp, egp2],
      { from: "k2", to: "k3", sent: 70, received: 1 },
      "1/1",
    ) as CashBox[];
    expect(next[1]!.e[0]!.inn).toBe(70);
  });

  it.each([
    ["same box", { from: "k1", to: "k1", sent: 10, received: 10 }],
    ["nothing sent", { from: "k1", to: "k2", sent: 0, received: 10 }],
    ["nothing received across currencies", { from: "k1", to: "k2", sent: 10, received: 0 }],
    ["a box that is gone", { from: "k1", to: "k9", sent: 10, received: 10 }],
  ])("is refused for %s", (_, form) => {
    expect(canTransfer([usd, egp], form)).toBe(false);
    expect(typeof transfer([usd, egp], form, "1/1")).toBe("string");
  });
});

describe("manualEntry", () => {
  const form = { kind: "in" as const, d: " 5/3 ", t: " تحصيل ", phone: "", amount: "500", cat: "" };

  it.each([
    ["-500", AMOUNT_REFUSED],
    ["0", AMOUNT_REFUSED],
    ["abc", AMOUNT_REFUSED],
  ])("refuses the amount %s", (amount, message) => {
    expect(manualEntry({ ...form, amount })).toBe(message);
  });

  it("needs a description", () => {
    expect(manualEntry({ ...form, t: "  " })).toBe("اكتب البيان.");
  });

  it("adds the phone to the text and keeps the category only on an outflow", () => {
    expect(manualEntry({ ...form, phone: "0100", cat: "إيجار" })).toMatchObject({
      d: "5/3",
      t: "تحصيل · موبايل 0100",
      inn: 500,
      out: 0,
    });
    expect("cat" in (manualEntry({ ...form, cat: "إيجار" }) as CashEntry)).toBe(false);
    expect(manualEntry({ ...form, kind: "out", amount: "١٢٠٠", cat: "إيجار" })).toMatchObject({
      inn: 0,
      out: 1200,
      cat: "إيجار",
    });
  });
});

describe("quick add and the lenient amount reader", () => {
  it.each([
    ["1,250.50 ج", 1250.5],
    ["-300", 300],
    ["٤٥٠", 450],
    ["", 0],
    ["abc", 0],
  ])("%j reads as %s", (text, value) => {
    expect(lenientAmount(text)).toBe(value);
  });

  it("takes the inflow when there is one, else the outflow", () => {
    expect(quickAddEntry({ d: "1/1", t: "x", inn: "", out: "40" })).toMatchObject({
      inn: 0,
      out: 40,
    });
    expect(quickAddEntry({ d: "1/1", t: "x", inn: "10", out: "" })).toMatchObject({
      inn: 10,
      out: 0,
    });
    expect(quickAddEntry({ d: "1/1", t: " ", inn: "10", out: "" })).toBeNull();
  });
});

describe("cash count", () => {
  const till = box("k1", [entry("a", 1000), entry("b", 0, 250.25)]);
  it.each([
    [749.75, "مطابق"],
    [800, "زيادة 50.25"],
    [700, "عجز 49.75"],
  ])("counted %s → %s", (counted, text) => {
    expect(countText(countDifference(counted, till))).toBe(text);
  });

  it("counts tills only, not bank accounts or wallets", () => {
    const boxes = [
      till,
      box("k2", [], { ty: "bank" }),
      box("k3", [], { ty: "wallet" }),
      box("k4", [], { ty: "cash" }),
    ];
    expect(countableBoxes(boxes).map((b) => b.id)).toEqual(["k1", "k4"]);
  });
});

describe("texts", () => {
  it("describes a deleted entry for the audit trail", () => {
    const b = box("k1", [], { name: "الخزينة" });
    expect(entryDeletionText(b, entry("a", 1500, 0, { t: "تحصيل" }), "ج")).toBe(
      "الخزينة: تحصيل داخل 1,500 ج",
    );
    expect(entryDeletionText(b, entry("a", 0, 20, { t: "نولون" }), "$")).toBe(
      "الخزينة: نولون خارج 20 $",
    );
  });

  it("writes the box entry of a ledger posting with a link to it", () => {
    const name = "عميل تجريبي (احذفه واكتب عملاءك)";
    expect(ledgerCashEntry(name, { id: "e-1", d: "5/3", t: "دفعة", db: 0, cr: 300 })).toMatchObject(
      {
        d: "5/3",
        t: "قبض من عميل تجريبي (احذفه واكتب عملاءك): دفعة",
        inn: 300,
        out: 0,
        le: "e-1",
      },
    );
    expect(ledgerCashEntry("مورد", { id: "e-2", d: "", t: "", db: 75, cr: 0 })).toMatchObject({
      t: "دفع إلى مورد",
      inn: 0,
      out: 75,
    });
  });
});
