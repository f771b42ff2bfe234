import { describe, expect, it } from "vitest";
import dictionary from "./dictionary.json";
import { showsGlowBanner, withPref } from "./looks";
import { DEFAULT_PREFS, readPrefs } from "./theme";
import { hasArabic, makeTranslator } from "./translate";

describe("the new-look banner", () => {
  it.each([
    ["orig", null, true],
    ["clean", "0", true],
    ["orig", "1", false],
    ["glow", null, false],
    ["sage", null, false],
  ])("look %s, seen %s: shown %s", (look, seen, shown) => {
    expect(showsGlowBanner({ ...DEFAULT_PREFS, look }, seen)).toBe(shown);
  });
});

describe("changing one preference", () => {
  it("keeps the other fields and stores the default font as absent", () => {
    const prefs = readPrefs('{"theme":"navy","dark":"dark","fnt":"k","bar":["a"]}');
    const next = withPref(prefs, "fnt", "s");
    expect(next).toEqual({ ...prefs, fnt: undefined });
    expect("fnt" in next).toBe(false);
    expect(readPrefs(JSON.stringify(withPref(prefs, "dens", "compact")))).toEqual({
      ...prefs,
      dens: "compact",
    });
  });
});

describe("the English dictionary", () => {
  const entries = Object.entries(dictionary as Record<string, string>);

  it("has English for every phrase, with as many inserted values as the Arabic", () => {
    const bad = entries.filter(
      ([ar, en]) =>
        !hasArabic(ar) ||
        hasArabic(en) ||
        en.trim() === "" ||
        ar.split("{}").length !== en.split("{}").length,
    );
    expect(bad).toEqual([]);
  });

  it("translates the screens' labels and keeps templates' values in order", () => {
    const translate = makeTranslator(dictionary);
    expect(translate("الرصيد الحالي")).toBe("Current balance");
    expect(translate("عرض المزيد (١٢ متبقي)")).toBe("Show more (12 left)");
    expect(translate("حذف حساب 3 (4 حركة)")).toBe("Account 3 deleted (4 entries)");
    // Balances: the currency sign and the side word both carried into English.
    expect(translate("1,250.5 ج عليه")).toBe("1,250.5 EGP due from them");
    expect(translate("٧٠ ج له")).toBe("70 EGP due to them");
    expect(translate("70 $ له")).toBe("70 $ due to them");
    expect(translate("0 ج")).toBe("0 EGP");
    expect(translate("5 د.ك عليه")).toBe("5 KWD due from them");
    expect(translate("٣ حركة، حساب بالجنيه")).toBe("3 entries, account in EGP");
    // Lines the code assembles from several phrases: no short pattern may swallow them whole.
    expect(translate("شيك 12 - استحقاق 5/3/2026 - معلّق - يستحق خلال 3 يوم")).toBe(
      "Cheque 12 - due 5/3/2026 - Pending - due within 3 days",
    );
    expect(translate("الإجمالي (الكمية × السعر): 0 ج، يُسجّل دائن (له)")).toBe(
      "Total (quantity × price): 0 EGP, recorded as credit (owed to them)",
    );
  });
});
