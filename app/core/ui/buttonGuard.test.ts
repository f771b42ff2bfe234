import { afterEach, describe, expect, it } from "vitest";
import {
  editsOrDeletes,
  hiddenSection,
  needsDeleteCheck,
  runDeleteCheck,
  setDeleteCheck,
} from "./buttonGuard";

describe("guarded button texts", () => {
  it.each<[string, boolean, boolean]>([
    ["حذف", true, true],
    ["احذف الصنف", true, true],
    ["  تعديل البيان", true, false],
    ["حفظ التعديل", true, false],
    ["سجل الحذف والإلغاء", true, false],
    ["مسح السجل", false, true],
    ["امسح سجل الأخطاء", false, true],
    ["مسح بالكاميرا", false, false],
    ["مسح   الباركود", false, false],
    ["مسح باركود الصنف", false, false],
    ["بعد التعديل", false, false],
    ["حفظ", false, false],
  ])("%s: hidden without del %s, asks for the PIN %s", (text, hidden, check) => {
    expect(editsOrDeletes(text)).toBe(hidden);
    expect(needsDeleteCheck(text)).toBe(check);
  });

  it("hides only the customer deletion section", () => {
    expect(hiddenSection(" حذف العميل ")).toBe(true);
    expect(hiddenSection("حذف الصنف")).toBe(false);
  });
});

describe("the delete PIN check hook", () => {
  afterEach(() => setDeleteCheck(() => Promise.resolve(true)));

  it("passes without a PIN and follows the installed check", async () => {
    await expect(runDeleteCheck()).resolves.toBe(true);
    setDeleteCheck(() => Promise.resolve(false));
    await expect(runDeleteCheck()).resolves.toBe(false);
  });

  it("a check that fails to run counts as refused", async () => {
    setDeleteCheck(() => Promise.reject(new Error("no dialog")));
    await expect(runDeleteCheck()).resolves.toBe(false);
  });
});
