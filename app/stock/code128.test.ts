import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { needing } from "../export/test-programs";
import { barcodeSvg, checksum, encodable, symbols, widths } from "./code128";

describe("Code 128 set B", () => {
  it.each([
    // 104 + 33×1 = 137; 137 mod 103 = 34
    ["A", 34],
    // 104 + 17 + 18×2 + 19×3 = 214; mod 103 = 8
    ["123", 8],
    // 104 + 48 + 42×2 + 42×3 + 17×4 + 18×5 + 19×6 + 35×7 = 879; mod 103 = 55
    ["PJJ123C", 55],
  ])("checksum of %s is %i", (text, sum) => {
    expect(checksum(text)).toBe(sum);
    expect(symbols(text)).toEqual([104, ...[...text].map((c) => c.charCodeAt(0) - 32), sum, 106]);
  });

  it("every symbol spans 11 modules and the stop 13", () => {
    const w = widths("Kv-42")!;
    const total = w.reduce((a, b) => a + b, 0);
    expect(total).toBe(11 * (1 + 5 + 1) + 13);
  });

  it("text outside printable ASCII is not drawn as bars", () => {
    expect(encodable("سكر")).toBe(false);
    expect(encodable("")).toBe(false);
    expect(barcodeSvg("سكر")).toBeNull();
    expect(barcodeSvg("622")).toMatch(/^<svg/);
  });
});

// The drawn bars must be what a scanner reads, not only a right checksum. ImageMagick reads SVG
// through rsvg-convert.
describe(
  needing(
    "zbarimg",
    "zbar-tools",
    needing("convert", "imagemagick librsvg2-bin", "the drawn label"),
  ),
  () => {
    it.each(["KV-6221234", "622000111", "a b+c"])("%s reads back with a barcode reader", (text) => {
      const dir = mkdtempSync(join(tmpdir(), "kv-bc-"));
      writeFileSync(join(dir, "bc.svg"), barcodeSvg(text)!);
      execFileSync("convert", ["-density", "200", join(dir, "bc.svg"), join(dir, "bc.png")]);
      const read = execFileSync("zbarimg", ["-q", "--raw", join(dir, "bc.png")]).toString();
      expect(read.trim()).toBe(text);
    });
  },
);
