import { describe, expect, it } from "vitest";
import { signedMoneyText } from "../core/values";
import type { BrandIdentity } from "../export/document-painter";
import type { LoadedImage } from "../export/page-kit";
import type { HandoverEnv } from "../core/handover/handover";
import { paintAndSharePdf } from "../core/handover/pdf-share";
import {
  RecordingContext,
  type RecordingEnv,
  recordingEnv,
  textAt,
  texts,
} from "../export/recording-canvas";
import {
  type PaintableStatement,
  type StatementRow,
  paintStatement,
  paintStatementPages,
  quantityBalances,
} from "./statementPainter";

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
    const pages = (await paintStatementPages(statement(moneyRows(60)), EGP, BRAND, env)).jpegs;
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
    const pages = (await paintStatementPages(statement(rows, { gdir: "r" }), EGP, BRAND, env))
      .jpegs;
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

  it("fits a wide logo into the room before the business name", async () => {
    const env = recordingEnv({ width: 420, height: 140 } as LoadedImage);
    await paintStatementPages(statement(moneyRows(3)), EGP, { ...BRAND, logo: "logo.png" }, env);
    const ctx = env.contexts[0]!;
    const [image] = ctx.drawn.filter((d) => d.kind === "image");
    const name = textAt(ctx, BRAND.name)!;
    // The name is right-aligned at its x and runs leftwards: the logo must lie right of it.
    expect(image!.x).toBeGreaterThan(name.x!);
  });

  it("writes quantities with three decimals and totals them without float noise", async () => {
    const rows: StatementRow[] = [
      { d: "1/2/2026", t: "وارد", qi: 0.1, bal: 0 },
      { d: "2/2/2026", t: "وارد", qi: 0.2, bal: 0 },
      { d: "3/2/2026", t: "صادر", qo: 2.125, p: 4, db: 8.5, bal: 8.5 },
    ];
    const env = recordingEnv();
    await paintStatementPages(statement(rows), EGP, BRAND, env);
    const shown = texts(env.contexts[0]!).map((d) => d.s);
    expect(shown).toContain("2.125"); // money text would say 2.13
    expect(shown).toContain("-1.825"); // running quantity balance keeps its sign
    const bold = texts(env.contexts[0]!)
      .filter((d) => d.font?.startsWith("bold"))
      .map((d) => d.s);
    expect(bold).toEqual(expect.arrayContaining(["0.3", "2.125", "-1.825"]));
    expect(shown.some((s) => /0000|9999/.test(s ?? ""))).toBe(false);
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

describe("painting a long statement", () => {
  /** A recording env whose text measuring notes itself among the page events. */
  function measuredEnv(): RecordingEnv {
    const env = recordingEnv();
    return {
      ...env,
      measurer: () => {
        const measurer = new RecordingContext();
        const measure = measurer.measureText.bind(measurer);
        measurer.measureText = (text: string) => {
          env.events.push("measure");
          return measure(text);
        };
        return measurer;
      },
    };
  }

  it("counts its pages first, then paints, encodes and releases one page at a time", async () => {
    const env = measuredEnv();
    const rows = moneyRows(2000).map((row) => ({ ...row, t: row.t + " من المخزن الرئيسي" }));
    const painted = await paintStatementPages(statement(rows), EGP, BRAND, env);
    const n = painted.jpegs.length;
    expect(n).toBeGreaterThan(40);
    // The layout pass measured everything before the first page canvas was made.
    const firstPage = env.events.indexOf("new");
    expect(env.events.lastIndexOf("measure")).toBeLessThan(firstPage);
    const paintPass = env.events.slice(firstPage);
    expect(paintPass).toEqual(Array.from({ length: n }, () => ["new", "encode", "release"]).flat());
    expect(env.mostAlive()).toBe(1);
    // Every footer knew the count when its page was painted.
    env.contexts.forEach((ctx, i) => expect(textAt(ctx, `${i + 1} / ${n}`)).toBeDefined());
    const all = env.contexts.flatMap((ctx) =>
      texts(ctx)
        .filter((d) => d.s?.startsWith("فاتورة رقم"))
        .map((d) => d.s),
    );
    expect(all).toHaveLength(2000);
  });

  it("waits for the fonts before it measures or paints anything", async () => {
    let fontsLoaded!: () => void;
    const env = measuredEnv();
    const waiting = new Promise<void>((resolve) => (fontsLoaded = resolve));
    // Rows with prices have their text wrapped, which measures it.
    const rows = moneyRows(5).map((row) => ({ ...row, p: 3 }));
    const painting = paintStatementPages(statement(rows), EGP, BRAND, {
      ...env,
      fontsReady: () => waiting,
    });
    for (let i = 0; i < 5; i++) await Promise.resolve();
    expect(env.events).toEqual([]);
    fontsLoaded();
    expect((await painting).jpegs).toHaveLength(1);
    expect(env.events).toContain("measure");
  });

  it("ends a painting failure with the share failure, sharing and logging nothing", async () => {
    const env = recordingEnv();
    let made = 0;
    const failing: RecordingEnv = {
      ...env,
      newPage: (width, height) => {
        made += 1;
        if (made === 2) throw new Error("canvas too large");
        return env.newPage(width, height);
      },
    };
    const handed: string[] = [];
    const handover: HandoverEnv = {
      download: (name) => handed.push("download " + name),
      print: () => {},
      log: (sentence) => handed.push("log " + sentence),
    };
    const message = await paintAndSharePdf(
      () => paintStatement(statement(moneyRows(80)), EGP, BRAND, failing),
      "كشف.pdf",
      "كشف حساب محمد علي",
      handover,
    );
    expect(message).toBe("تعذرت المشاركة.");
    expect(handed).toEqual([]);
    // The page painted before the failure was given back.
    expect(env.events).toEqual(["new", "encode", "release"]);
    expect(env.mostAlive()).toBe(1);
  });
});
