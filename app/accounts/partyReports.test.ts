import { describe, expect, it } from "vitest";
import { balanceOf } from "./balance";
import { dayOf, dayText } from "./dates";
import {
  DEFAULT_STATEMENT_FILTER,
  balancesReport,
  collectionDate,
  collectionText,
  consolidatedReport,
  debtAgeingReport,
  oldestText,
  receivables,
  receivablesReport,
  reliabilityReport,
  statementGroups,
  statementIssue,
  type ReportInputs,
} from "./partyReports";
import type { RateRecord } from "./rates";
import type { Entry, Party } from "./records";

const NOW = new Date(2026, 4, 10, 14, 5); // 10/5/2026 14:05
const ago = (n: number): string => dayText(dayOf(NOW) - n);

let seq = 0;
function entry(d: string, db: number, cr: number): Entry {
  seq += 1;
  return { id: "e-" + seq, d, t: "", db, cr, qi: 0, qo: 0, p: 0 };
}
const debit = (d: string, a: number) => entry(d, a, 0);
const credit = (d: string, a: number) => entry(d, 0, a);

function customer(id: string, cur: string, e: Entry[], ph?: string): Party {
  return { id, name: id, cur, e, ...(ph ? { ph } : {}) };
}
function supplier(id: string, cur: string, e: Entry[]): Party {
  return { id, name: id, cur, e, k: "s" };
}

const RATE: RateRecord = { d: "1/5/2026", EGP: 50, KWD: 0 };

function inputs(parties: Party[], over: Partial<ReportInputs> = {}): ReportInputs {
  return { parties, rate: RATE, base: "EGP", terms: {}, now: NOW, ...over };
}

describe("one balance rule in every report", () => {
  // Each 0.004 rounds away on the ledger; summed first they would make 0.01.
  const crumbs = () =>
    customer("فتات", "EGP", [debit("", 0.004), debit("", 0.004), debit("", 0.004)]);

  it("shows the ledger's balance in the balances, consolidated and statement views", () => {
    const party = crumbs();
    expect(balanceOf(party)).toBe(0);
    const bal = balancesReport(inputs([party]), "");
    expect(bal.secs[0]!.rows[0]!.slice(3, 5)).toEqual(["0", "متزن"]);
    const asOf = balancesReport(inputs([party]), "1/5/2026");
    expect(asOf.secs[0]!.rows[0]![3]).toBe("0");
    const cons = consolidatedReport(inputs([party]), "");
    expect(cons.secs[0]!.rows[0]!.slice(3)).toEqual(["0", "متزن"]);
    const groups = statementGroups([party], { ...DEFAULT_STATEMENT_FILTER, owing: false }, NOW);
    expect(groups[0]!.lines[0]!.bal).toBe(0);
    expect(statementGroups([party], DEFAULT_STATEMENT_FILTER, NOW)).toEqual([]);
    expect(debtAgeingReport(inputs([party])).secs[0]!.rows).toEqual([]);
  });
});

