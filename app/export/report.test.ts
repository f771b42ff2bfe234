import { describe, expect, it } from "vitest";
import { type SectionReport, reportCsv, reportText, reportWorkbookRows } from "./report";

const REPORT: SectionReport = {
  title: "تقرير المبيعات",
  sub: "1/3/2026 - 31/3/2026",
  secs: [
    {
      h: "العملاء",
      head: ["الاسم", "المبلغ"],
      rows: [
        ["أحمد", "1,200"],
        ["=cmd", "-50"],
      ],
      foot: ["الإجمالي", "1,150"],
    },
    { h: "الموردين", head: ["الاسم"], rows: [['شركة "النور"']] },
  ],
  notes: ["المبالغ بالجنيه"],
};

describe("reportCsv", () => {
  it("writes title, subtitle, sections with optional footers and the notes", () => {
    expect(reportCsv(REPORT)).toBe(
      [
        '\uFEFF"تقرير المبيعات"',
        '"1/3/2026 - 31/3/2026"',
        "",
        '"العملاء"',
        '"الاسم","المبلغ"',
        '"أحمد","1,200"',
        '"\'=cmd","-50"',
        '"الإجمالي","1,150"',
        "",
        '"الموردين"',
        '"الاسم"',
        '"شركة ""النور"""',
        "",
        '"المبالغ بالجنيه"',
      ].join("\r\n"),
    );
  });

  it("ends with the empty line after the last section when there are no notes", () => {
    expect(reportCsv({ ...REPORT, notes: [] }).endsWith('"شركة ""النور"""\r\n')).toBe(true);
  });
});

describe("reportText", () => {
  it("writes tab-separated lines without quoting and neutralises formulas", () => {
    expect(reportText(REPORT)).toBe(
      [
        "تقرير المبيعات",
        "1/3/2026 - 31/3/2026",
        "",
        "العملاء",
        "الاسم\tالمبلغ",
        "أحمد\t1,200",
        "'=cmd\t-50",
        "الإجمالي\t1,150",
        "",
        "الموردين",
        "الاسم",
        'شركة "النور"',
        "",
      ].join("\n"),
    );
  });
});

describe("reportWorkbookRows", () => {
  it.each([
    ["with a company line", "تجارة وتوزيع", [["مؤسسة الأمل"], ["تجارة وتوزيع"]]],
    ["without a company line", "", [["مؤسسة الأمل"]]],
  ])("puts the business header first %s", (_label, line, header) => {
    const rows = reportWorkbookRows(REPORT, "مؤسسة الأمل", line);
    expect(rows).toEqual([
      ...header,
      ["تقرير المبيعات"],
      ["1/3/2026 - 31/3/2026"],
      [],
      ["العملاء"],
      ["الاسم", "المبلغ"],
      ["أحمد", "1,200"],
      ["=cmd", "-50"],
      ["الإجمالي", "1,150"],
      [],
      ["الموردين"],
      ["الاسم"],
      ['شركة "النور"'],
      [],
      ["المبالغ بالجنيه"],
    ]);
  });
});
