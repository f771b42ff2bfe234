import { describe, expect, it } from "vitest";
import type { Party } from "../accounts/records";
import { makeEntry } from "../accounts/entry";
import {
  type Due,
  NO_SCHEDULE_TEXT,
  alarmMoment,
  alertLines,
  bookHeader,
  bookList,
  callLink,
  closingEntry,
  defaultDueTone,
  dueMessage,
  dueNowList,
  initials,
  instalmentDues,
  instalmentSchedule,
  needsRepeat,
  paymentBehaviour,
  planSummaries,
  readDues,
  relativeLabel,
  schedulePreview,
  singleDue,
  smsLink,
  timeDisplay,
  timeSince,
  validTime,
  whatsAppLink,
  withClosed,
  withContact,
  withPostponed,
} from "./dues";
import { dayText } from "../core/values";

const NOW = new Date(2027, 0, 10, 11, 0);

const customer: Party = {
  id: "c-1",
  name: "سعاد محمود علي",
  cur: "EGP",
  e: [],
  ph: "01012345678",
};

function due(fields: Partial<Due> = {}): Due {
  return {
    id: "d-1",
    party: "c-1",
    dir: "in",
    amt: 1500,
    cur: "EGP",
    due: "10/1/2027",
    note: "",
    st: "p",
    ts: 1,
    ...fields,
  };
}

const form = (total: string, count: string, first = "31/1/2027", down = "", every = "m") => ({
  total,
  down,
  count,
  first,
  every: every as "m" | "w",
});

describe("instalment schedule", () => {
  it("splits cents so the last instalment takes the remainder, month ends kept", () => {
    const s = instalmentSchedule(form("1000", "3"), NOW)!;
    expect(s.days.map(dayText)).toEqual(["31/1/2027", "28/2/2027", "31/3/2027"]);
    expect(s.amounts).toEqual([333.33, 333.33, 333.34]);
  });

  it("goes weekly and subtracts the down payment", () => {
    const s = instalmentSchedule(form("1000", "4", "30/12/2026", "200", "w"), NOW)!;
    expect(s.days.map(dayText)).toEqual(["30/12/2026", "6/1/2027", "13/1/2027", "20/1/2027"]);
    expect(s.amounts).toEqual([200, 200, 200, 200]);
    expect(schedulePreview(s, "EGP")).toEqual([
      "4 قسط × 200ج",
      "أول قسط 30/12/2026 · آخر قسط 20/1/2027 · المقدم 200 مخصوم من الإجمالي",
    ]);
  });

  it.each([
    ["121 instalments", form("1000", "121")],
    ["no instalment", form("1000", "0")],
    ["a down payment equal to the total", form("1000", "3", "31/1/2027", "1000")],
    ["an unreadable first date", form("1000", "3", "قريب")],
  ])("%s gives no schedule and the hint", (_, f) => {
    const s = instalmentSchedule(f, NOW);
    expect(s).toBeNull();
    expect(schedulePreview(s, "EGP")).toEqual([NO_SCHEDULE_TEXT]);
    expect(instalmentDues(customer, s, { tm: "", pre: 0, note: "" }, NOW)).toBeNull();
  });

  it("makes one due per instalment sharing a plan, numbered notes and ids", () => {
    const s = instalmentSchedule(form("1000", "3"), NOW);
    const dues = instalmentDues(customer, s, { tm: "14:05", pre: 1440, note: " تلاجة " }, NOW)!;
    expect(dues.map((d) => [d.due, d.amt, d.note, d.ts - NOW.getTime()])).toEqual([
      ["31/1/2027", 333.33, "قسط 1 من 3 - تلاجة", 0],
      ["28/2/2027", 333.33, "قسط 2 من 3 - تلاجة", 1],
      ["31/3/2027", 333.34, "قسط 3 من 3 - تلاجة", 2],
    ]);
    const base = dues[0]!.id.slice(0, -1);
    expect(dues.map((d) => d.id)).toEqual([base + "0", base + "1", base + "2"]);
    expect(base.startsWith("d-")).toBe(true);
    expect(new Set(dues.map((d) => d.plan)).size).toBe(1);
    expect(dues[0]!.plan!.startsWith("p-")).toBe(true);
    expect(dues.every((d) => d.dir === "in" && d.tm === "14:05" && d.pre === 1440)).toBe(true);
  });
});

