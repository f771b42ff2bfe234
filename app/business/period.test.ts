import { describe, expect, it } from "vitest";
import type { RateRecord } from "../accounts/rates";
import type { Cheque } from "../cheques/cheques";
import type { DocKind, DocLine, DocumentRecord } from "../documents/record";
import {
  chequeAlert,
  countableDocuments,
  inPeriod,
  lastSevenDays,
  periodFigures,
  recentDocuments,
  topItems,
  type Period,
} from "./period";

// Wednesday 10 June 2026.
const NOW = new Date(2026, 5, 10, 12, 0);
let seq = 0;
function doc(kind: DocKind, d: string, total: number, extra: Partial<DocumentRecord> = {}) {
  seq += 1;
  return {
    id: `doc${seq}`,
    kind,
    no: `N-${seq}`,
    d,
    pid: "p",
    pn: "سامي",
    cur: "EGP",
    lines: [],
    disc: 0,
    vr: 0,
    paid: 0,
    note: "",
    total,
    eids: [],
    bb: 0,
    ba: 0,
    ...extra,
  } satisfies DocumentRecord;
}
const line = (n: string, q: number, p: number): DocLine => ({ n, q, p });

describe("which documents count in a period", () => {
  it.each<[string, Period[], Period[]]>([
    ["10/6/2026", ["d", "w", "m", "y", "a"], []],
    ["4/6/2026", ["w", "m", "y", "a"], ["d"]],
    ["3/6/2026", ["m", "y", "a"], ["d", "w"]],
    ["31/5/2026", ["y", "a"], ["d", "w", "m"]],
    ["20/6/2026", ["m", "y", "a"], ["d", "w"]],
    ["10/6/2025", ["a"], ["d", "w", "m", "y"]],
    // A date without its year, or one that is no date, counts only under "all".
    ["10/6", ["a"], ["d", "w", "m", "y"]],
    ["31/2/2026", ["a"], ["d", "w", "m", "y"]],
  ])("%s", (d, inside, outside) => {
    for (const period of inside) expect(inPeriod(d, period, NOW), period).toBe(true);
    for (const period of outside) expect(inPeriod(d, period, NOW), period).toBe(false);
  });
});

describe("period figures", () => {
  const docs = [
    doc("inv", "1/6/2026", 300, { paid: 100 }),
    doc("inv", "2/6/2026", 50, { cur: "USD", paid: 50 }),
    doc("pinv", "3/6/2026", 200, { paid: 80 }),
    doc("rcpt", "5/6/2026", 40),
    doc("pay", "6/6/2026", 25),
    doc("qt", "6/6/2026", 999),
    doc("inv", "6/5/2026", 1000),
  ];

  it("sums sales, purchases, receipts and payments per currency with the paid parts", () => {
    const f = periodFigures(docs, "m", NOW);
    expect(Object.fromEntries(f.sales)).toEqual({ EGP: 300, USD: 50 });
    expect(f.invoices).toBe(2);
    expect(Object.fromEntries(f.purchases)).toEqual({ EGP: 200 });
    expect(Object.fromEntries(f.received)).toEqual({ EGP: 140, USD: 50 });
    expect(Object.fromEntries(f.paidOut)).toEqual({ EGP: 105 });
    expect(periodFigures(docs, "a", NOW).invoices).toBe(3);
  });

  it("draws seven days, today last, in the currency that sold the most", () => {
    const week = lastSevenDays(
      [
        doc("inv", "10/6/2026", 70),
        doc("inv", "4/6/2026", 30),
        doc("inv", "3/6/2026", 5000),
        doc("inv", "9/6/2026", 20, { cur: "USD" }),
      ],
      NOW,
      "EGP",
    );
    expect(week.cur).toBe("EGP");
    expect(week.bars.map((b) => b.day)).toEqual([
      "4/6/2026",
      "5/6/2026",
      "6/6/2026",
      "7/6/2026",
      "8/6/2026",
      "9/6/2026",
      "10/6/2026",
    ]);
    expect(week.bars.map((b) => b.total)).toEqual([30, 0, 0, 0, 0, 0, 70]);
  });
});

describe("best sellers across currencies", () => {
  const rate: RateRecord = { d: "1/6/2026", EGP: 50, KWD: 0 };

  it("converts every line to the base currency instead of adding pounds and dollars", () => {
    const top = topItems(
      [
        doc("inv", "2/6/2026", 0, { lines: [line("أرز", 10, 40), line("سكر", 1, 100)] }),
        // 10 dollars of tea are 500 pounds: more than the 400 pounds of rice.
        doc("inv", "3/6/2026", 0, { cur: "USD", lines: [line("شاي", 1, 10)] }),
        doc("inv", "4/6/2026", 0, { cur: "KWD", lines: [line("بن", 1, 1000)] }),
      ],
      "m",
      NOW,
      rate,
      "EGP",
    );
    expect(top.items.map((i) => [i.name, i.value, Math.round(i.share)])).toEqual([
      ["شاي", 500, 100],
      ["أرز", 400, 80],
      ["سكر", 100, 20],
    ]);
    // The dinar line cannot be converted: left out and reported.
    expect(top.missing).toBe(true);
  });

  it("keeps the five largest, summed per name over the period's invoices only", () => {
    const docs = [
      doc("inv", "2/6/2026", 0, {
        lines: ["a", "b", "c", "d", "e", "f"].map((n, i) => line(n, 1, 10 + i)),
      }),
      doc("inv", "3/6/2026", 0, { lines: [line("a", 1, 100)] }),
      doc("pinv", "3/6/2026", 0, { lines: [line("z", 1, 9999)] }),
      doc("inv", "3/5/2026", 0, { lines: [line("y", 1, 9999)] }),
    ];
    const top = topItems(docs, "m", NOW, null, "EGP");
    expect(top.items.map((i) => i.name)).toEqual(["a", "f", "e", "d", "c"]);
    expect(top.missing).toBe(false);
  });
});

describe("last documents and cheque alerts", () => {
  it("lists the last five documents newest first and skips unreadable records", () => {
    const stored: unknown[] = [1, 2, 3, 4, 5, 6].map((i) => doc("inv", `${i}/6/2026`, i));
    stored.push({ kind: "nope" }, null);
    const recent = recentDocuments(countableDocuments(stored));
    expect(recent.map((r) => r.doc.total)).toEqual([6, 5, 4, 3, 2]);
    expect(recent[0]?.label).toBe("فاتورة بيع");
  });

  it("alerts for pending cheques due within seven days or overdue", () => {
    const cheque = (id: string, due: string, st: Cheque["st"] = "p"): Cheque => ({
      id,
      no: id,
      dir: "in",
      party: "p",
      bank: "",
      amt: 5000,
      cur: "EGP",
      due,
      st,
      note: "",
      d: "1/6/2026",
    });
    const alert = chequeAlert(
      [
        cheque("in7", "17/6/2026"),
        cheque("in8", "18/6/2026"),
        cheque("late", "1/6/2026"),
        cheque("cleared", "11/6/2026", "c"),
      ],
      NOW,
    );
    expect(alert?.count).toBe(2);
    expect(alert?.first.map((c) => c.id)).toEqual(["late", "in7"]);
    expect(chequeAlert([cheque("in8", "18/6/2026")], NOW)).toBeNull();
  });
});
