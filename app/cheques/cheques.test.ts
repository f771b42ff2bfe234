import { describe, expect, it } from "vitest";
import type { Party } from "../accounts/records";
import {
  CHEQUE_FORM_REFUSED,
  type Cheque,
  bankGroups,
  chequeTasks,
  clearingText,
  detailLine,
  dueGroups,
  ledgerChequeLine,
  listOrder,
  newCheque,
  pendingTotals,
  readCheques,
  sumsText,
} from "./cheques";

// 16 December 2026, mid-morning: the due dates below count from this day.
const NOW = new Date(2026, 11, 16, 10);
const SYMBOLS: Record<string, string> = { EGP: "ج", USD: "$" };
const symbol = (cur: string) => SYMBOLS[cur] ?? cur;

function chq(fields: Partial<Cheque> & { id: string }): Cheque {
  return {
    no: "",
    dir: "in",
    party: "c-1",
    bank: "",
    amt: 100,
    cur: "EGP",
    due: "",
    st: "p",
    note: "",
    d: "1/12/2026",
    ...fields,
  };
}

describe("the new cheque form", () => {
  const party: Party = { id: "c-1", name: "سعاد", cur: "USD", e: [] };
  const form = {
    dir: "out" as const,
    party: "c-1",
    no: " 77 ",
    bank: " بنك مصر ",
    amt: "١٥٠٠",
    due: " 25/12/2026 ",
    note: "  ",
  };

  it("makes a pending cheque in the party's currency, trimmed, dated with the year", () => {
    const made = newCheque(form, party, NOW) as Cheque;
    expect(made).toMatchObject({
      no: "77",
      dir: "out",
      party: "c-1",
      bank: "بنك مصر",
      amt: 1500,
      cur: "USD",
      due: "25/12/2026",
      st: "p",
      note: "",
      d: "16/12/2026",
    });
    expect(made.id).toMatch(/^q-/);
  });

  it.each([
    ["no party", undefined, "500"],
    ["a zero amount", party, "0"],
    ["a negative amount", party, "-5"],
    ["no amount", party, ""],
  ])("refuses %s", (_, who, amt) => {
    expect(newCheque({ ...form, amt }, who, NOW)).toBe(CHEQUE_FORM_REFUSED);
  });
});

describe("reading the stored register", () => {
  it("skips records without an id and fills missing fields", () => {
    const read = readCheques([null, { no: "1" }, { id: "q-1", amt: "x", st: "z", dir: "out" }]);
    expect(read).toEqual([
      chq({ id: "q-1", amt: 0, st: "p", dir: "out", party: "", cur: "", d: "" }),
    ]);
    expect(readCheques("garbage")).toEqual([]);
  });
});

describe("texts of a cheque", () => {
  it.each([
    [{ dir: "in", no: "123", bank: "بنك مصر" }, "تحصيل شيك رقم 123 - بنك مصر"],
    [{ dir: "out", no: "", bank: "بنك مصر" }, "صرف شيك - بنك مصر"],
    [{ dir: "in", no: "9", bank: "" }, "تحصيل شيك رقم 9"],
  ] as const)("clearing text of %o", (fields, text) => {
    expect(clearingText(chq({ id: "q", ...fields }))).toBe(text);
  });

  it.each([
    [
      { no: "5", bank: "الأهلي", due: "23/12/2026" },
      "شيك 5 - الأهلي - استحقاق 23/12/2026 - معلّق - يستحق خلال 7 يوم",
    ],
    [{ no: "5", due: "24/12/2026" }, "شيك 5 - استحقاق 24/12/2026 - معلّق"],
    [{ due: "16/12/2026" }, "استحقاق 16/12/2026 - معلّق - يستحق خلال 0 يوم"],
    [{ due: "10/12/2026" }, "استحقاق 10/12/2026 - معلّق - متأخر"],
    [{ due: "10/12/2026", st: "b" }, "استحقاق 10/12/2026 - مرتجع"],
    [{ due: "10/12/2026", st: "c" }, "استحقاق 10/12/2026 - تم التحصيل / الصرف"],
    [{ due: "قريب" }, "استحقاق قريب - معلّق"],
  ] as const)("detail line of %o", (fields, text) => {
    expect(detailLine(chq({ id: "q", ...fields }), NOW)).toBe(text);
  });

  it.each([
    [
      { dir: "in", no: "5", bank: "الأهلي", due: "1/1/2027" },
      "شيك مستلم رقم 5 - الأهلي - استحقاق 1/1/2027",
    ],
    [{ dir: "out" }, "شيك مدفوع - من غير تاريخ استحقاق"],
  ] as const)("ledger line of %o", (fields, text) => {
    expect(ledgerChequeLine(chq({ id: "q", ...fields }))).toBe(text);
  });
});