describe("a single due", () => {
  it("needs a party, an amount above 0 and a readable date; leaves empty options out", () => {
    const f = { dir: "out" as const, amt: "٢٥٠", due: " 5/2 ", tm: "25:00", pre: 0, note: "" };
    expect(singleDue(undefined, f, NOW)).toBeNull();
    expect(singleDue(customer, { ...f, amt: "0" }, NOW)).toBeNull();
    expect(singleDue(customer, { ...f, due: "بكرة" }, NOW)).toBeNull();
    const made = singleDue(customer, f, NOW)!;
    expect(made).toMatchObject({ party: "c-1", dir: "out", amt: 250, cur: "EGP", due: "5/2" });
    expect(made.st).toBe("p");
    expect("tm" in made || "pre" in made).toBe(false);
  });
});

describe("times and labels", () => {
  it.each([
    ["14:05", true, "2:05 م"],
    ["0:00", true, "12:00 ص"],
    ["12:30", true, "12:30 م"],
    ["9:5", false, ""],
    ["24:00", false, ""],
    ["7:60", false, ""],
  ])("time %s", (tm, valid, shown) => {
    expect(validTime(tm)).toBe(valid);
    expect(timeDisplay(tm)).toBe(shown);
  });

  it("rings at the due's time, else at the general alarm hour", () => {
    expect(alarmMoment(due({ tm: "14:05" }), 9, NOW)).toBe(new Date(2027, 0, 10, 14, 5).getTime());
    expect(alarmMoment(due(), 10, NOW)).toBe(new Date(2027, 0, 10, 10, 0).getTime());
    expect(alarmMoment(due({ due: "" }), 9, NOW)).toBeNull();
  });

  it.each([
    [null, "بدون تاريخ"],
    [-3, "متأخر 3 يوم"],
    [0, "النهاردة"],
    [1, "بكرة"],
    [5, "بعد 5 يوم"],
  ])("days %s read %s", (days, label) => expect(relativeLabel(days)).toBe(label));

  it.each([
    [20_000, "دلوقتي"],
    [5 * 60_000, "من 5 دقيقة"],
    [150 * 60_000, "من 3 ساعة"],
    [3 * 1440 * 60_000, "من 3 يوم"],
  ])("%i ms ago reads %s", (ms, label) => expect(timeSince(ms)).toBe(label));

  it("takes the first letters of two words", () => {
    expect(initials(" سعاد  محمود علي")).toBe("سم");
  });
});

