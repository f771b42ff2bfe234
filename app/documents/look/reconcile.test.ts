import { describe, expect, it } from "vitest";
import type { Entry, Party } from "../../accounts/records";
import type { Item } from "../../stock/items";
import type { CashBox } from "../../money/cash";
import type { DocumentRecord } from "../record";
import { doc } from "./fixtures";
import { reconcileDocuments } from "./reconcile";

const entry = (id: string, db: number, cr: number): Entry => ({
  id,
  d: "5/3/2026",
  t: "",
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});

// The golden invoice: 113.99 owed, 50 paid into the box, one line of stock.
const INVOICE = doc({ box: "b1", ceid: "c1" });
const SAMI: Party = {
  id: "p1",
  name: "سامي",
  cur: "EGP",
  e: [entry("e1", 113.99, 0), entry("e2", 0, 50)],
};
const BOX: CashBox = {
  id: "b1",
  name: "الخزينة",
  cur: "EGP",
  e: [{ id: "c1", d: "5/3/2026", t: "", inn: 50, out: 0 }],
};
const RICE: Item = {
  id: "i1",
  name: "أرز",
  unit: "",
  m: [{ id: "mv-doc1-0", d: "5/3/2026", t: "", qi: 0, qo: 3 }],
};

function check(
  docs: readonly DocumentRecord[],
  {
    parties = [SAMI],
    boxes = [BOX],
    items = [RICE],
  }: { parties?: Party[]; boxes?: CashBox[]; items?: Item[] } = {},
) {
  return reconcileDocuments(docs, parties, boxes, items);
}

describe("reconciliation", () => {
  it("finds an issued invoice whole", () => {
    expect(check([INVOICE])).toEqual({ issues: [], info: [], ok: 1, n: 1 });
  });

  it.each([
    [
      "an entry deleted by hand",
      { parties: [{ ...SAMI, e: [SAMI.e[0]!] }] },
      "قيد في حساب سامي ناقص",
    ],
    [
      "an entry changed",
      { parties: [{ ...SAMI, e: [entry("e1", 100, 0), SAMI.e[1]!] }] },
      "مبلغ القيد في حساب سامي مختلف عن المستند",
    ],
    ["the party gone", { parties: [] }, "العميل/المورد مش موجود"],
    ["the box gone", { boxes: [] }, "الخزنة مش موجودة"],
    ["the box entry gone", { boxes: [{ ...BOX, e: [] }] }, "حركة الخزنة الخزينة ناقصة"],
    [
      "the box entry changed",
      { boxes: [{ ...BOX, e: [{ ...BOX.e[0]!, inn: 40 }] }] },
      "مبلغ حركة الخزنة مختلف عن المستند",
    ],
    ["the stock move gone", { items: [{ ...RICE, m: [] }] }, "1 صنف حركته ناقصة في المخزن"],
  ])("reports %s", (_, world, problem) => {
    const result = check([INVOICE], world);
    expect(result.ok).toBe(0);
    expect(result.issues).toEqual([
      {
        id: "doc1",
        title: "فاتورة",
        who: "سامي",
        no: "ف-0001",
        cur: "EGP",
        total: 113.99,
        bad: [problem],
      },
    ]);
  });

  it("allows a piastre of difference", () => {
    const close = { ...SAMI, e: [entry("e1", 113.98, 0), SAMI.e[1]!] };
    expect(check([INVOICE], { parties: [close] }).ok).toBe(1);
  });

  it("counts a voucher without a party and a payment without a box as matching, with remarks", () => {
    const expense = doc({
      id: "v1",
      kind: "pay",
      no: "ص-0001",
      pid: "",
      pn: "إيجار المحل",
      lines: [],
      total: 750,
      paid: 0,
      eids: [],
      box: "b1",
      ceid: "c2",
    });
    const boxes = [{ ...BOX, e: [...BOX.e, { id: "c2", d: "", t: "", inn: 0, out: 750 }] }];
    const unboxed = doc({ id: "doc2", no: "ف-0002", paid: 30, eids: [] });
    const rice = { ...RICE, m: [...RICE.m, { id: "mv-doc2-0", d: "", t: "", qi: 0, qo: 3 }] };
    const result = check([INVOICE, expense, unboxed], { boxes, items: [rice] });
    expect(result).toMatchObject({ ok: 3, n: 3, issues: [] });
    expect(result.info.map((row) => [row.no, row.bad])).toEqual([
      ["ص-0001", ["من غير عميل/مورد"]],
      ["ف-0002", ["مدفوع 30 من غير خزنة"]],
    ]);
  });

  it("checks each side of a purchase and a sales return", () => {
    const purchase = doc({
      id: "p",
      kind: "pinv",
      total: 250,
      paid: 100,
      eids: ["x1", "x2"],
      lines: [],
    });
    const ret = doc({ id: "r", kind: "sret", total: 40, paid: 40, eids: ["x3", "x4"], lines: [] });
    const supplier: Party = {
      ...SAMI,
      e: [entry("x1", 0, 250), entry("x2", 100, 0), entry("x3", 0, 40), entry("x4", 40, 0)],
    };
    expect(check([purchase, ret], { parties: [supplier] }).issues).toEqual([]);
    const swapped = { ...supplier, e: [entry("x1", 250, 0), ...supplier.e.slice(1)] };
    expect(check([purchase, ret], { parties: [swapped] }).issues.map((r) => r.id)).toEqual(["p"]);
  });
});
