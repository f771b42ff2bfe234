import { describe, expect, it } from "vitest";
import { makeTranslator } from "./translate";

const translate = makeTranslator({
  مورد: "Supplier",
  عميل: "Customer",
  "كشف الحساب": "Account statement",
  "آخر فحص: {} · {} ملاحظة": "Last check: {} · {} notes",
  "الرصيد {}": "Balance {}",
  حركة: "entry",
  حساب: "account",
  ج: "EGP",
});

describe("English mode translation", () => {
  it.each([
    ["a whole phrase", "كشف الحساب", "Account statement"],
    ["surrounding spaces are kept", "  مورد ", "  Supplier "],
    [
      "a pattern carries its parts over in order",
      "آخر فحص: 5/3 · 2 ملاحظة",
      "Last check: 5/3 · 2 notes",
    ],
    ["Arabic-Indic digits are converted first", "الرصيد ١٢٣٫٥", "Balance 123.5"],
    ["phrases inside a text", "12 حركة", "12 entry"],
    ["partly covered text stays Arabic as a whole", "حركة جديدة", "حركة جديدة"],
    // "حساب" inside "حسابات" is followed by an Arabic letter, so it is not replaced.
    ["no phrase inside a longer word", "حسابات", "حسابات"],
    ["a one-letter phrase is never replaced alone", "100 ج", "100 ج"],
    ["text without Arabic is untouched", "Total 100", "Total 100"],
  ])("%s", (_name, text, expected) => {
    expect(translate(text)).toBe(expected);
  });

  it("tries the pattern with the most literal text first, whatever the listing order", () => {
    const balances = makeTranslator({ "{} له": "{} due to them", "{} ج له": "{} EGP due to them" });
    expect(balances("70 ج له")).toBe("70 EGP due to them");
    expect(balances("70 $ له")).toBe("70 $ due to them");
  });

  it("repeats the attempt on the unconverted text when Arabic remains", () => {
    const withDigits = makeTranslator({ "صنف ١": "Item one" });
    expect(withDigits("صنف ١")).toBe("Item one");
  });
});