describe("messages and links", () => {
  it("says an overdue firm reminder has been late, not one due today", () => {
    const late = dueMessage(due({ due: "9/1/2027" }), "سعاد", "s", NOW).split("\n");
    expect(late[1]).toBe(
      "المبلغ 1,500 ج مستحق السداد بتاريخ 9/1/2027 وقد تأخر. برجاء السداد اليوم أو إبلاغنا بموعد محدد للسداد.",
    );
    expect(dueMessage(due(), "سعاد", "s", NOW)).not.toContain("وقد تأخر");
  });

  it("uses the time in the date and one form for money to pay", () => {
    expect(dueMessage(due({ tm: "14:05" }), "سعاد", "f", NOW)).toBe(
      "السلام عليكم سعاد،\nتذكير ودي بموعد السداد بتاريخ 10/1/2027 الساعة 2:05 م بمبلغ 1,500 ج.\nشكراً لتعاونكم.",
    );
    expect(dueMessage(due({ dir: "out" }), "مورد", "s", NOW)).toContain(
      "هنرتب السداد في معاده بإذن الله.",
    );
    expect(dueMessage(due(), "سعاد", "o", NOW).split("\n")[0]).toBe("السادة سعاد،");
  });

  it("opens firm only for money to collect more than a week late", () => {
    expect(defaultDueTone(due({ due: "2/1/2027" }), NOW)).toBe("s");
    expect(defaultDueTone(due({ due: "3/1/2027" }), NOW)).toBe("f");
    expect(defaultDueTone(due({ due: "1/1/2027", dir: "out" }), NOW)).toBe("f");
  });

  it.each([
    ["01012345678", "201012345678"],
    ["00966501234567", "966501234567"],
    ["+20 10 1234 5678", "201012345678"],
  ])("phone %s goes to %s", (phone, digits) => {
    expect(callLink(phone)).toBe("tel:+" + digits);
    expect(whatsAppLink(phone, "أهلا وسهلا")).toBe(
      "https://wa.me/" + digits + "?text=" + encodeURIComponent("أهلا وسهلا"),
    );
    expect(smsLink(phone, "a b")).toBe("sms:+" + digits + "?body=a%20b");
  });
});

describe("changes", () => {
  it("postpones from the later of the due date and today, clears the WhatsApp time, logs it", () => {
    const old = due({ due: "1/1/2027", wa: 5 });
    const moved = withPostponed([old], old.id, 3, NOW) as Due[];
    expect(moved[0]!.due).toBe("13/1/2027");
    expect(moved[0]!.wa).toBeUndefined();
    expect(moved[0]!.log).toEqual([{ t: NOW.getTime(), k: "snz", x: "إلى 13/1/2027" }]);
    const ahead = withPostponed([due({ due: "20/1/2027" })], "d-1", 7, NOW) as Due[];
    expect(ahead[0]!.due).toBe("27/1/2027");
  });

  it("logs contacts on pending dues only; WhatsApp remembers when", () => {
    const logged = withContact([due()], "d-1", "wa", "", 77) as Due[];
    expect(logged[0]).toMatchObject({ wa: 77, log: [{ t: 77, k: "wa" }] });
    const closed = withClosed(logged, "d-1", true) as Due[];
    expect(closed[0]).toMatchObject({ st: "d", posted: true });
    expect(typeof withContact(closed, "d-1", "call")).toBe("string");
    expect(typeof withClosed(closed, "d-1", false)).toBe("string");
    expect(typeof withClosed(closed, "gone", false)).toBe("string");
  });

  it("posts a closing as a credit for money collected and a debit for money paid, with the year", () => {
    expect(closingEntry(due(), NOW)).toMatchObject({
      d: "10/1/2027",
      t: "تحصيل (من دفتر المواعيد)",
      cr: 1500,
      db: 0,
    });
    expect(closingEntry(due({ dir: "out" }), NOW)).toMatchObject({
      t: "سداد (من دفتر المواعيد)",
      cr: 0,
      db: 1500,
    });
  });

  it("reads stored records leniently and keeps fields it does not know", () => {
    const read = readDues([
      null,
      { amt: 5 },
      {
        id: "d-9",
        amt: "x",
        st: "d",
        extra: 1,
        log: [
          { t: 1, k: "bad" },
          { t: 2, k: "call" },
        ],
      },
    ]);
    expect(read).toEqual([
      {
        id: "d-9",
        party: "",
        dir: "in",
        amt: 0,
        cur: "",
        due: "",
        note: "",
        st: "d",
        ts: 0,
        extra: 1,
        log: [{ t: 2, k: "call" }],
      },
    ]);
  });
});