describe("totals and the portfolio", () => {
  const register = [
    chq({ id: "a", amt: 1000.1, due: "1/12/2026", bank: "مصر" }),
    chq({ id: "b", amt: 2000.2, due: "20/12/2026", bank: "الأهلي" }),
    chq({ id: "c", amt: 50, cur: "USD", due: "5/1/2027", dir: "out", bank: "مصر" }),
    chq({ id: "d", amt: 300, due: "1/3/2027", dir: "out" }),
    chq({ id: "e", amt: 70, due: "" }),
    chq({ id: "f", amt: 999, due: "17/12/2026", st: "b" }),
    chq({ id: "g", amt: 888, due: "17/12/2026", st: "c" }),
  ];

  it("sums only pending cheques per currency and side", () => {
    const { inn, out } = pendingTotals(register);
    expect(sumsText(inn, symbol)).toBe("3,070.3 ج");
    expect(sumsText(out, symbol)).toBe("50 $ + 300 ج");
    expect(sumsText(pendingTotals([]).inn, symbol)).toBe("0");
  });

  it("groups by due bucket in the fixed order, leaving out empty buckets", () => {
    const groups = dueGroups(register, NOW);
    expect(groups.map((g) => [g.name, g.cheques.map((c) => c.id), g.overdue])).toEqual([
      ["متأخر", ["a"], true],
      ["خلال 7 أيام", ["b"], false],
      ["من 8 لـ 30 يوم", ["c"], false],
      ["بعد 30 يوم", ["d"], false],
      ["بدون تاريخ", ["e"], false],
    ]);
    expect(groups[2]!.inn.size).toBe(0);
    expect(dueGroups([register[5]!, register[6]!], NOW)).toEqual([]);
  });

  it("groups by bank in Arabic order with the unnamed bank among them", () => {
    const groups = bankGroups(register);
    expect(groups.map((g) => [g.name, g.cheques.map((c) => c.id)])).toEqual([
      ["الأهلي", ["b"]],
      ["بدون بنك", ["d", "e"]],
      ["مصر", ["a", "c"]],
    ]);
    expect(sumsText(groups[2]!.inn, symbol)).toBe("1,000.1 ج");
    expect(sumsText(groups[2]!.out, symbol)).toBe("50 $");
  });

  it("lists by due date, undated cheques after every dated one", () => {
    expect(listOrder(register, NOW).map((c) => c.id)).toEqual(["a", "f", "g", "b", "c", "d", "e"]);
  });
});

describe("task entries", () => {
  const names = (id: string) => (id === "c-1" ? "سعاد" : "?");

  it.each([
    ["23/12/2026", "in", "شيك وارد مستحق قريب: سعاد", "بعد 7 يوم", 2, 443],
    ["17/12/2026", "out", "شيك صادر مستحق قريب: سعاد", "بعد 1 يوم", 1, 449],
    ["16/12/2026", "in", "شيك وارد مستحق قريب: سعاد", "النهاردة", 1, 450],
    ["6/12/2026", "in", "شيك وارد استحقه عدى: سعاد", "متأخر 10 يوم", 1, 910],
  ] as const)("due %s gives one entry", (due, dir, title, when, urgency, score) => {
    const tasks = chequeTasks(
      [chq({ id: "q", no: "123", amt: 5000, due, dir })],
      names,
      symbol,
      NOW,
    );
    expect(tasks).toEqual([
      { title, detail: "شيك 123 · 5,000 ج · " + when, urgency, screen: "chq", score },
    ]);
  });

  it("leaves out cheques due in 8 days, undated, returned or cleared", () => {
    const quiet = [
      chq({ id: "a", due: "24/12/2026" }),
      chq({ id: "b", due: "" }),
      chq({ id: "c", due: "17/12/2026", st: "b" }),
      chq({ id: "d", due: "17/12/2026", st: "c" }),
    ];
    expect(chequeTasks(quiet, names, symbol, NOW)).toEqual([]);
  });
});
