import { describe, expect, it } from "vitest";
import { recordingEnv, textAt, texts } from "../export/recording-canvas";
import { paintStatementPages } from "./statementPainter";
import type { Entry, Party } from "./records";
import { DEFAULT_SETTINGS, withCompany } from "./settings";
import { buildStatement, periodLabel } from "./statement";
import {
  paintableStatement,
  statementBrand,
  statementCurrency,
  statementFileName,
  statementIdentity,
  statementSheetRows,
  statementText,
  type StatementDocument,
} from "./statementExport";

const NOW = new Date(2026, 5, 20, 9, 0);

function entry(id: number, fields: Partial<Entry>): Entry {
  return { id: "e-" + id, d: "", t: "", db: 0, cr: 0, qi: 0, qo: 0, p: 0, ...fields };
}

const party: Party = {
  id: "c-1",
  name: "محمد علي",
  cur: "EGP",
  e: [
    entry(1, { d: "10/5/2026", t: "فاتورة قديمة", db: 1000 }),
    entry(2, { d: "", t: "رصيد منقول", db: 300 }),
    entry(3, { d: "2/6/2026", t: "بيع أرز", qo: 10, p: 25 }),
    entry(4, { d: "5/6/2026", t: "دفعة", cr: 450.5 }),
  ],
};

function document(from: string, extra: Partial<StatementDocument> = {}): StatementDocument {
  return {
    party,
    statement: buildStatement({ party, from, now: NOW }),
    label: periodLabel(from, ""),
    from,
    contact: [],
    safety: "",
    now: NOW,
    ...extra,
  };
}

const identity = statementIdentity(
  withCompany(DEFAULT_SETTINGS, { name: "مؤسسة الأمل", phone: "0100" }),
  "كلفورا",
);

describe("statement spreadsheet rows", () => {
  it("lays out head, opening, goods columns, totals and ageing with numbers for amounts", () => {
    const rows = statementSheetRows(
      document("1/6/2026", { contact: ["التليفون: 0100"], safety: "تحت المراقبة" }),
      identity,
    );
    expect(rows).toEqual([
      ["كلفورا"],
      ["مؤسسة الأمل — 0100"],
      ["كشف حساب"],
      ["محمد علي"],
      ["العملة", "جنيه"],
      ["التليفون: 0100"],
      ["تصنيف الأمان", "تحت المراقبة"],
      ["تاريخ الكشف", "20/06/2026"],
      ["الفترة: 1/6/2026 إلى اليوم"],
      [],
      ["م", "التاريخ", "البيان", "وارد", "صادر", "السعر", "مدين", "دائن", "الرصيد"],
      ["", "1/6/2026", "رصيد أول الفترة", "", "", "", "", "", 1000],
      [1, "", "رصيد منقول", "", "", "", 300, "", 1300],
      [2, "2/6/2026", "بيع أرز", "", 10, 25, 250, "", 1550],
      [3, "5/6/2026", "دفعة", "", "", "", "", 450.5, 1099.5],
      [],
      ["", "", "الإجمالي", "", "", "", 550, 450.5, 1099.5],
      ["الرصيد النهائي", "1,099.5 ج عليه (مدين)"],
      [],
      ["أعمار الدين"],
      ["0 إلى 30 يوم", 250],
      ["31 إلى 60 يوم", 549.5],
      ["أكتر من 60 يوم", 0],
      ["بدون تاريخ", 300],
    ]);
  });

  it("drops the goods columns, the opening row and the ageing when they do not apply", () => {
    const cash: Party = { ...party, e: [entry(1, { d: "1/6/2026", t: "دفعة", cr: 80 })] };
    const rows = statementSheetRows(
      { ...document(""), party: cash, statement: buildStatement({ party: cash, now: NOW }) },
      statementIdentity(DEFAULT_SETTINGS, "كلفورا"),
    );
    expect(rows.slice(0, 4)).toEqual([["كلفورا"], ["كشف حساب"], ["محمد علي"], ["العملة", "جنيه"]]);
    expect(rows.slice(-5)).toEqual([
      ["م", "التاريخ", "البيان", "مدين", "دائن", "الرصيد"],
      [1, "1/6/2026", "دفعة", "", 80, -80],
      [],
      ["", "", "الإجمالي", 0, 80, -80],
      ["الرصيد النهائي", "80 ج له (دائن)"],
    ]);
  });
});

