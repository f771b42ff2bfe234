import { describe, expect, it } from "vitest";
import { makeEntry } from "../accounts/entry";
import type { Entry, Party } from "../accounts/records";
import { dayText } from "../core/values";
import {
  type CollTerms,
  collectionDate,
  ledgerLines,
  lowerOkMarks,
  readCollTerms,
  reminderDue,
  reminderQueue,
  reminderText,
  reminderTone,
  withLogEvent,
  withOkMark,
  withPartyTerm,
  withReportDefault,
  withSnooze,
  withTypedDate,
  withTypedDefault,
} from "./collection";
import type { Due } from "./dues";
import { whatsAppLink } from "./dues";

const NOW = new Date(2027, 0, 10, 11, 0);
const DAY = 86_400_000;

function entry(daysAgo: number, db: number, cr = 0, t = "فاتورة"): Entry {
  const at = new Date(NOW.getTime() - daysAgo * DAY);
  return makeEntry({
    id: "e-" + daysAgo + "-" + db + "-" + cr,
    d: `${at.getDate()}/${at.getMonth() + 1}/${at.getFullYear()}`,
    t,
    db,
    cr,
  });
}

function customer(e: Entry[], fields: Partial<Party> = {}): Party {
  return { id: "c-1", name: "سعاد محمود", cur: "EGP", e, ph: "01012345678", ...fields };
}

const terms = (fields: CollTerms = {}) => readCollTerms(fields);
const pendingIn = (due: string, party = "c-1"): Due => ({
  id: "d-" + due,
  party,
  dir: "in",
  amt: 1,
  cur: "EGP",
  due,
  note: "",
  st: "p",
  ts: 0,
});

describe("collection date", () => {
  const owing = customer([entry(40, 1000)]);

  it("estimates from an unconfirmed default term and raises no reminder", () => {
    expect(collectionDate(owing, terms(), [], NOW)).toMatchObject({
      src: "e",
      late: 10,
      balance: 1000,
    });
    expect(reminderDue(owing, terms(), [], NOW)).toBeNull();
  });

  it("is late by 10 in the firm tone once the term is confirmed", () => {
    const date = reminderDue(owing, terms({ def: 30, dok: true }), [], NOW)!;
    expect(date).toMatchObject({ src: "a", late: 10 });
    expect(reminderTone(date.late)).toBe("s");
  });

  it.each<[string, CollTerms, Due[], string, string]>([
    ["the customer's own term", { per: { "c-1": 45 } }, [], "a", "15/1/2027"],
    ["a default other than 30", { def: 20 }, [], "a", "21/12/2026"],
    [
      "a pending due to collect",
      {},
      [pendingIn("3/1/2027"), pendingIn("7/1/2027")],
      "r",
      "3/1/2027",
    ],
    ["a due recorded by name", {}, [pendingIn("4/1/2027", " سعاد  محمود ")], "r", "4/1/2027"],
    [
      "a date typed by hand over a due",
      { ov: { "c-1": "8/1/2027" } },
      [pendingIn("3/1/2027")],
      "o",
      "8/1/2027",
    ],
  ])("takes %s", (_, ct, dues, src, day) => {
    const date = collectionDate(owing, terms(ct), dues, NOW)!;
    expect([date.src, dayText(date.day)]).toEqual([src, day]);
  });

  it("ignores dues done, to pay or of others, and has none for a settled customer or a supplier", () => {
    const others = [
      { ...pendingIn("1/1/2027"), st: "d" as const },
      { ...pendingIn("1/1/2027"), dir: "out" as const },
      pendingIn("1/1/2027", "c-2"),
    ];
    expect(collectionDate(owing, terms(), others, NOW)!.src).toBe("e");
    expect(collectionDate(customer([entry(40, 1000), entry(5, 0, 1000)]), terms(), [], NOW)).toBe(
      null,
    );
    expect(collectionDate(customer([entry(40, 1000)], { k: "s" }), terms(), [], NOW)).toBeNull();
  });

  it("takes the latest invoice up to today, not one dated ahead", () => {
    const party = customer([entry(40, 500), entry(35, 500), entry(-5, 100)]);
    expect(collectionDate(party, terms({ dok: true }), [], NOW)!.late).toBe(5);
  });
});

