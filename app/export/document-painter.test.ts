import { describe, expect, it } from "vitest";
import { type BrandIdentity, type PaintableDocument, paintDocumentPages } from "./document-painter";
import type { HandoverEnv } from "../core/handover/handover";
import type { LoadedImage } from "./page-kit";
import {
  FIXTURE_JPEG,
  type RecordingContext,
  recordingEnv,
  textAt,
  texts,
} from "./recording-canvas";
import { paintReport, reportColumnWidths, reportDocument } from "../core/handover/report-pdf";

const BRAND: BrandIdentity = {
  name: "مؤسسة الأمل",
  line: "تجارة جملة",
  note: "شكرا لتعاملكم",
  logo: "logo.png",
};

function tableDoc(rows: number): PaintableDocument {
  return {
    title: "فاتورة بيع",
    meta: ["رقم ف-0001", "العميل: محمد علي", "05/03/2026", "سطر رابع لا يظهر"],
    blocks: [
      {
        k: "table",
        head: ["م", "الصنف", "الكمية"],
        w: [0.1, 0.6, 0.3],
        rows: Array.from({ length: rows }, (_, i) => [i + 1, `صنف ${i + 1}`, 2]),
        foot: ["", "الإجمالي", rows * 2],
      },
    ],
  };
}

describe("paintDocumentPages", () => {
  it("continues a 40-row table on a second page that starts with the header row again", async () => {
    const env = recordingEnv();
    const pages = (await paintDocumentPages(tableDoc(40), BRAND, env)).jpegs;
    expect(pages).toHaveLength(2);
    const [first, second] = env.contexts as [RecordingContext, RecordingContext];
    const headerOf = (ctx: RecordingContext) =>
      texts(ctx)
        .filter((d) => d.color === "#fff")
        .map((d) => d.s);
    expect(headerOf(first)).toEqual(["م", "الصنف", "الكمية"]);
    expect(headerOf(second)).toEqual(["م", "الصنف", "الكمية"]);
    const rowNames = (ctx: RecordingContext) =>
      texts(ctx)
        .filter((d) => d.s?.startsWith("صنف "))
        .map((d) => d.s);
    const all = [...rowNames(first), ...rowNames(second)];
    expect(all).toEqual(Array.from({ length: 40 }, (_, i) => `صنف ${i + 1}`));
    const firstRowOfSecond = textAt(second, rowNames(second)[0]!)!;
    expect(textAt(second, "الكمية")!.y).toBeLessThan(firstRowOfSecond.y);
    for (const ctx of [first, second]) {
      expect(
        Math.max(
          ...texts(ctx)
            .filter((d) => d.s?.startsWith("صنف "))
            .map((d) => d.y),
        ),
      ).toBeLessThan(1754 - 120);
    }
    expect(textAt(first, "صفحة 1 من 2")).toBeDefined();
    expect(textAt(second, "صفحة 2 من 2")).toBeDefined();
    expect(textAt(second, "05/03/2026 14:05")).toMatchObject({ x: 70, align: "left" });
    expect(textAt(first, "سطر رابع لا يظهر")).toBeUndefined();
  });

  it("keeps a short table on one page", async () => {
    const env = recordingEnv();
    expect((await paintDocumentPages(tableDoc(10), BRAND, env)).jpegs).toHaveLength(1);
    expect(textAt(env.contexts[0]!, "صفحة 1 من 1")).toBeDefined();
  });

  it.each([
    [
      "ar",
      {
        title: [70, "left"],
        name: [1170, "right"],
        footerName: [1170, "right"],
        count: "صفحة 1 من 1",
      },
    ],
    [
      "en",
      {
        title: [1170, "right"],
        name: [70, "left"],
        footerName: [70, "left"],
        count: "Page 1 of 1",
      },
    ],
  ] as const)("lays out the %s page in its reading direction", async (lg, expected) => {
    const env = recordingEnv();
    await paintDocumentPages({ ...tableDoc(1), lg }, BRAND, env);
    const ctx = env.contexts[0]!;
    expect(textAt(ctx, "فاتورة بيع")).toMatchObject({
      x: expected.title[0],
      align: expected.title[1],
    });
    const names = texts(ctx).filter((d) => d.s === BRAND.name);
    expect(names[0]).toMatchObject({ x: expected.name[0], align: expected.name[1], y: 135 });
    expect(names.at(-1)).toMatchObject({
      x: expected.footerName[0],
      align: expected.footerName[1],
      y: 1716,
    });
    expect(textAt(ctx, expected.count)).toMatchObject({ x: 620, align: "center" });
  });

  it.each([
    [
      "a loaded logo",
      { width: 260, height: 130 } as LoadedImage,
      [{ kind: "image", x: 910, y: 80, w: 260 }],
      880,
    ],
    [
      "a wide logo, fitted",
      { width: 420, height: 140 } as LoadedImage,
      [{ kind: "image", x: 870, y: 95, w: 300 }],
      840,
    ],
    ["a failed logo", null, [], 1170],
  ] as const)("places the business name beside %s", async (_label, logo, images, nameX) => {
    const env = recordingEnv(logo);
    await paintDocumentPages(tableDoc(1), BRAND, env);
    const ctx = env.contexts[0]!;
    expect(ctx.drawn.filter((d) => d.kind === "image")).toEqual(images);
    expect(textAt(ctx, BRAND.name)!.x).toBe(nameX);
  });

  it.each([
    ["the business identity", {}, ["تجارة جملة", "شكرا لتعاملكم"], BRAND.name],
    ["a brand override", { brand: "Nile Export Co." }, [], "Nile Export Co."],
  ])(
    "with %s paints company line and note only when not overridden",
    async (_l, extra, shown, header) => {
      const env = recordingEnv();
      await paintDocumentPages({ ...tableDoc(1), ...extra }, BRAND, env);
      const ctx = env.contexts[0]!;
      expect(["تجارة جملة", "شكرا لتعاملكم"].filter((s) => textAt(ctx, s))).toEqual(shown);
      expect(texts(ctx).find((d) => d.y === 135)!.s).toBe(header);
      // The footer always names the business itself.
      expect(texts(ctx).find((d) => d.y === 1716 && d.x === 1170)!.s).toBe(BRAND.name);
    },
  );

  it("shortens a text that does not fit its column with an ellipsis", async () => {
    const env = recordingEnv();
    const long = "صنف طويل جدا ".repeat(20).trim();
    await paintDocumentPages(
      {
        title: "t",
        meta: [],
        blocks: [{ k: "table", head: ["م", "الصنف"], w: [0.5, 0.5], rows: [[1, long]] }],
      },
      BRAND,
      env,
    );
    const cell = texts(env.contexts[0]!).find((d) => d.s?.startsWith("صنف طويل"))!;
    expect(cell.s!.endsWith("…")).toBe(true);
    expect([...cell.s!].length * 22 * 0.55).toBeLessThanOrEqual(550 - 24);
  });

  it.each([
    ["ar", 1170 - 175, 1170],
    ["en", 70, 70 + 175],
  ] as const)("draws the QR symbol unmirrored on the %s page", async (lg, from, to) => {
    const env = recordingEnv();
    await paintDocumentPages(
      {
        title: "t",
        meta: [],
        blocks: [],
        lg,
        qr: "https://example.com/فاتورة/1",
        qrNote: "امسح للتحقق",
      },
      BRAND,
      env,
    );
    const modules = env.contexts[0]!.drawn.filter((d) => d.kind === "rect" && d.color === "#000");
    expect(modules.length).toBeGreaterThan(100);
    // Version 3 (29 modules) at 6 px each gives a 174-px symbol.
    const xs = modules.map((d) => d.x);
    expect(Math.min(...xs)).toBeGreaterThanOrEqual(from - 1);
    expect(Math.max(...xs) + 6).toBeLessThanOrEqual(to);
    const note = textAt(env.contexts[0]!, "امسح للتحقق")!;
    expect(lg === "ar" ? note.x < from : note.x > to).toBe(true);
  });
});

