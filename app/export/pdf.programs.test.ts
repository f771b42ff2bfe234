// Checks our PDF files with qpdf and renders them with poppler, programs we did not write.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { pdfA4FromJpegs, pdfFromJpegs } from "./pdf";
import { needing } from "./test-programs";

const TALL = new Uint8Array(readFileSync(new URL("./fixtures/page-40x60.jpg", import.meta.url)));
const WIDE = new Uint8Array(readFileSync(new URL("./fixtures/page-90x30.jpg", import.meta.url)));

const dir = mkdtempSync(join(tmpdir(), "kelvora-pdf-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const CASES: [string, Uint8Array][] = [
  ["sized-portrait", pdfFromJpegs([TALL], 1240, 1754)],
  ["sized-landscape-3", pdfFromJpegs([WIDE, WIDE, WIDE], 1754, 1240)],
  ["a4-mixed-sizes", pdfA4FromJpegs([TALL, WIDE, TALL, WIDE])],
];

/** Renders one page at 10 dpi and answers its raw RGB pixels. */
function renderPage(path: string, page: number): Buffer {
  const run = spawnSync("pdftoppm", ["-r", "10", "-f", String(page), "-l", String(page), path], {
    maxBuffer: 1 << 24,
  });
  expect(run.stderr.toString()).toBe("");
  const ppm = run.stdout;
  // Header: "P6", width, height, maximum value, each followed by one white-space byte.
  let at = 0;
  for (let fields = 0; fields < 4; at++) if (/\s/.test(String.fromCharCode(ppm[at]!))) fields++;
  return ppm.subarray(at);
}

function meanDifference(a: Buffer, b: Buffer): number {
  expect(a.length).toBe(b.length);
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i]! - b[i]!);
  return sum / a.length;
}

function write(name: string, pdf: Uint8Array): string {
  const path = join(dir, name + ".pdf");
  writeFileSync(path, pdf);
  return path;
}

describe(needing("qpdf", "qpdf", "PDF checked by qpdf"), () => {
  it.each(CASES)("%s passes qpdf --check without warnings", (name, pdf) => {
    const run = spawnSync("qpdf", ["--check", write(name, pdf)], { encoding: "utf8" });
    expect(run.stderr).toBe("");
    expect(run.status, run.stdout).toBe(0);
    expect(run.stdout).toContain("No syntax or stream encoding errors found");
  });
});

describe(needing("pdftoppm", "poppler-utils", "PDF rendered by poppler"), () => {
  it.each([
    ["sized-landscape-3", 3, [842, 595]],
    ["a4-mixed-sizes", 4, [595, 842]],
  ] as const)("%s renders all %i pages at the media box size", (name, pages, [w, h]) => {
    const pdf = CASES.find(([n]) => n === name)![1];
    const out = join(dir, "render-" + name);
    // 72 dpi makes one pixel per point; -q stays quiet unless something is wrong.
    const run = spawnSync("pdftoppm", ["-r", "72", "-png", write(name, pdf), out], {
      encoding: "utf8",
    });
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    const images = readdirSync(dir).filter(
      (f) => f.startsWith("render-" + name) && f.endsWith(".png"),
    );
    expect(images).toHaveLength(pages);
    for (const image of images) {
      const png = readFileSync(join(dir, image));
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([w, h]);
    }
  });

  it("draws each page of a mixed-size file from its own image", () => {
    // Reference: the wide picture alone. With the first page's size forced on every image,
    // poppler still renders page 2 without complaint, but as a garbled picture.
    const reference = renderPage(write("wide-alone", pdfA4FromJpegs([WIDE])), 1);
    const mixed = write("tall-then-wide", pdfA4FromJpegs([TALL, WIDE]));
    expect(meanDifference(renderPage(mixed, 2), reference)).toBeLessThan(2);
    expect(meanDifference(renderPage(mixed, 1), reference)).toBeGreaterThan(20);
  });
});
