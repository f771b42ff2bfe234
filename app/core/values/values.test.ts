import { describe, expect, it } from "vitest";
import {
  latinDigits,
  moneyText,
  quantityText,
  readNumber,
  recordId,
  round2,
  signedMoneyText,
} from "./values";

describe("round2", () => {
  it.each([
    [1.005, 1],
    [-0.005, 0],
    [0.125, 0.13],
    [-0.125, -0.12],
    [2.675, 2.68],
    [1234.5678, 1234.57],
    [0, 0],
  ])("round2(%s) = %s", (x, expected) => {
    expect(round2(x)).toBe(expected);
  });

  it("keeps sums of tenths exact when applied at every step", () => {
    expect(0.1 + 0.2).not.toBe(0.3);
    expect(round2(round2(0 + 0.1) + 0.2)).toBe(0.3);
  });
});

describe("quantity text", () => {
  it.each([
    [2.125, "2.125"],
    [0.1 + 0.2, "0.3"],
    [1234.5, "1,234.5"],
    [-3.5, "-3.5"],
    [12.0004, "12"],
    [0.0005, "0.001"],
    [-0.0004, "0"],
    [Number.NaN, "0"],
  ])("%s → %s (three decimals, not money text)", (value, text) => {
    expect(quantityText(value)).toBe(text);
  });
});

describe("money text", () => {
  it.each([
    [1234.5, "1,234.5", "1,234.5"],
    [-1234.5, "1,234.5", "-1,234.5"],
    [1000, "1,000", "1,000"],
    [1234567.891, "1,234,567.89", "1,234,567.89"],
    [0.1, "0.1", "0.1"],
    [999.999, "1,000", "1,000"],
    [12.3, "12.3", "12.3"],
    [0, "0", "0"],
    [-0.004, "0", "0"],
    [Number.NaN, "0", "0"],
  ])("%s → %s / signed %s", (value, plain, signed) => {
    expect(moneyText(value)).toBe(plain);
    expect(signedMoneyText(value)).toBe(signed);
  });
});

describe("number reader", () => {
  it.each([
    ["١٬٢٣٤٫٥", 1234.5],
    ["1,234.50", 1234.5],
    ["۱۲۳", 123],
    ["١٢،٥٠٠", 12500],
    [" 12 500 ", 12500],
    ["-7.5kg", -7.5],
    ["+3", 3],
    [".5", 0.5],
    ["1e3", 1000],
    ["abc", 0],
    ["", 0],
    ["Infinity", 0],
    ["1e999", 0],
    [null, 0],
    [undefined, 0],
    [42, 42],
    [Number.NaN, 0],
  ])("reads %j as %s", (text, expected) => {
    expect(readNumber(text)).toBe(expected);
  });

  it("uses only the first ٫ as the decimal point", () => {
    expect(readNumber("1٫5٫2")).toBe(1.5);
  });
});

describe("digits", () => {
  it("reads Arabic-Indic and Persian digits as Latin and leaves other text", () => {
    expect(latinDigits("٠١٢٣٤٥٦٧٨٩ ۰۱۲۳۴۵۶۷۸۹ x9")).toBe("0123456789 0123456789 x9");
  });
});

describe("record id", () => {
  it("is prefix, dash and lower-case letters and digits beginning with the base-36 time", () => {
    const id = recordId("c", 1_700_000_000_000, () => 0.123456789);
    expect(id).toMatch(/^c-[0-9a-z]+$/);
    expect(id.startsWith("c-" + (1_700_000_000_000).toString(36))).toBe(true);
  });

  it("never repeats within a page, even with one millisecond and one random draw", () => {
    const ids = Array.from({ length: 20_000 }, () => recordId("e", 1_700_000_000_000, () => 0));
    expect(new Set(ids).size).toBe(ids.length);
    for (const id of ids.slice(0, 50)) expect(id).toMatch(/^e-[0-9a-z]+$/);
  });

  it("keeps a random part that tells two pages apart", () => {
    const a = recordId("e", 5, () => 0.1);
    const b = recordId("e", 5, () => 0.9);
    expect(a.slice(0, 7)).not.toBe(b.slice(0, 7));
  });
});