describe("reminder due", () => {
  const owing = customer([entry(40, 1000)]);
  const agreed = terms({ dok: true });

  it.each<[string, CollTerms]>([
    ["reminders are off", { ...agreed, on: false }],
    ["the customer is excluded", { ...agreed, no: { "c-1": true } }],
    ["a snooze lies ahead", { ...agreed, sn: { "c-1": "11/1/2027" } }],
    ["the balance is at its ok mark", { ...agreed, ok: { "c-1": 1000 } }],
    ["the date is still ahead", { ...agreed, def: 60 }],
  ])("is none when %s", (_, ct) => {
    expect(reminderDue(owing, terms(ct), [], NOW)).toBeNull();
  });

  it("comes back when the snooze date is today or past, or the balance rises over the mark", () => {
    expect(reminderDue(owing, terms({ ...agreed, sn: { "c-1": "10/1/2027" } }), [], NOW)).not.toBe(
      null,
    );
    const more = customer([entry(40, 1000), entry(35, 200)]);
    expect(reminderDue(more, terms({ ...agreed, ok: { "c-1": 1000 } }), [], NOW)).not.toBeNull();
  });

  it("does not stay silent on new debt under an old ok mark", () => {
    const marked = withOkMark(agreed, owing, NOW.getTime());
    expect(marked.ok).toEqual({ "c-1": 1000 });
    expect(marked.lg![0]).toMatchObject({ c: "c-1", k: "ok", tn: "" });
    expect(reminderDue(owing, marked, [], NOW)).toBeNull();

    const paid = customer([entry(40, 1000), entry(20, 0, 1000, "دفعة")]);
    const lowered = lowerOkMarks(marked, [paid]);
    expect(lowered.ok).toEqual({ "c-1": 0 });
    expect(lowerOkMarks(lowered, [paid])).toBe(lowered);

    const invoiced = customer([...paid.e, entry(35, 800)]);
    expect(reminderDue(invoiced, lowered, [], NOW)).toMatchObject({ balance: 800 });
  });

  it("queues the latest first", () => {
    const a = customer([entry(40, 100)], { id: "a" });
    const b = customer([entry(50, 100)], { id: "b" });
    const c = customer([entry(10, 100)], { id: "c" });
    expect(reminderQueue([a, b, c], agreed, [], NOW).map((q) => q.party.id)).toEqual(["b", "a"]);
  });
});

describe("reminder text", () => {
  const party = customer([
    entry(60, 500, 0, "فاتورة 1"),
    entry(45, 700, 0, "فاتورة 2"),
    entry(42, 0, 200, "دفعة"),
    entry(40, 1000, 0, "فاتورة 3"),
  ]);
  const date = reminderDue(party, terms({ dok: true }), [], NOW)!;

  it("fills every placeholder and the company, and the link goes to the customer's number", () => {
    const text = reminderText("f", party, date, terms(), "  شركة النور ");
    expect(text).toBe(
      [
        "السلام عليكم سعاد محمود،",
        "تذكير ودي إن موعد التحصيل 31/12/2026 (متأخر 10 يوم)، والمبلغ المستحق 2,000 ج.",
        "آخر حركات الحساب:",
        "- 26/11/2026 فاتورة 2: 700 ج",
        "- 29/11/2026 دفعة: -200 ج",
        "- 1/12/2026 فاتورة 3: 1,000 ج",
        "الرصيد المستحق: 2,000 ج",
        "شكراً لتعاونكم.",
        "شركة النور",
      ].join("\n"),
    );
    expect(whatsAppLink(party.ph, text)).toBe(
      "https://wa.me/201012345678?text=" + encodeURIComponent(text),
    );
  });

  it("uses the user's template wherever its placeholders occur", () => {
    const ct = terms({ tpl: { o: "{اسم} / {اسم}: {حالة}" } });
    expect(reminderText("o", party, date, ct, "")).toBe("سعاد محمود / سعاد محمود: متأخر 10 يوم");
    expect(reminderText("s", party, date, ct, "").split("\n")[1]).toContain("متأخر عن موعد");
  });

  it.each([
    [0, "f"],
    [7, "o"],
    [8, "s"],
  ])("late %i opens in tone %s", (late, tone) => expect(reminderTone(late)).toBe(tone));
});

describe("changes of the terms", () => {
  it("keeps the newest 200 log events first", () => {
    let ct: CollTerms = {};
    for (let i = 0; i < 205; i++) ct = withLogEvent(ct, { c: "x", n: "", t: i, k: "wa", tn: "f" });
    expect(ct.lg!.length).toBe(200);
    expect(ct.lg![0]!.t).toBe(204);
  });

  it.each<[string, string, CollTerms | null, CollTerms]>([
    ["45", "45", { def: 45, dok: true }, { def: 45, dok: true }],
    ["empty", "", null, { def: 30, dok: true }],
    ["too long", "500", { def: 365, dok: true }, { def: 365, dok: true }],
    ["zero", "0", null, { def: 30, dok: true }],
  ])("a default of %s", (_, typed, onScreen, onReports) => {
    expect(withTypedDefault({}, typed)).toEqual(onScreen);
    expect(withReportDefault({}, typed)).toEqual(onReports);
  });

  it("stores and removes a customer's term, typed date and snooze", () => {
    const ct = withTypedDate(withPartyTerm({}, "c-1", "400"), "c-1", " 5/2 ");
    expect(ct).toEqual({ per: { "c-1": 365 }, ov: { "c-1": " 5/2 " } });
    expect(withTypedDate(withPartyTerm(ct, "c-1", ""), "c-1", "  ")).toEqual({ per: {}, ov: {} });
    expect(withSnooze({}, "c-1", 3, NOW).sn).toEqual({ "c-1": "13/1/2027" });
  });

  it("explains a date on the ledger page when no reminder is due", () => {
    const owing = customer([entry(40, 1000)]);
    const estimate = collectionDate(owing, terms(), [], NOW)!;
    expect(ledgerLines(owing, terms(), estimate).line).toBe("موعد التحصيل: 31/12/2026 (تقديري)");
    const ahead = collectionDate(owing, terms({ def: 45 }), [], NOW)!;
    expect(ledgerLines(owing, terms({ def: 45 }), ahead)).toEqual({
      line: "موعد التحصيل: 15/1/2027 (بعد 5 يوم)",
      note: "هيظهر تنبيه لما الموعد يجي.",
    });
    expect(ledgerLines(owing, terms({ no: { "c-1": true } }), ahead).note).toBe(
      "التذكير مقفول للعميل ده.",
    );
  });
});