describe("the balances report", () => {
  const parties = () => [
    customer(
      "أحمد",
      "EGP",
      [debit("1/4/2026", 1000), credit("20/4/2026", 400), debit("20/5/2026", 99)],
      "0100",
    ),
    customer("كويتي", "KWD", [debit("", 10)]),
    supplier("مورد", "USD", [credit("1/3/2026", 30)]),
  ];

  it("takes entries up to the as-of date, converts to the base currency and notes missing rates", () => {
    const report = balancesReport(inputs(parties()), "30/4/2026");
    expect(report.sub).toBe("الأرصدة حتى 30/4/2026");
    const [customers, suppliers] = report.secs;
    expect(customers!.head.at(-1)).toBe("بالجنيه ج");
    expect(customers!.rows).toEqual([
      ["أحمد", "0100", "جنيه", "600", "عليه (لنا)", "1/5/2026 (تقديري)", "600"],
      ["كويتي", "-", "دينار", "10", "عليه (لنا)", "-", "0"],
    ]);
    expect(customers!.foot).toEqual(["الإجمالي", "", "", "", "", "", "600"]);
    expect(suppliers!.rows).toEqual([["مورد", "-", "دولار", "-30", "له (علينا)", "-1,500"]]);
    expect(report.notes).toContain(
      "فيه 1 بند بعملة ما ليها سعر صرف مسجل، فاتحسب صفر. سجّل الأسعار من تبويب أسعار الصرف.",
    );
    expect(report.notes.at(-1)).toBe(
      "كل المبالغ بالجنيه حسب آخر سعر صرف مسجل، إلا لو اتكتب غير كده. التواريخ بدون سنة بتتحسب على السنة الحالية.",
    );
  });

  it.each([
    ["no terms: an estimate from 30 days", {}, "1/5/2026 (تقديري)"],
    ["an agreed default", { def: 10 }, "11/4/2026"],
    ["the customer's own term", { per: { أحمد: 5 } }, "6/4/2026"],
    ["a date typed by hand", { ov: { أحمد: "15/6" } }, "15/6 (معدّل)"],
  ])("collection date: %s", (_name, terms, expected) => {
    const party = parties()[0]!;
    const asOf = dayOf(new Date(2026, 3, 30));
    expect(collectionText(collectionDate(party, terms, asOf, NOW))).toBe(expected);
  });

  it("takes the earliest pending due to collect over any term, marked as recorded", () => {
    const party = parties()[0]!;
    const asOf = dayOf(new Date(2026, 3, 30));
    const due = { party: party.id, dir: "in", st: "p", due: "20/5/2026" };
    const dues = [
      { ...due, st: "d", due: "1/5/2026" },
      { ...due, dir: "out", due: "2/5/2026" },
      { ...due, party: "someone else", due: "3/5/2026" },
      due,
      { ...due, due: "25/5/2026" },
    ];
    expect(collectionText(collectionDate(party, { def: 10 }, asOf, NOW, dues))).toBe(
      "20/5/2026 (مسجل)",
    );
  });

  it("has no collection date for a settled customer or a supplier", () => {
    const [, , sup] = parties();
    const settled = customer("x", "EGP", [debit("1/4/2026", 5), credit("2/4/2026", 5)]);
    expect(collectionDate(settled, {}, dayOf(NOW), NOW)).toBeNull();
    expect(collectionDate(sup!, {}, dayOf(NOW), NOW)).toBeNull();
  });
});

describe("the consolidated report", () => {
  it("keeps each currency apart, in order of first appearance, without conversion", () => {
    const report = consolidatedReport(
      inputs([
        customer("أ", "USD", [debit("", 100), credit("", 30)]),
        supplier("ب", "EGP", [credit("", 70)]),
        customer("ج", "EGP", [debit("", 5)]),
      ]),
      "",
    );
    expect(report.secs.map((s) => [s.h, s.rows, s.foot])).toEqual([
      [
        "العملاء — دولار",
        [["أ", "100", "30", "70", "عليه"]],
        ["الإجمالي", "100", "30", "70 $", "عليه"],
      ],
      ["العملاء — جنيه", [["ج", "5", "0", "5", "عليه"]], ["الإجمالي", "5", "0", "5 ج", "عليه"]],
      ["الموردين — جنيه", [["ب", "0", "70", "-70", "له"]], ["الإجمالي", "0", "70", "-70 ج", "له"]],
    ]);
  });
});

describe("the debt ageing report", () => {
  it("shows what is open or paid ahead per party, with converted totals", () => {
    const report = debtAgeingReport(
      inputs([
        customer("قديم", "USD", [debit(ago(100), 10), debit(ago(40), 5)]),
        customer("مقدم", "EGP", [debit(ago(5), 100), credit(ago(1), 150)]),
        customer("خالص", "EGP", [debit(ago(5), 100), credit(ago(1), 100)]),
        supplier("مورد", "EGP", [credit("", 250)]),
      ]),
    );
    const [customers, suppliers] = report.secs;
    expect(customers!.rows).toEqual([
      ["قديم", "دولار", "-", "5", "-", "10", "15", "-", "750"],
      ["مقدم", "جنيه", "-", "-", "-", "-", "0", "50", "0"],
    ]);
    expect(customers!.foot).toEqual(["الإجمالي ج", "", "0", "250", "0", "500", "", "", "750"]);
    expect(suppliers!.rows).toEqual([["مورد", "جنيه", "-", "-", "-", "250", "250", "-", "250"]]);
  });
});