describe("reportColumnWidths", () => {
  it.each([
    [["أ"], undefined, [1]],
    [["أ", "ب"], undefined, [0.37, 0.63]],
    [["أ", "ب", "ج"], undefined, [0.34, 0.33, 0.33]],
    [["أ", "ب", "ج", "د", "ه", "و", "ز", "ح"], undefined, [0.2, ...Array(7).fill(0.8 / 7)]],
    [
      ["أ", "ب"],
      [0.7, 0.3],
      [0.7, 0.3],
    ],
    [
      ["أ", "ب", "ج"],
      [0.7, 0.3],
      [0.34, 0.33, 0.33],
    ],
  ])("%j with %j → %j", (head, w, expected) => {
    const widths = reportColumnWidths({ h: "", head, rows: [], w });
    widths.forEach((width, i) => expect(width).toBeCloseTo(expected[i]!, 10));
    expect(widths).toHaveLength(expected.length);
  });
});

describe("paintReport", () => {
  const REPORT = {
    title: "تقرير المبيعات",
    sub: "مارس 2026",
    secs: [{ h: "العملاء", head: ["الاسم", "المبلغ"], rows: [["أحمد", "1,200"]] }],
    notes: ["المبالغ بالجنيه"],
  };

  it("builds the document with the date line, text column 0 and the notes", () => {
    const doc = reportDocument(REPORT, new Date(2026, 2, 5));
    expect(doc.meta).toEqual(["مارس 2026", "التاريخ: 05/03/2026"]);
    expect(doc.blocks).toEqual([
      {
        k: "table",
        title: "العملاء",
        head: ["الاسم", "المبلغ"],
        w: [expect.closeTo(0.37, 10), expect.closeTo(0.63, 10)],
        rows: [["أحمد", "1,200"]],
        foot: undefined,
        tc: 0,
      },
      { k: "text", s: "المبالغ بالجنيه" },
    ]);
  });

  it("paints, names and shares the PDF, reporting each step in the status", async () => {
    const statuses: string[] = [];
    const shared: [string, string, string][] = [];
    const handover: HandoverEnv = {
      android: {
        save: () => {},
        share: (name, type, data) => void shared.push([name, type, data]),
      },
      download: () => {},
      print: () => {},
      log: () => {},
    };
    await paintReport(REPORT, (s) => statuses.push(s), BRAND, recordingEnv(), handover);
    expect(statuses).toEqual(["جاري تجهيز ملف PDF…", ""]);
    expect(shared).toHaveLength(1);
    const [name, type, data] = shared[0]!;
    expect([name, type]).toEqual(["تقرير-المبيعات-05-03-2026.pdf", "application/pdf;base64"]);
    const pdf = Buffer.from(data, "base64").toString("latin1");
    expect(pdf.startsWith("%PDF-1.4\n")).toBe(true);
    expect(pdf).toContain("/Count 1/Kids[3 0 R]");
    expect(pdf).toContain(FIXTURE_JPEG.toString("latin1"));
  });

  it("does not leave the status on preparing when painting fails", async () => {
    const statuses: string[] = [];
    const env = {
      ...recordingEnv(),
      newPage: () => {
        throw new Error("no canvas");
      },
    };
    await paintReport(REPORT, (s) => statuses.push(s), BRAND, env);
    expect(statuses).toEqual(["جاري تجهيز ملف PDF…", "تعذرت المشاركة."]);
  });
});
