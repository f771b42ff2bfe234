import { afterEach, describe, expect, it, vi } from "vitest";
import { LANG_KEY } from "../appearance/language";
import { MemoryStorage } from "../store/test-env";
import type { AuditRecord } from "./audit";
import type { ActivityRecord } from "./chain";
import {
  NO_FILTER,
  NO_USER,
  auditCardLine,
  categoryOf,
  chainStatusLine,
  dayGroups,
  filterAudits,
  filterRows,
  logCounters,
  logRows,
  logUsers,
  rowLine,
} from "./view";

describe("categoryOf", () => {
  it.each([
    ["تسجيل دخول", "login"],
    ["تسجيل خروج", "login"],
    ["تصدير ملف: كشف.xls", "ex"],
    ["تصدير ملف PDF: فاتورة.pdf", "ex"],
    ["نسخة احتياطية: حفظ ملف", "bk"],
    ["نسخة احتياطية تلقائية", "bk"],
    ["مزامنة مع درايف", "bk"],
    ["حذف حركة من حساب سعيد: رصيد", "del"],
    ["فحص: حذف 3 حركة فاضية", "del"],
    ["استرجاع من سلة المحذوفات: حساب: سعيد (2 حركة)", "res"],
    ["تراجع عن إصلاح الفحص", "res"],
    ["إضافة عميل: سعيد", "add"],
    ["إنشاء فاتورة بيع رقم 4", "add"],
    ["تعديل حركة في حساب سعيد: رصيد", "edit"],
    ["إيقاف: كريم", "edit"],
    ["تغيير باسورد: كريم", "edit"],
    ["حركة في حساب سعيد: مدين 100 ج.م - رصيد", "other"],
    // The file name mentions a backup, but the sentence starts with تصدير.
    ["تصدير ملف: نسخة.csv", "ex"],
    // "تسجيل" alone would be add; "دخول" is checked first.
    ["تسجيل دخول موظف", "login"],
  ])("%s → %s", (sentence, category) => {
    expect(categoryOf(sentence)).toBe(category);
  });
});

describe("chainStatusLine", () => {
  it.each([
    [
      { chained: 5, old: 0, bad: 2, gaps: 0 },
      "تنبيه: السجل فيه 2 عملية اتغيّرت بعد تسجيلها. ممكن يكون من دمج أجهزة، راجع.",
      true,
    ],
    [
      { chained: 5, old: 0, bad: 0, gaps: 1 },
      "تنبيه: السجل فيه 1 عملية ناقصة. ممكن يكون من دمج أجهزة، راجع.",
      true,
    ],
    [
      { chained: 5, old: 3, bad: 1, gaps: 2 },
      "تنبيه: السجل فيه 1 عملية اتغيّرت بعد تسجيلها و2 عملية ناقصة. ممكن يكون من دمج أجهزة، راجع. (3 عملية قديمة قبل التأمين)",
      true,
    ],
    [
      { chained: 7, old: 0, bad: 0, gaps: 0 },
      "السجل سليم: 7 عملية متسلسلة ومفيش أي تعديل أو نقص.",
      false,
    ],
    [
      { chained: 7, old: 2, bad: 0, gaps: 0 },
      "السجل سليم: 7 عملية متسلسلة ومفيش أي تعديل أو نقص. (2 عملية قديمة قبل التأمين)",
      false,
    ],
    [
      { chained: 0, old: 4, bad: 0, gaps: 0 },
      "السجل بيبدأ التأمين من أول عملية جديدة. (4 عملية قديمة قبل التأمين)",
      false,
    ],
    [{ chained: 0, old: 0, bad: 0, gaps: 0 }, "السجل بيبدأ التأمين من أول عملية جديدة.", false],
  ])("%j", (report, text, bad) => {
    expect(chainStatusLine(report)).toEqual({ text, bad });
  });
});

// Local times: 1 March 2026 and 2 March 2026.
const MAR1_0900 = new Date(2026, 2, 1, 9, 0).getTime();
const MAR1_2359 = new Date(2026, 2, 1, 23, 59, 30).getTime();
const MAR2_0000 = new Date(2026, 2, 2, 0, 0, 10).getTime();
const MAR2_1200 = new Date(2026, 2, 2, 12, 0).getTime();

const activity: ActivityRecord[] = [
  { id: "a-1", t: MAR1_0900, uid: "u-1", un: "منى", a: "تسجيل دخول" },
  { id: "a-2", t: MAR1_2359, uid: "u-1", un: "منى", a: "إضافة عميل: أحمد" },
  { id: "a-3", t: MAR2_1200, uid: "", un: "", a: "حذف حساب: سعيد" },
];
const audits: AuditRecord[] = [
  {
    id: "au2",
    at: MAR2_1200 - 1,
    kind: "party",
    what: "حذف حساب سعيد (2 حركة)",
    why: "مكرر",
    by: "",
  },
  {
    id: "au1",
    at: MAR2_0000,
    kind: "restore",
    what: "استرجاع: حساب: إسلام",
    why: "استرجاع من السلة",
    by: "كريم",
  },
];
const rows = logRows(activity, audits);

