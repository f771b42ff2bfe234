import { describe, expect, it } from "vitest";
import { signedMoneyText } from "../core/values";
import type { BrandIdentity } from "./document-painter";
import { type RecordingContext, recordingEnv, textAt, texts } from "./recording-canvas";
import {
  type PaintableStatement,
  type StatementRow,
  paintStatement,
  paintStatementPages,
  quantityBalances,
} from "./statement-painter";

const BRAND: BrandIdentity = { name: "مؤسسة الأمل", line: "", note: "", logo: "" };
const EGP = { name: "جنيه", symbol: "ج.م" };

function statement(
  rows: StatementRow[],
  extra: Partial<PaintableStatement> = {},
): PaintableStatement {
  return {
    name: "محمد علي",
    cur: "EGP",
    per: "من 1/1/2026 إلى 31/3/2026",
    rows,
    tdb: 1500,
    tcr: 250.5,
    last: 1249.5,
    state: "عليه",
    ...extra,
  };
}

const moneyRows = (n: number): StatementRow[] =>
  Array.from({ length: n }, (_, i) => ({
    d: `${(i % 28) + 1}/1/2026`,
    t: `فاتورة رقم ${i + 1}`,
    db: 100,
    bal: 100 * (i + 1),
  }));

const heads = (ctx: RecordingContext, head: string) => texts(ctx).filter((d) => d.s === head);

describe("moneyText and quantityBalances", () => {
  it.each([
    [1234567.891, "1,234,567.89"],
    [-1250.5, "-1,250.5"],
    [0.005, "0.01"],
    [12, "12"],
  ])("signed money text of %s is %s", (amount, text) => {
    expect(signedMoneyText(amount)).toBe(text);
  });

  it("runs the quantity balance only on rows that move a quantity", () => {
    expect(
      quantityBalances([
        { d: "", t: "", bal: 0, qi: 10 },
        { d: "", t: "", bal: 0 },
        { d: "", t: "", bal: 0, qo: 3.5 },
      ]),
    ).toEqual([10, undefined, 6.5]);
  });
});

describe("paintStatementPages", () => {
  it("paints a money-only statement on portrait pages, breaking before the last 330 px", async () => {
    const env = recordingEnv();
    const pages = await paintStatementPages(statement(moneyRows(60)), EGP, BRAND, env);
    expect(pages.length).toBeGreaterThan(1);
    for (const [i, ctx] of env.contexts.entries()) {
      expect(ctx.pageSize).toEqual([1240, 1754]);
      expect(heads(ctx, "البيان")).toHaveLength(1);
      const rows = texts(ctx).filter((d) => d.s?.startsWith("فاتورة رقم"));
      for (const row of rows) expect(row.y).toBeLessThanOrEqual(1754 - 330);
      expect(textAt(ctx, `${i + 1} / ${pages.length}`)).toMatchObject({ y: 1724, align: "center" });
    }
    const all = env.contexts.flatMap((ctx) =>
      texts(ctx)
        .filter((d) => d.s?.startsWith("فاتورة رقم"))
        .map((d) => d.s),
    );
    expect(all).toEqual(Array.from({ length: 60 }, (_, i) => `فاتورة رقم ${i + 1}`));
    const last = env.contexts.at(-1)!;
    expect(textAt(last, "الرصيد النهائي: 1,249.5 ج.م عليه")).toBeDefined();
    expect(textAt(last, "توقيع المحاسب")).toBeDefined();
    expect(textAt(env.contexts[0]!, "محمد علي — حساب بالجنيه")).toBeDefined();
  });

  it("paints the opening balance row and the price columns with their value", async () => {
    const env = recordingEnv();
    await paintStatementPages(
      statement([{ d: "1/2/2026", t: "بيع أرز", db: 500, bal: 600, p: 25, gv: 500 }], {
        opening: 100,
      }),
      EGP,
      BRAND,
      env,
    );
    const ctx = env.contexts[0]!;
    expect(textAt(ctx, "رصيد أول الفترة")).toBeDefined();
    expect(textAt(ctx, "القيمة")).toBeDefined();
    expect(textAt(ctx, "25")).toMatchObject({ x: 540 });
  });

  it("turns to landscape pages with goods columns when a row moves a quantity", async () => {
    const rows: StatementRow[] = [
      { d: "1/2/2026", t: "وارد أرز", qi: 40, p: 25, cr: 1000, bal: -1000 },
      { d: "2/2/2026", t: "صادر أرز", qo: 15, p: 30, db: 450, bal: -550 },
      ...moneyRows(30),
    ];
    const env = recordingEnv();
    const pages = await paintStatementPages(statement(rows, { gdir: "r" }), EGP, BRAND, env);
    expect(pages.length).toBeGreaterThan(1);
    env.contexts.forEach((ctx, i) => {
      expect(ctx.pageSize).toEqual([1754, 1240]);
      expect(heads(ctx, "رصيد الكمية")).toHaveLength(1);
      expect(textAt(ctx, `صفحة ${i + 1} من ${pages.length}`)).toMatchObject({ y: 1212 });
    });
    expect(textAt(env.contexts[1]!, "كشف حساب: محمد علي (تابع)")).toBeDefined();
    const first = env.contexts[0]!;
    expect(textAt(first, "25")).toBeDefined();
    expect(texts(first).filter((d) => d.s === "40")).toHaveLength(2); // in, and balance after it
    expect(textAt(first, "مدين")).toBeDefined();
    const last = env.contexts.at(-1)!;
    expect(
      textAt(last, "رصيد الكمية = وارد ناقص صادر، وده للعرض فقط ومش داخل في الرصيد بالفلوس."),
    ).toBeDefined();
    // Quantity balance total 40 − 15, bold in the totals row (row numbers are not bold).
    expect(texts(last).some((d) => d.s === "25" && d.font?.startsWith("bold"))).toBe(true);
  });

  it.each([
    [1240, 1754, "0 0 595 842", moneyRows(3)],
    [1754, 1240, "0 0 842 595", [{ d: "1/2", t: "وارد", qi: 4, bal: 0 }]],
  ])("wraps %i × %i pages into a PDF with the media box %s", async (_w, _h, box, rows) => {
    const pdf = Buffer.from(
      await paintStatement(statement(rows), EGP, BRAND, recordingEnv()),
    ).toString("latin1");
    expect(pdf).toContain(`/MediaBox[${box}]`);
  });
});