describe("the reliability report", () => {
  it("says the terms are not confirmed when none are in use, and not otherwise", () => {
    const party = customer("ع", "EGP", [debit(ago(20), 10)]);
    const note = (r: ReturnType<typeof reliabilityReport>) =>
      r.notes.some((n) => n.startsWith("مدة التحصيل لسه ما اتأكدتش"));
    expect(note(reliabilityReport(inputs([party])))).toBe(true);
    const withTerms = reliabilityReport(inputs([party], { terms: { def: 10 } }));
    expect(note(withTerms)).toBe(false);
    expect(withTerms.secs[0]!.rows).toEqual([["ع", 0, "-", "-", 1, 1, "بيانات قليلة"]]);
  });
});

describe("the receivables views", () => {
  const parties = () => [
    customer("صغير", "EGP", [debit(ago(10), 50)]),
    customer("كبير", "EGP", [debit(ago(70), 500), debit("", 20)]),
    customer("دولار", "USD", [debit(ago(0), 7)]),
    customer("مقدم", "EGP", [credit(ago(3), 40)]),
    supplier("مورد", "EGP", [credit(ago(3), 40)]),
  ];

  it("groups customers per currency, base first, largest total first, with advances", () => {
    const groups = receivables(parties(), false, "EGP", NOW);
    expect(groups.map((g) => [g.cur, g.b, g.tot, g.adv, g.rows.map((r) => r.party.name)])).toEqual([
      ["EGP", [0, 50, 0, 520], 570, 40, ["كبير", "صغير"]],
      ["USD", [7, 0, 0, 0], 7, 0, ["دولار"]],
    ]);
    expect(receivables(parties(), true, "EGP", NOW).map((g) => [g.cur, g.tot])).toEqual([
      ["EGP", 40],
    ]);
  });

  it.each([
    [null, "-"],
    [999, "بدون تاريخ"],
    [0, "اليوم"],
    [10, "10 يوم"],
  ])("oldest item of age %s reads %s", (age, text) => {
    expect(oldestText(age)).toBe(text);
  });

  it("prints one section per currency with the oldest item", () => {
    const report = receivablesReport(receivables(parties(), false, "EGP", NOW), false, NOW);
    expect(report.title).toBe("المستحقات المالية: ديون العملاء لنا");
    expect(report.secs[0]!.h).toBe("حسابات بالجنيه (ج)");
    expect(report.secs[0]!.rows).toEqual([
      ["كبير", "-", "-", "-", "520", "520", "بدون تاريخ"],
      ["صغير", "-", "50", "-", "-", "50", "10 يوم"],
    ]);
  });
});

describe("the receivables statement", () => {
  const parties = () => [
    customer("بدر", "EGP", [debit("3/5/2026", 100)]),
    customer("أمل", "EGP", [debit("1/5/2026", 300), credit("", 0.004)]),
    supplier("سامي", "EGP", [credit("9/5/2026", 250)]),
    customer("صفر", "EGP", [debit("1/1/2026", 5), credit("2/1/2026", 5)]),
  ];
  const names = (filter: Partial<typeof DEFAULT_STATEMENT_FILTER>) =>
    statementGroups(parties(), { ...DEFAULT_STATEMENT_FILTER, ...filter }, NOW).flatMap((g) =>
      g.lines.map((l) => l.party.name),
    );

  it.each([
    ["largest amount first, settled left out", {}, ["أمل", "سامي", "بدر"]],
    ["by name", { order: "name" as const }, ["أمل", "بدر", "سامي"]],
    ["latest entry first", { order: "last" as const }, ["سامي", "بدر", "أمل"]],
    ["suppliers only", { kind: "s" as const }, ["سامي"]],
    ["with settled accounts", { owing: false, kind: "c" as const }, ["أمل", "بدر", "صفر"]],
    ["a name search", { query: "بد" }, ["بدر"]],
  ])("%s", (_name, filter, expected) => {
    expect(names(filter)).toEqual(expected);
  });

  it("totals what is ours and theirs with the net, and numbers the issue by its time", () => {
    const [group] = statementGroups(parties(), DEFAULT_STATEMENT_FILTER, NOW);
    expect([group!.ours, group!.theirs, group!.net]).toEqual([400, 250, 150]);
    expect(statementIssue(NOW)).toEqual({ no: "ك-20260510-1405", time: "10/05/2026 14:05" });
  });
});
