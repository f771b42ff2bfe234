import { describe, expect, it } from "vitest";
import type { AndroidBridge, DesktopExport } from "../bridge";
import { type HandoverEnv, printPage, saveFile, shareFile } from "./handover";
import { sharePdf } from "./pdf-share";
import { csvText } from "../../export/spreadsheet";

type Call = [string, ...unknown[]];

/** A page with the given hosts; every hand-over is recorded in `calls`. */
interface PageOptions {
  desktop?: (name: string, data: string) => unknown;
  android?: "save" | "save+share" | "all" | "throwing";
  share?: "shares" | "refuses" | "cancelled" | "fails";
}

function page(options: PageOptions): {
  env: HandoverEnv;
  calls: Call[];
  files: File[];
  blobs: Blob[];
} {
  const calls: Call[] = [];
  const files: File[] = [];
  const blobs: Blob[] = [];
  let android: AndroidBridge | undefined;
  if (options.android) {
    const fail = options.android === "throwing";
    android = {
      save: (...args) => {
        calls.push(["android.save", ...args]);
        if (fail) throw new Error("bridge gone");
      },
    };
    if (options.android !== "save")
      android.share = (...args) => void calls.push(["android.share", ...args]);
    if (options.android === "all")
      android.print = (...args) => void calls.push(["android.print", ...args]);
  }
  const desktop: DesktopExport | undefined = options.desktop
    ? async (name, data) => {
        calls.push(["desktop", name, data]);
        return options.desktop!(name, data);
      }
    : undefined;
  const env: HandoverEnv = {
    desktopExport: desktop,
    android,
    shareFile: options.share
      ? async (file, title) => {
          calls.push(["share", file.name, title]);
          files.push(file);
          if (options.share === "cancelled") throw new DOMException("closed", "AbortError");
          if (options.share === "fails") throw new DOMException("no gesture", "NotAllowedError");
          return options.share === "shares";
        }
      : undefined,
    download: (name, blob) => {
      calls.push(["download", name, blob.type]);
      blobs.push(blob);
    },
    print: () => void calls.push(["print"]),
    log: (sentence) => void calls.push(["log", sentence]),
  };
  return { env, calls, files, blobs };
}

describe("saveFile", () => {
  it.each([
    ["a saved path", () => "C:\\Users\\m\\كشف.xls", "تم حفظ الملف: C:\\Users\\m\\كشف.xls"],
    ["a cancelled dialog", () => "", "اتلغى الحفظ."],
    ["a missing answer", () => undefined, "تعذر حفظ الملف."],
    [
      "a thrown error",
      () => {
        throw new Error("disk full");
      },
      "تعذر حفظ الملف.",
    ],
  ])("answers the desktop host's %s", async (_label, desktop, message) => {
    const { env, calls } = page({ desktop, android: "save+share" });
    expect(await saveFile("كشف.xls", "application/vnd.ms-excel", "<x/>", env)).toBe(message);
    expect(calls).toEqual([["desktop", "كشف.xls", "<x/>"]]);
  });

  it("uses the phone shell's save without the desktop host", async () => {
    const { env, calls } = page({ android: "save" });
    expect(await saveFile("a.csv", "text/csv", "x", env)).toBe("");
    expect(calls).toEqual([["android.save", "a.csv", "text/csv", "x"]]);
  });

  it("reports a failing phone shell as a failed save", async () => {
    const { env } = page({ android: "throwing" });
    expect(await saveFile("a.csv", "text/csv", "x", env)).toBe("تعذر حفظ الملف.");
  });

  it("downloads in a plain browser, keeping the CSV's byte-order mark", async () => {
    const { env, calls, blobs } = page({});
    const csv = csvText([["محمد", -5]]);
    expect(await saveFile("كشف/محمد: 2026.csv", "text/csv", csv, env)).toBe("");
    expect(calls).toEqual([["download", "كشف-محمد- 2026.csv", "text/csv"]]);
    const bytes = new Uint8Array(await blobs[0]!.arrayBuffer());
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes)).toBe(csv);
  });
});