describe("statement text", () => {
  it("writes one line per row with tab-separated cells", () => {
    expect(statementText(document("1/6/2026"), identity).split("\n")).toEqual([
      "كشف حساب: محمد علي",
      "مؤسسة الأمل — العملة: جنيه — الفترة: 1/6/2026 إلى اليوم — 20/6/2026",
      "رصيد أول الفترة: 1,000 عليه",
      "م\tالتاريخ\tالبيان\tوارد\tصادر\tالسعر\tمدين\tدائن\tالرصيد",
      "1\t\tرصيد منقول\t\t\t\t300\t\t1,300 عليه",
      "2\t2/6/2026\tبيع أرز\t\t10\t25\t250\t\t1,550 عليه",
      "3\t5/6/2026\tدفعة\t\t\t\t\t450.5\t1,099.5 عليه",
      "إجمالي مدين: 550 — إجمالي دائن: 450.5",
      "الرصيد النهائي: 1,099.5 ج عليه (مدين)",
    ]);
  });

  it("writes balances we owe without a sign, and pastes no formula", () => {
    const owed: Party = {
      ...party,
      e: [
        entry(1, { d: "1/5/2026", t: "دفعة مقدمة", cr: 1000 }),
        entry(2, { d: "2/6/2026", t: '=HYPERLINK("http://x")', db: 200 }),
        entry(3, { d: "3/6/2026", t: "-خصم\tإضافي", cr: 50 }),
        entry(4, { d: "4/6/2026", t: "@عمولة", cr: 0.5 }),
      ],
    };
    const doc = {
      ...document("1/6/2026"),
      party: owed,
      statement: buildStatement({ party: owed, from: "1/6/2026", now: NOW }),
    };
    const lines = statementText(doc, identity).split("\n");
    expect(lines.slice(2)).toEqual([
      "رصيد أول الفترة: 1,000 له",
      "م\tالتاريخ\tالبيان\tمدين\tدائن\tالرصيد",
      '1\t2/6/2026\t\'=HYPERLINK("http://x")\t200\t\t800 له',
      "2\t3/6/2026\t'-خصم إضافي\t\t50\t850 له",
      "3\t4/6/2026\t'@عمولة\t\t0.5\t850.5 له",
      "إجمالي مدين: 200 — إجمالي دائن: 50.5",
      "الرصيد النهائي: 850.5 ج له (دائن)",
    ]);
    expect(lines.join("\n")).not.toMatch(/(^|\t|: )-\d/m);
  });
});

describe("statement PDF input", () => {
  it("marks derived goods rows and leaves zero quantities out", () => {
    const st = paintableStatement(document("", { party: { ...party, gm: "r" } }));
    expect(st.rows).toHaveLength(4);
    expect(st.rows[0]).toEqual({ d: "10/5/2026", t: "فاتورة قديمة", db: 1000, bal: 1000 });
    expect(st).not.toHaveProperty("opening");
    expect(st.gdir).toBe("r");
  });

  it("paints a negative balance marked in its column and by its state in the final line", async () => {
    const owed: Party = { ...party, e: [entry(1, { d: "1/6/2026", t: "دفعة مقدمة", cr: 1250 })] };
    const doc = {
      ...document(""),
      party: owed,
      statement: buildStatement({ party: owed, now: NOW }),
    };
    const env = recordingEnv();
    await paintStatementPages(
      paintableStatement(doc),
      statementCurrency("EGP"),
      statementBrand(identity),
      env,
    );
    const page = env.contexts[0]!;
    expect(texts(page).filter((d) => d.s === "-1,250")).toHaveLength(2); // row and totals
    expect(textAt(page, "الرصيد النهائي: 1,250 ج له (دائن)")).toBeDefined();
    expect(textAt(page, "مؤسسة الأمل — 0100")).toBeDefined();
  });
});

describe("statement file names", () => {
  it.each([
    ["pdf", "كشف-محمد علي-2026-06-20.pdf"],
    ["xls", "كشف-محمد علي-2026-06-20.xls"],
    ["csv", "كشف-محمد علي-2026-06-20.csv"],
  ] as const)("%s", (ext, name) => {
    // The date is the UTC one, whatever the local clock says.
    expect(statementFileName(" محمد علي ", ext, new Date(Date.UTC(2026, 5, 20, 23, 30)))).toBe(
      name,
    );
  });
});
