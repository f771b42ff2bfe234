import { describe, expect, it } from "vitest";
import { readOptions } from "./options";
import { sizeText, verifyText } from "./texts";

describe("verifyText", () => {
  it.each([
    ["no routine", null, "فحص السلامة غير متاح هنا."],
    [
      "no database",
      { ok: false, err: "noidb", keys: 0, chunks: 0, bad: [] },
      "فحص السلامة غير متاح هنا.",
    ],
    [
      "all sound",
      { ok: true, keys: 3, chunks: 12, bad: [], usage: 1_572_864 },
      "البيانات سليمة: 3 ملف و12 جزء اتفحصوا، والمساحة المستخدمة 1.5 ميجا.",
    ],
    [
      "four bad chunks, three named",
      { ok: false, keys: 2, chunks: 9, bad: ["a:0", "a:1:json", "b:4", "b:5"] },
      "فيه 4 جزء تالف أو ناقص: a:0، a:1:json، b:4. اعمل نسخة احتياطية واستعد من النسخة الأخيرة.",
    ],
    [
      "sound, with a small key held in the journal",
      {
        ok: true,
        keys: 3,
        chunks: 12,
        bad: [],
        usage: 1_572_864,
        engine: { held: ["acct.pos.log.v1"] },
      },
      "البيانات سليمة: 3 ملف و12 جزء اتفحصوا، والمساحة المستخدمة 1.5 ميجا. 1 بيان صغير ما اتكتبش في مساحة المتصفح (acct.pos.log.v1)، ومحفوظ في قاعدة البيانات لحد ما يتكتب: فضّي مساحة أو اعمل نسخة احتياطية.",
    ],
  ])("%s", (_label, report, text) => {
    expect(verifyText(report)).toBe(text);
  });
});

describe("sizeText", () => {
  it.each([
    [0, "1 كيلو"],
    [300, "1 كيلو"],
    [1_048_575, "1024 كيلو"],
    [1_048_576, "1.0 ميجا"],
    [31_457_280, "30.0 ميجا"],
  ])("%i units read %s", (units, text) => {
    expect(sizeText(units)).toBe(text);
  });
});

describe("readOptions", () => {
  it.each([
    ["missing record", null, { binDays: 90, syncSec: 15, rateMin: 10, idleSec: 60 }],
    [
      "values above the minimums",
      { binDays: 120, syncSec: 30, rateMin: 15, idleSec: 90 },
      { binDays: 120, syncSec: 30, rateMin: 15, idleSec: 90 },
    ],
    [
      "values below the minimums",
      { binDays: 10, syncSec: 1, rateMin: 0, idleSec: 5 },
      { binDays: 90, syncSec: 5, rateMin: 5, idleSec: 20 },
    ],
    [
      "not numbers",
      { binDays: "30", syncSec: null, rateMin: Number.NaN },
      { binDays: 90, syncSec: 15, rateMin: 10, idleSec: 60 },
    ],
  ])("%s", (_label, raw, expected) => {
    expect(readOptions(raw)).toEqual(expected);
  });
});