describe("shareFile", () => {
  it.each([
    ["Kelvora-BACKUP-1.json", "نسخة احتياطية: Kelvora-BACKUP-1.json"],
    ["تقرير.xls", "تصدير ملف: تقرير.xls"],
  ])("logs the activity for %s", async (name, sentence) => {
    const { env, calls } = page({ share: "shares" });
    await shareFile(name, "text/plain", "x", env);
    expect(calls[0]).toEqual(["log", sentence]);
  });

  it("prefers the phone shell's share", async () => {
    const { env, calls } = page({ android: "save+share", share: "shares", desktop: () => "p" });
    expect(await shareFile("a.xls", "application/vnd.ms-excel", "x", env)).toBe("");
    expect(calls.slice(1)).toEqual([["android.share", "a.xls", "application/vnd.ms-excel", "x"]]);
  });

  it("shares one byte-order mark in front of the text, never two", async () => {
    const { env, files } = page({ share: "shares" });
    await shareFile("a.xls", "application/vnd.ms-excel", "<x/>", env);
    await shareFile("b.csv", "text/csv", csvText([["ع"]]), env);
    const texts = await Promise.all(files.map((f) => f.arrayBuffer()));
    const decoded = texts.map((t) => new TextDecoder("utf-8", { ignoreBOM: true }).decode(t));
    expect(decoded).toEqual(["\uFEFF<x/>", '\uFEFF"ع"']);
  });

  it.each([
    ["cancelled", "", ["log", "share"]],
    ["refuses", "تم حفظ الملف: D:\\a.xls", ["log", "share", "desktop"]],
    ["fails", "تم حفظ الملف: D:\\a.xls", ["log", "share", "desktop"]],
  ] as const)("when the browser share %s answers %j", async (share, message, steps) => {
    const { env, calls } = page({ share, desktop: () => "D:\\a.xls" });
    expect(await shareFile("a.xls", "application/vnd.ms-excel", "x", env)).toBe(message);
    expect(calls.map((c) => c[0])).toEqual(steps);
  });

  it("saves without the byte-order mark it would have shared", async () => {
    const { env, calls } = page({ share: "refuses", desktop: () => "D:\\a.xls" });
    await shareFile("a.xls", "application/vnd.ms-excel", "<x/>", env);
    expect(calls.at(-1)).toEqual(["desktop", "a.xls", "<x/>"]);
  });
});

describe("sharePdf", () => {
  const PDF = new Uint8Array(40_000).map((_, i) => (i * 7) & 255);
  const BASE64 = Buffer.from(PDF).toString("base64");

  const ROUTES: [string, PageOptions, string, Call][] = [
    [
      "the phone shell's share",
      { android: "save+share" },
      "",
      ["android.share", "f.pdf", "application/pdf;base64", BASE64],
    ],
    [
      "the browser share",
      { share: "shares", desktop: () => "x" },
      "",
      ["share", "f.pdf", "كشف حساب"],
    ],
    [
      "the desktop host",
      { desktop: () => "C:\\f.pdf" },
      "تم حفظ ملف PDF: C:\\f.pdf",
      ["desktop", "f.pdf", "base64:" + BASE64],
    ],
    [
      "the desktop host, cancelled",
      { desktop: () => "" },
      "اتلغى الحفظ.",
      ["desktop", "f.pdf", "base64:" + BASE64],
    ],
    [
      "the desktop host, failed",
      { desktop: () => null },
      "تعذرت المشاركة.",
      ["desktop", "f.pdf", "base64:" + BASE64],
    ],
    [
      "the phone shell's save",
      { android: "save" },
      "",
      ["android.save", "f.pdf", "application/pdf;base64", BASE64],
    ],
    ["a download", {}, "", ["download", "f.pdf", "application/pdf"]],
  ];

  it.each(ROUTES)("goes through %s", async (_label, options, message, handover) => {
    const { env, calls } = page(options);
    expect(await sharePdf("f.pdf", PDF, "كشف حساب", env)).toBe(message);
    expect(calls).toEqual([["log", "تصدير ملف PDF: كشف حساب"], handover]);
  });

  it.each([
    ["cancelled", ""],
    ["fails", "تعذرت المشاركة."],
  ] as const)("a browser share that %s saves nothing", async (share, message) => {
    const { env, calls } = page({ share, desktop: () => "C:\\f.pdf" });
    expect(await sharePdf("f.pdf", PDF, "t", env)).toBe(message);
    expect(calls.map((c) => c[0])).toEqual(["log", "share"]);
  });

  it("downloads the exact bytes under a cleaned name", async () => {
    const { env, blobs, calls } = page({});
    await sharePdf('فاتورة "1"?.pdf', PDF, "t", env);
    expect(calls[1]).toEqual(["download", "فاتورة -1--.pdf", "application/pdf"]);
    expect(new Uint8Array(await blobs[0]!.arrayBuffer())).toEqual(PDF);
  });

  it("still shares when the activity log fails", async () => {
    const { env, calls } = page({ android: "save+share" });
    const failingLog = {
      ...env,
      log: () => {
        throw new Error("log full");
      },
    };
    expect(await sharePdf("f.pdf", PDF, "t", failingLog)).toBe("");
    expect(calls.map((c) => c[0])).toEqual(["android.share"]);
  });
});

describe("printPage", () => {
  it.each([
    ["the phone shell's print", "all", [["android.print", "فاتورة"]]],
    ["the page print without it", "save", [["print"]]],
  ] as const)("uses %s", (_label, android, expected) => {
    const { env, calls } = page({ android });
    printPage("فاتورة", env);
    expect(calls).toEqual(expected);
  });
});
