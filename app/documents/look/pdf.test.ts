import { describe, expect, it } from "vitest";
import { doc } from "./fixtures";
import { documentPaintable } from "./pdf";

describe("the document's PDF content", () => {
  it("an English invoice: labels, lines, sums with the total last, then the balance", () => {
    const paintable = documentPaintable(doc(), "en", true, "مخازن الأمل");
    expect(paintable).toMatchObject({
      lg: "en",
      title: "Invoice",
      meta: ["No.: ف-0001", "Date: 5/3/2026", "سامي"],
      sign: ["Accountant signature", "Other party signature and approval"],
      qr: "مخازن الأمل | #ف-0001 | 5/3/2026 | 113.99 EGP | سامي",
      qrNote: "Invoice reference code (from Kelvora, not the tax authority e-invoice code)",
    });
    expect(paintable.blocks).toEqual([
      { k: "text", s: "Bill to: سامي" },
      {
        k: "table",
        head: ["#", "Item", "Quantity", "Price", "Total"],
        w: [0.07, 0.43, 0.16, 0.16, 0.18],
        rows: [[1, "أرز", "3", "40", "120"]],
      },
      {
        k: "kv",
        strong: true,
        items: [
          ["Subtotal", "120 ج"],
          ["Discount", "- 20.01 ج"],
          ["VAT 14%", "14 ج"],
          ["Paid", "50 ج"],
          ["Balance due on invoice", "63.99 ج"],
          ["Invoice total", "113.99 ج"],
        ],
      },
      {
        k: "kv",
        items: [
          ["Balance before invoice", "0 ج"],
          ["Balance after invoice", "63.99 ج Owes us"],
        ],
      },
    ]);
  });

  it("a payment voucher: the amount, what for, no balance without a party", () => {
    const pay = doc({ kind: "pay", pid: "", pn: "", lines: [], total: 750, note: "إيجار" });
    expect(documentPaintable(pay, "ar", true, "x").blocks).toEqual([
      { k: "text", s: "صرفنا إلى: -" },
      { k: "kv", items: [["المبلغ المصروف", "750 ج"]] },
      { k: "text", s: "عن: إيجار" },
    ]);
  });
});
