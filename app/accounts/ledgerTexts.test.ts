import { describe, expect, it } from "vitest";
import {
  addCustomerActivityText,
  cashEntryText,
  deleteActivityText,
  deletePartyTexts,
  deletedEntryAuditText,
  editActivityText,
  postingActivityText,
} from "./ledgerTexts";
import { DEMO_CUSTOMER, newCustomer, newSupplier } from "./parties";
import type { Entry, Party } from "./records";

const party: Party = { id: "c-1", name: "محمود", cur: "USD", e: [] };
const entry = (t: string, db: number, cr: number): Entry => ({
  id: "e-1",
  d: "",
  t,
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});

describe("ledger sentences", () => {
  it.each([
    [
      entry("قماش", 1234.5, 0),
      "حركة في حساب محمود: مدين 1,234.5 $ - قماش",
      "محمود: قماش مدين 1,234.5 $",
    ],
    [entry("دفعة", 0, 300), "حركة في حساب محمود: دائن 300 $ - دفعة", "محمود: دفعة دائن 300 $"],
    [entry("", 0, 300), "حركة في حساب محمود: دائن 300 $ - ", "محمود: دائن 300 $"],
  ])("%o", (e, activity, audit) => {
    expect(postingActivityText(party, e)).toBe(activity);
    expect(deletedEntryAuditText(party, e)).toBe(audit);
  });

  it("leaves the amount out of the audit text of an entry without one", () => {
    expect(deletedEntryAuditText(party, entry("ملاحظة", 0, 0))).toBe("محمود: ملاحظة");
  });

  it("names edits, deletions and new customers", () => {
    const e = entry("قماش", 5, 0);
    expect(editActivityText(party, e)).toBe("تعديل حركة في حساب محمود: قماش");
    expect(deleteActivityText(party, e)).toBe("حذف حركة من حساب محمود: قماش");
    expect(addCustomerActivityText(party)).toBe("إضافة عميل: محمود");
    expect(deletePartyTexts(DEMO_CUSTOMER)).toEqual({
      audit: "حذف حساب عميل تجريبي (احذفه واكتب عملاءك) (3 حركة)",
      activity: "حذف حساب: عميل تجريبي (احذفه واكتب عملاءك)",
    });
  });

  it.each([
    [entry("دفعة", 0, 300), "قبض من محمود: دفعة"],
    [entry("مصروف نقل", 50, 0), "دفع إلى محمود: مصروف نقل"],
    [entry("  ", 50, 0), "دفع إلى محمود"],
  ])("cash entry text of %o", (e, text) => {
    expect(cashEntryText(party, e)).toBe(text);
  });
});

describe("new parties", () => {
  it("trim the name and keep a phone only when given", () => {
    const customer = newCustomer("  سعيد ", "EGP", " 0100 ", 1);
    expect(customer).toMatchObject({ name: "سعيد", cur: "EGP", e: [], ph: "0100" });
    expect(customer?.id).toMatch(/^c-1[0-9a-z]+$/);
    expect(newCustomer("سعيد", "EGP", "  ")).not.toHaveProperty("ph");
    expect(newSupplier(" مصنع ", "USD")).toMatchObject({ name: "مصنع", cur: "USD", k: "s", e: [] });
  });

  it.each(["", "   "])("are not built from the blank name %j", (name) => {
    expect(newCustomer(name, "EGP")).toBeNull();
    expect(newSupplier(name, "EGP")).toBeNull();
  });
});
