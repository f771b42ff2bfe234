import { afterEach, describe, expect, it } from "vitest";
import {
  BUILTIN_CURRENCIES,
  CURRENCY_CODE_TEXT,
  CURRENCY_EXISTS_TEXT,
  CURRENCY_NAME_TEXT,
  addCurrency,
  applyCurrencies,
  baseCurrencyNotice,
  buildCurrencyTables,
  currencyName,
  currencySymbol,
  managedCurrencyCodes,
  removeUserCurrency,
  renameCurrency,
  usedCurrencies,
  userCurrencyCodes,
  type CurrencyOverrides,
} from "./currency";

afterEach(() => {
  applyCurrencies({});
});

describe("currency tables", () => {
  it("start from the built-ins in order", () => {
    const tables = buildCurrencyTables();
    expect(tables.options).toEqual([
      { code: "USD", label: "دولار $" },
      { code: "EGP", label: "جنيه" },
      { code: "KWD", label: "دينار كويتي" },
    ]);
    expect(BUILTIN_CURRENCIES.map((c) => [c.code, c.name, c.symbol])).toEqual([
      ["USD", "دولار", "$"],
      ["EGP", "جنيه", "ج"],
      ["KWD", "دينار", "د.ك"],
    ]);
  });

  it("replace a renamed currency in place and append new ones", () => {
    const tables = buildCurrencyTables({
      SAR: { n: "ريال سعودي", s: "ر.س" },
      EGP: { n: "جنيه مصري", s: "جم" },
      AED: {},
    });
    expect(tables.options).toEqual([
      { code: "USD", label: "دولار $" },
      { code: "EGP", label: "جنيه مصري جم" },
      { code: "KWD", label: "دينار كويتي" },
      { code: "SAR", label: "ريال سعودي ر.س" },
      { code: "AED", label: "AED AED" },
    ]);
    expect(currencySymbol("EGP", tables)).toBe("جم");
    expect(currencyName("AED", tables)).toBe("AED");
  });

  it("apply changes what every screen reads, unknown codes standing for themselves", () => {
    expect(currencySymbol("EGP")).toBe("ج");
    applyCurrencies({ EGP: { n: "جنيه", s: "جم" } });
    expect(currencySymbol("EGP")).toBe("جم");
    expect(currencyName("XYZ")).toBe("XYZ");
    expect(currencySymbol("XYZ")).toBe("XYZ");
  });
});

describe("user's currencies", () => {
  const cur: CurrencyOverrides = {
    USD: { n: "دولار أمريكي", s: "$" },
    SAR: { n: "ريال", s: "ر.س" },
    EGP: { n: "جنيه", s: "جم" },
    AED: { n: "درهم", s: "د.إ" },
  };

  it("leave out renamed built-ins so none is listed twice", () => {
    expect(userCurrencyCodes(cur)).toEqual(["SAR", "AED"]);
    expect(managedCurrencyCodes(cur)).toEqual(["USD", "EGP", "KWD", "SAR", "AED"]);
  });

  it("rename any currency as typed", () => {
    expect(renameCurrency({}, "KWD", "دينار", "KD")).toEqual({ KWD: { n: "دينار", s: "KD" } });
  });

  it.each<[string, string[], CurrencyOverrides]>([
    ["SAR", [], { USD: cur.USD!, EGP: cur.EGP!, AED: cur.AED! }],
    ["SAR", ["SAR"], cur],
    ["EGP", [], cur],
    ["GBP", [], cur],
  ])("removing %s (used %j)", (code, used, expected) => {
    expect(removeUserCurrency(cur, code, used)).toEqual(expected);
  });
});

describe("adding a currency", () => {
  const cur: CurrencyOverrides = { AED: { n: "درهم", s: "د.إ" }, EGP: { n: "جنيه", s: "جم" } };

  it.each([
    ["S4R", "ريال", CURRENCY_CODE_TEXT],
    ["SARIAL", "ريال", CURRENCY_CODE_TEXT],
    ["S", "ريال", CURRENCY_CODE_TEXT],
    ["", "ريال", CURRENCY_CODE_TEXT],
    ["ر س", "ريال", CURRENCY_CODE_TEXT],
    ["usd", "دولار", CURRENCY_EXISTS_TEXT],
    ["KWD", "دينار", CURRENCY_EXISTS_TEXT],
    [" aed ", "درهم", CURRENCY_EXISTS_TEXT],
    ["SAR", "   ", CURRENCY_NAME_TEXT],
  ])("%j named %j is refused", (code, name, err) => {
    const result = addCurrency(cur, code, name, "");
    expect(result.err).toBe(err);
    expect(result.cur).toBe(cur);
  });

  it("has the exact refusal texts", () => {
    expect([CURRENCY_CODE_TEXT, CURRENCY_EXISTS_TEXT, CURRENCY_NAME_TEXT]).toEqual([
      "كود العملة حروف إنجليزي من 2 إلى 5 مثل SAR",
      "العملة موجودة بالفعل",
      "اكتب اسم العملة",
    ]);
  });

  it.each([
    [" sar ", " ريال سعودي ", " ر.س ", "SAR", { n: "ريال سعودي", s: "ر.س" }],
    ["qr", "ريال قطري", "  ", "QR", { n: "ريال قطري", s: "QR" }],
  ])("%j is stored upper-cased", (code, name, symbol, key, stored) => {
    const result = addCurrency(cur, code, name, symbol);
    expect(result.err).toBe("");
    expect(result.cur[key]).toEqual(stored);
    expect(userCurrencyCodes(result.cur)).toEqual(["AED", key]);
  });
});

describe("used currencies", () => {
  it("collects distinct codes of parties, cash boxes and deals", () => {
    const parties = [{ cur: "EGP" }, { cur: "SAR" }, { cur: "EGP" }];
    const boxes = [{ cur: "USD" }, { cur: "" }];
    const deals = [{ cur: "AED" }, {}];
    expect(usedCurrencies(parties)).toEqual(["EGP", "SAR"]);
    expect(usedCurrencies(parties, boxes, deals)).toEqual(["EGP", "SAR", "USD", "AED"]);
  });
});

describe("base currency notice", () => {
  it.each([
    ["USD", "العملة الأساسية: الدولار"],
    ["KWD", "تأكد إنك مسجل سعر دينار مقابل الدولار في أسعار الصرف"],
  ])("%s", (code, text) => {
    expect(baseCurrencyNotice(code)).toBe(text);
  });
});
