import { describe, expect, it } from "vitest";
import {
  CURRENCY_CHANGE_NOTE,
  NOT_RECORDED,
  canSaveDetails,
  contactRows,
  currencyChangeNote,
  detailsActivityText,
  detailsFormOf,
  savedDetails,
  showsSource,
  swiftNeedsNote,
  type DetailsForm,
} from "./partyDetails";
import type { Entry, Party } from "./records";

const TODAY = "16/12/2026";

const entry: Entry = { id: "e-1", d: "1/1", t: "فاتورة", db: 100, cr: 0, qi: 0, qo: 0, p: 0 };

const party = (extra: Partial<Party> = {}): Party => ({
  id: "c-1",
  name: "محمود",
  cur: "EGP",
  e: [entry],
  ...extra,
});

const form = (base: Party, extra: Partial<DetailsForm> = {}): DetailsForm => ({
  ...detailsFormOf(base),
  ...extra,
});

describe("saving the details form", () => {
  it("trims every field, reduces spaces in the account number and upper-cases the SWIFT", () => {
    const before = party();
    const saved = savedDetails(
      before,
      form(before, {
        name: "  محمود سعيد ",
        ph: " 0100 123 4567 ",
        biz: " قطع غيار ",
        bk: " بنك مصر ",
        bank: "  EG38   0019  0005 ",
        swift: " bmis eg cx ",
        nt: " بيدفع أول الشهر ",
      }),
      TODAY,
    );
    expect(saved).toEqual({
      ...before,
      name: "محمود سعيد",
      ph: "0100 123 4567",
      biz: "قطع غيار",
      bk: "بنك مصر",
      bank: "EG38 0019 0005",
      swift: "BMISEGCX",
      nt: "بيدفع أول الشهر",
      wlv: "r",
    });
  });

  it.each(["", "   "])("refuses a blank name %j and keeps save disabled", (name) => {
    const before = party();
    expect(canSaveDetails(form(before, { name }))).toBe(false);
    expect(savedDetails(before, form(before, { name }), TODAY)).toBeNull();
  });

  it("drops optional fields that were emptied and keeps entries and other fields", () => {
    const before = party({ ph: "0100", bk: "بنك", nt: "قديم", gm: "r", blk: true });
    const saved = savedDetails(before, form(before, { ph: " ", bk: "", nt: "" }), TODAY);
    expect(saved).not.toHaveProperty("ph");
    expect(saved).not.toHaveProperty("bk");
    expect(saved).not.toHaveProperty("nt");
    expect(saved).toMatchObject({ e: [entry], gm: "r", blk: true });
  });

  it("never changes the party it was given", () => {
    const before = party({ ph: "0100" });
    const copy = structuredClone(before);
    savedDetails(before, form(before, { name: "جديد", ph: "", trust: "y" }), TODAY);
    expect(before).toEqual(copy);
  });

  it("changes the currency only, without touching the amounts", () => {
    const before = party();
    const saved = savedDetails(before, form(before, { cur: "USD" }), TODAY);
    expect(saved).toMatchObject({ cur: "USD", e: [entry] });
  });
});

describe("warning level and date", () => {
  it.each([
    // [case, party fields, form fields, expected trust, wlv, wdt]
    ["class y sets level y and today", {}, { trust: "y" }, "y", "y", TODAY],
    ["class w sets level r", {}, { trust: "w" }, "w", "r", TODAY],
    ["class r sets level r", {}, { trust: "r" }, "r", "r", TODAY],
    ["a bare warning is dated today", {}, { warn: " بيتأخر " }, undefined, "r", TODAY],
    [
      "an earlier date is kept",
      { trust: "y", wdt: "1/2/2025" },
      { trust: "r" },
      "r",
      "r",
      "1/2/2025",
    ],
    [
      "clearing class and warning clears the date",
      { trust: "y", warn: "x", wdt: "1/2/2025" },
      { trust: "", warn: "  " },
      undefined,
      "r",
      undefined,
    ],
    ["no warning and no class leaves no date", {}, {}, undefined, "r", undefined],
  ] as const)("%s", (_case, fields, typed, trust, wlv, wdt) => {
    const before = party(fields as Partial<Party>);
    const saved = savedDetails(before, form(before, typed as Partial<DetailsForm>), TODAY);
    expect(saved?.trust).toBe(trust);
    expect(saved?.wlv).toBe(wlv);
    expect(saved?.wdt).toBe(wdt);
  });

  it.each([
    ["", "", false],
    ["  ", "", false],
    ["بيتأخر", "", true],
    ["", "w", true],
  ] as const)("shows the source field for warning %j and class %j: %s", (warn, trust, shown) => {
    expect(showsSource(form(party(), { warn, trust }))).toBe(shown);
  });
});

describe("SWIFT note", () => {
  it.each([
    ["", false],
    ["   ", false],
    ["NBEGEGCX", false],
    ["nbegegcx", false],
    ["NBEG EG CX XXX", false],
    ["NBEGEGCX123", false],
    ["NBEGEG1X", false],
    ["NBE1EGCX", true],
    ["NBEGEGC", true],
    ["NBEGEGCX12", true],
    ["NBEGEGCX1234", true],
    ["بنك", true],
  ])("%j needs the note: %s", (typed, note) => {
    expect(swiftNeedsNote(typed)).toBe(note);
  });

  it("saves a code that needs the note anyway", () => {
    const before = party();
    expect(savedDetails(before, form(before, { swift: "abc12" }), TODAY)?.swift).toBe("ABC12");
  });
});

describe("currency change note", () => {
  it.each([
    ["another currency with entries", [entry], "USD", CURRENCY_CHANGE_NOTE],
    ["the same currency", [entry], "EGP", ""],
    ["another currency without entries", [], "USD", ""],
  ] as const)("%s", (_case, e, cur, note) => {
    expect(currencyChangeNote(party({ e }), cur)).toBe(note);
  });
});

describe("contact block", () => {
  it("marks empty fields as not recorded and offers copying only recorded bank data", () => {
    const rows = contactRows(party({ ph: "0100", bank: "EG38", swift: " " }));
    expect(rows.map((r) => [r.text, r.copy])).toEqual([
      ["0100", false],
      [NOT_RECORDED, false],
      [NOT_RECORDED, false],
      ["EG38", true],
      [NOT_RECORDED, false],
    ]);
  });
});

it("names the account in the activity sentence", () => {
  expect(detailsActivityText(party({ name: "سعيد" }))).toBe("تعديل بيانات حساب: سعيد");
});