describe("the book", () => {
  const dues = [
    due({ id: "a", due: "12/1/2027", amt: 100 }),
    due({ id: "b", due: "bad", amt: 50 }),
    due({ id: "c", due: "5/1/2027", dir: "out", amt: 70, cur: "USD" }),
    due({ id: "d", due: "10/1/2027", st: "d" }),
    due({ id: "e", due: "1/1/2027", st: "d" }),
    due({ id: "f", due: "10/1/2027", note: "تلاجة" }),
  ];
  const name = () => "سعاد";

  it("counts, sums and shares the pending and done dues", () => {
    const h = bookHeader(dues, NOW);
    expect(h.doneShare).toBe(33);
    expect([...h.inn]).toEqual([["EGP", 1650]]);
    expect([...h.out]).toEqual([["USD", 70]]);
    expect([h.overdue, h.today, h.week]).toEqual([1, 1, 1]);
  });

  it("lists pending by date ascending and done descending, unreadable dates last", () => {
    const ids = (list: Due[]) => list.map((d) => d.id);
    const q = { view: "p" as const, filter: "all" as const, search: "" };
    expect(ids(bookList(dues, q, name, NOW))).toEqual(["c", "f", "a", "b"]);
    expect(ids(bookList(dues, { ...q, view: "d" }, name, NOW))).toEqual(["d", "e"]);
    expect(ids(bookList(dues, { ...q, filter: "late" }, name, NOW))).toEqual(["c"]);
    expect(ids(bookList(dues, { ...q, filter: "in" }, name, NOW))).toEqual(["f", "a", "b"]);
    expect(ids(bookList(dues, { ...q, search: "تلاج" }, name, NOW))).toEqual(["f"]);
  });

  it("summarises a plan by its pending instalments", () => {
    const plan = [
      due({ id: "p0", plan: "p-1", due: "1/1/2027", amt: 100, st: "d" }),
      due({ id: "p1", plan: "p-1", due: "1/2/2027", amt: 100 }),
      due({ id: "p2", plan: "p-1", due: "5/1/2027", amt: 100 }),
      due({ id: "q0", plan: "p-2", st: "d" }),
    ];
    const [s, ...rest] = planSummaries(plan, NOW);
    expect(rest).toEqual([]);
    expect(s).toMatchObject({ total: 3, done: 1, paid: 100, left: 200, late: 1 });
    expect(s!.next!.id).toBe("p2");
  });

  it("alerts on dues due today or earlier and repeats WhatsApp after the interval", () => {
    const list = dueNowList(dues, NOW);
    expect(list.map((d) => d.id)).toEqual(["c", "f"]);
    const hour = 3600_000;
    expect(needsRepeat(due(), "0101", 6, 10 * hour)).toBe(true);
    expect(needsRepeat(due({ wa: 5 * hour }), "0101", 6, 10 * hour)).toBe(false);
    expect(needsRepeat(due(), "", 6, 10 * hour)).toBe(false);
    expect(alertLines(list, name, 1, NOW)).toEqual([
      "منبه: 2 موعد مستحق أو متأخر",
      "علينا 70 $ (سعاد، متأخر 5 يوم) | لينا 1,500 ج (سعاد، النهاردة)",
      "1 عميل محتاج رسالة تذكير (حسب الفترة المحددة). افتح الدفتر واضغط واتساب تذكير.",
    ]);
  });
});

describe("payment behaviour", () => {
  it("describes invoices, payments, the share paid, the usual gap and the last payment", () => {
    const e = (d: string, db: number, cr: number) => makeEntry({ id: d, d, t: "", db, cr });
    const party = {
      ...customer,
      e: [e("1/11/2026", 1000, 0), e("1/12/2026", 0, 300), e("21/12/2026", 0, 300)],
    };
    expect(paymentBehaviour(party, NOW)).toBe(
      "من حركة الحساب: 1 فاتورة، 2 دفعة، سدّد 60% من اللي اتفوتر، كل 20 يوم تقريبا، آخر دفعة من 20 يوم.",
    );
    expect(paymentBehaviour(customer, NOW)).toBe("من حركة الحساب: 0 فاتورة، 0 دفعة.");
  });
});
