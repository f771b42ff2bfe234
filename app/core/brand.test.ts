import { describe, expect, it } from "vitest";
import { type CompanyDetails, effectiveIdentity, readBrandRecord } from "./brand";
import { PRODUCT_NAME } from "./shell/product";

const COMPANY: CompanyDetails = {
  name: "شركة النور",
  phone: "0223456789",
  addr: "",
  tax: "555-123",
  note: "شكرا لتعاملكم",
};

const brand = (record: object) => readBrandRecord(JSON.stringify(record));

describe("the printed identity", () => {
  it.each([
    [
      "no brand name: the company name leads and the product name heads the document",
      {},
      PRODUCT_NAME,
      "شركة النور — 0223456789 — رقم ضريبي/سجل: 555-123",
    ],
    [
      "a brand name leaves the company name out; the company phone still fills in",
      { n: "  مخازن الأمل  " },
      "مخازن الأمل",
      "0223456789 — رقم ضريبي/سجل: 555-123",
    ],
    [
      "brand contact lines win over the company's",
      { n: "الأمل", ph: "01000000000", ad: "شارع النيل", tx: "9" },
      "الأمل",
      "01000000000 — شارع النيل — رقم ضريبي/سجل: 9",
    ],
  ])("%s", (_, record, displayName, line) => {
    const identity = effectiveIdentity(brand(record), COMPANY);
    expect(identity.displayName).toBe(displayName);
    expect(identity.companyLine).toBe(line);
    expect(identity.note).toBe("شكرا لتعاملكم");
  });

  it("cuts every text to its length after trimming", () => {
    const read = brand({
      n: " " + "ن".repeat(45),
      ph: "1".repeat(50),
      ad: "ع".repeat(130),
      tx: "2".repeat(41),
      nt: "م".repeat(200),
    });
    expect([read.n, read.ph, read.ad, read.tx, read.nt].map((s) => s.length)).toEqual([
      40, 40, 120, 40, 160,
    ]);
    expect(effectiveIdentity(read, COMPANY).phone).toBe("1".repeat(40));
  });

  it.each([
    ["an image address", "data:image/png;base64,iVBORw0KGgo=", true],
    ["a web address", "https://example.com/logo.png", false],
    ["an address of 400,000 characters", "data:image/png;base64," + "A".repeat(399_978), false],
    ["one just under the limit", "data:image/png;base64," + "A".repeat(399_977), true],
  ])("a logo given as %s counts: %s", (_, logo, counts) => {
    expect(brand({ logo }).logo !== "").toBe(counts);
  });

  it.each([["{not json"], ["[1,2]"], ["null"], ['"text"']])(
    "an unreadable record %s counts as empty",
    (text) => {
      const identity = effectiveIdentity(readBrandRecord(text), COMPANY);
      expect(identity.brandName).toBe("");
      expect(identity.displayName).toBe(PRODUCT_NAME);
      expect(identity.logo).toBe("");
    },
  );

  it("texts of the wrong type count as empty", () => {
    expect(brand({ n: 12, ph: ["0100"], logo: 5 })).toEqual(readBrandRecord(null));
  });
});
