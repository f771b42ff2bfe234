// Opens our files in LibreOffice, a spreadsheet program we did not write.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { spreadsheetXml } from "./spreadsheet";
import { needing } from "./test-programs";

const dir = mkdtempSync(join(tmpdir(), "kelvora-soffice-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** Converts a file to UTF-8 CSV with LibreOffice and answers its cells. */
function cellsThroughLibreOffice(fileName: string, content: string): string[][] {
  const input = join(dir, fileName);
  writeFileSync(input, content, "utf8");
  const outDir = join(dir, "out-" + fileName.replace(/\W/g, "_"));
  const run = spawnSync(
    "soffice",
    [
      `-env:UserInstallation=file://${join(dir, "profile")}`,
      "--headless",
      "--convert-to",
      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
      "--outdir",
      outDir,
      input,
    ],
    { encoding: "utf8", timeout: 120_000 },
  );
  expect(run.status, run.stderr).toBe(0);
  const csv = readFileSync(join(outDir, fileName.replace(/\.\w+$/, ".csv")), "utf8");
  return csv
    .replace(/^\uFEFF/, "")
    .split(/\r?\n/)
    .filter((line) => line !== "")
    .map((line) =>
      [...line.matchAll(/"((?:[^"]|"")*)"|([^,]+)|(?<=,|^)(?=,|$)/g)].map((m) =>
        (m[1] ?? m[2] ?? "").replace(/""/g, '"'),
      ),
    );
}

describe(
  needing("soffice", "libreoffice-calc-nogui", "SpreadsheetML opened by LibreOffice"),
  () => {
    it("reads the same cells: Arabic text, numbers, a negative number, escaped and cleaned text", () => {
      const xml = spreadsheetXml("كشف: حساب/2026", [
        ["الاسم", "المبلغ", "ملاحظة"],
        ["محمد عبد الله", 1234.5, "A&B <C>"],
        ["شركة النور", -250, "=1+1"],
        ["سطر\u0001مخفي", 0.25, ""],
      ]);
      expect(cellsThroughLibreOffice("statement.xls", xml)).toEqual([
        ["الاسم", "المبلغ", "ملاحظة"],
        ["محمد عبد الله", "1234.5", "A&B <C>"],
        ["شركة النور", "-250", "=1+1"],
        ["سطرمخفي", "0.25", ""],
      ]);
    }, 180_000);
  },
);