describe("logRows", () => {
  it("merges both records newest first with who, category and reason", () => {
    expect(rows.map((r) => [r.id, r.who, r.category, r.why])).toEqual([
      ["a-3", NO_USER, "del", ""],
      ["au2", NO_USER, "del", "مكرر"],
      ["au1", "كريم", "res", "استرجاع من السلة"],
      ["a-2", "منى", "add", ""],
      ["a-1", "منى", "login", ""],
    ]);
  });

  it("counts all, deletions and logins, and lists the users", () => {
    expect(logCounters(rows)).toEqual({ all: 5, deletions: 2, logins: 1 });
    expect(logUsers(rows)).toEqual([NO_USER, "كريم", "منى"]);
  });
});

describe("filterRows", () => {
  it.each([
    ["no filter", NO_FILTER, ["a-3", "au2", "au1", "a-2", "a-1"]],
    // Search key folds hamza forms: احمد finds أحمد.
    ["text over the sentence", { ...NO_FILTER, text: "احمد" }, ["a-2"]],
    ["text over the reason", { ...NO_FILTER, text: "مكرر" }, ["au2"]],
    ["text over who", { ...NO_FILTER, text: "كريم" }, ["au1"]],
    ["a category", { ...NO_FILTER, category: "del" as const }, ["a-3", "au2"]],
    ["a user", { ...NO_FILTER, user: "منى" }, ["a-2", "a-1"]],
    ["from a day at 00:00:00", { ...NO_FILTER, from: "2026-03-02" }, ["a-3", "au2", "au1"]],
    ["to a day at 23:59:59", { ...NO_FILTER, to: "2026-03-01" }, ["a-2", "a-1"]],
    ["one day", { ...NO_FILTER, from: "2026-03-01", to: "2026-03-01" }, ["a-2", "a-1"]],
    ["nothing matching", { ...NO_FILTER, text: "شيك" }, []],
  ])("%s", (_, filter, ids) => {
    expect(filterRows(rows, filter).map((r) => r.id)).toEqual(ids);
  });
});

describe("dayGroups", () => {
  it("groups under one heading per local day, a second before midnight on its own day", () => {
    const groups = dayGroups(rows);
    expect(groups.map((g) => [g.heading, g.rows.map((r) => r.id)])).toEqual([
      ["الاثنين، 2 مارس 2026", ["a-3", "au2", "au1"]],
      ["الأحد، 1 مارس 2026", ["a-2", "a-1"]],
    ]);
    expect(rowLine(groups[1]!.rows[1]!)).toBe("09:00 ص · منى · دخول وخروج");
  });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("writes its dates and times in English when the interface is English", () => {
    const storage = new MemoryStorage();
    storage.setItem(LANG_KEY, JSON.stringify({ app: "en" }));
    vi.stubGlobal("localStorage", storage);
    const groups = dayGroups(rows);
    expect(groups.map((g) => g.heading)).toEqual(["Monday, 2 March 2026", "Sunday, 1 March 2026"]);
    expect(rowLine(groups[1]!.rows[1]!)).toBe("09:00 · منى · دخول وخروج");
  });
});

describe("audit screen", () => {
  const list: AuditRecord[] = [
    {
      id: "au3",
      at: MAR2_1200,
      kind: "ledger",
      what: "سعيد: رصيد مدين 100 ج.م",
      why: "غلط",
      by: "منى",
    },
    {
      id: "au2",
      at: MAR2_0000,
      kind: "party",
      what: "حذف حساب سعيد (2 حركة)",
      why: "مكرر",
      by: "",
    },
    { id: "au1", at: MAR1_0900, kind: "wgh", what: "وزنة 5", why: "اتسجلت مرتين", by: "" },
  ];

  it.each([
    ["", "", ["au3", "au2", "au1"]],
    ["party", "", ["au2"]],
    ["", "مرتين", ["au1"]],
    ["", "منى", ["au3"]],
    ["ledger", "مكرر", []],
  ])("kind %j and text %j", (kind, text, ids) => {
    expect(filterAudits(list, kind, text).map((r) => r.id)).toEqual(ids);
  });

  it.each([
    [0, "حركة حساب · 2‏/3‏/2026، 12:00 م · منى"],
    [2, "wgh · 1‏/3‏/2026، 09:00 ص"],
  ])("card line of record %i shows the kind label or the raw kind", (index, line) => {
    expect(auditCardLine(list[index]!)).toBe(line);
  });
});
