import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { jpegSize, pdfA4FromJpegs, pdfFileName, pdfFromJpegs } from "./pdf";

const TALL = new Uint8Array(readFileSync(new URL("./fixtures/page-40x60.jpg", import.meta.url)));
const WIDE = new Uint8Array(readFileSync(new URL("./fixtures/page-90x30.jpg", import.meta.url)));

const latin1 = (bytes: Uint8Array): string => Buffer.from(bytes).toString("latin1");

/** Checks every cross-reference offset against where its object really starts. */
function objectOffsets(pdf: string): { listed: number[]; actual: number[] } {
  const xrefAt = Number(/startxref\n(\d+)\n%%EOF$/.exec(pdf)![1]);
  const entries = pdf.slice(xrefAt).split("\n").slice(3);
  const listed = entries.filter((e) => e.endsWith(" 00000 n ")).map((e) => Number(e.slice(0, 10)));
  const actual = listed.map((_, i) => pdf.indexOf(`\n${i + 1} 0 obj<<`) + 1);
  return { listed, actual };
}

describe("jpegSize", () => {
  it.each([
    [TALL, 40, 60],
    [WIDE, 90, 30],
  ])("reads the frame header", (jpeg, width, height) => {
    expect(jpegSize(jpeg)).toEqual({ width, height });
  });

  it("refuses bytes that are no JPEG", () => {
    expect(() => jpegSize(new Uint8Array([0x89, 0x50, 0x4e, 0x47]))).toThrow();
  });
});

describe("pdfFromJpegs", () => {
  it("writes one page as objects 1 to 5 with a six-entry cross-reference table", () => {
    const pdf = latin1(pdfFromJpegs([TALL], 1240, 1754));
    expect(pdf.startsWith("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n")).toBe(true);
    expect(pdf).toContain("2 0 obj<</Type/Pages/Count 1/Kids[3 0 R]>>endobj\n");
    expect(pdf).toContain(
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</XObject<</I0 5 0 R>>>>/Contents 4 0 R>>endobj\n",
    );
    expect(pdf).toContain(
      "4 0 obj<</Length 29>>stream\nq 595 0 0 842 0 0 cm /I0 Do Q\nendstream endobj\n",
    );
    expect(pdf).toContain(
      `5 0 obj<</Type/XObject/Subtype/Image/Width 40/Height 60/ColorSpace/DeviceRGB/BitsPerComponent 8/Filter/DCTDecode/Length ${TALL.length}>>stream\n`,
    );
    expect(pdf).toMatch(
      /xref\n0 6\n0000000000 65535 f \n(\d{10} 00000 n \n){5}trailer<<\/Size 6\/Root 1 0 R>>\nstartxref\n\d+\n%%EOF$/,
    );
    const { listed, actual } = objectOffsets(pdf);
    expect(listed).toEqual(actual);
  });

  it("numbers three pages 3, 6, 9 with images I0 to I2 and a trailer size of 12", () => {
    const pdf = latin1(pdfFromJpegs([TALL, WIDE, TALL], 1754, 1240));
    expect(pdf).toContain("/Count 3/Kids[3 0 R 6 0 R 9 0 R]");
    expect(pdf).toContain("/I2 11 0 R");
    expect(pdf).toContain("/MediaBox[0 0 842 595]");
    expect(pdf).toContain("trailer<</Size 12/Root 1 0 R>>");
    const { listed, actual } = objectOffsets(pdf);
    expect(listed).toHaveLength(11);
    expect(listed).toEqual(actual);
  });

  it("embeds the JPEG bytes unchanged", () => {
    const pdf = pdfFromJpegs([WIDE], 1240, 1754);
    expect(latin1(pdf)).toContain(latin1(WIDE));
  });
});

describe("pdfA4FromJpegs", () => {
  it("gives every image its own size and every page the A4 box", () => {
    const pdf = latin1(pdfA4FromJpegs([TALL, WIDE]));
    expect(pdf).toContain("/Width 40/Height 60/");
    expect(pdf).toContain("/Width 90/Height 30/");
    expect(pdf.match(/\/MediaBox\[0 0 595 842\]/g)).toHaveLength(2);
    expect(pdf).toContain("q 595 0 0 842 0 0 cm /I1 Do Q");
  });
});

describe("pdfFileName", () => {
  it.each([
    [
      ["فاتورة بيع", "ف-0001", "محمد علي", "05-03-2026"],
      "فاتورة-بيع-ف-0001-محمد-علي-05-03-2026.pdf",
    ],
    [["كشف", 'أ/ب:ج*د?"<>|\\'], "كشف-أ-ب-ج-د.pdf"],
    [["  -تقرير-  ", undefined, null, "", "\u200Fالربع\u200E الأول"], "تقرير-الربع-الأول.pdf"],
    [["سطر\u0001تحكم"], "سطر-تحكم.pdf"],
    [["x".repeat(120)], "x".repeat(90) + ".pdf"],
    [["a".repeat(89) + "😀"], "a".repeat(89) + ".pdf"],
  ])("%j → %j", (parts, expected) => {
    expect(pdfFileName(...parts)).toBe(expected);
  });
});
