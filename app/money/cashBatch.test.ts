import { describe, expect, it } from "vitest";
import type { CashBox } from "./cash";
import {
  batchEntries,
  batchRow,
  batchTotals,
  parsePasted,
  withRows,
  withoutBatch,
  withoutRow,
} from "./cashBatch";

describe("parsePasted", () => {
  it("reads the placeholder's two lines as two rows", () => {
    expect(parsePasted("نولون شحن 500\nعمال 1200")).toEqual([
      { t: "نولون شحن", a: 500 },
      { t: "عمال", a: 1200 },
    ]);
  });

  it.each([
    ["separators", "كهربا: 300\r\nمياه - 45.5\rغاز – 1,200", [300, 45.5, 1200]],
    ["Arabic-Indic digits", "إيجار ٢٥٠٠", [2500]],
    ["no description, zero amount, no amount", "500\nشاي 0\nبدون مبلغ\n\n", []],
    ["a dash is a separator, not a sign", "خصم -50", [50]],
    ["an amount with other characters", "عمال 1200ج\nشاي .5", []],
  ])("%s", (_, block, amounts) => {
    expect(parsePasted(block).map((r) => r.a)).toEqual(amounts);
  });
});

describe("batch", () => {
  const box: CashBox = {
    id: "k1",
    name: "الخزينة",
    cur: "EGP",
    e: [{ id: "e", d: "", t: "x", inn: 1000, out: 0 }],
  };
  const out = batchRow({ k: "out", d: "5/3", cat: "مرتبات وعمال" }, "عمال", 1200);
  const inn = batchRow({ k: "in", d: "5/3", cat: "مرتبات وعمال" }, "تحصيل", 300.5);

  it("keeps the category only on outflows and totals the balance after posting", () => {
    expect(inn.cat).toBe("");
    expect(batchTotals(box, [out, inn])).toEqual({ inn: 300.5, out: 1200, after: 100.5 });
    expect(batchEntries([out, inn])).toEqual([
      expect.objectContaining({ t: "عمال", inn: 0, out: 1200, cat: "مرتبات وعمال" }),
      expect.objectContaining({ t: "تحصيل", inn: 300.5, out: 0 }),
    ]);
    expect("cat" in batchEntries([inn])[0]!).toBe(false);
  });

  it("adds, removes a row and clears per box", () => {
    const batches = withRows(withRows({}, "k1", [out]), "k2", [inn]);
    expect(withoutRow(batches, "k1", out.id)).toEqual({ k1: [], k2: [inn] });
    expect(withoutBatch(batches, "k2")).toEqual({ k1: [out] });
  });
});
