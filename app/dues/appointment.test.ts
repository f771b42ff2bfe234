import { describe, expect, it } from "vitest";
import { APPOINTMENT_OFF, appointmentDue, appointmentValid, quickDates } from "./appointment";

const NOW = new Date(2027, 1, 10, 9);
const on = { ...APPOINTMENT_OFF, on: true, date: "5/3/2027" };
const source = { party: "c-1", dir: "in" as const, amt: 1200, cur: "EGP", note: "عن حركة: أرز" };

describe("the appointment value", () => {
  it.each([
    ["off, whatever is typed", { ...APPOINTMENT_OFF, date: "؟" }, true],
    ["on with a readable date", on, true],
    ["on with an unreadable date", { ...on, date: "الخميس" }, false],
    ["on with a zero amount", { ...on, amt: "0" }, false],
    ["on with an amount", { ...on, amt: "٣٠٠" }, true],
  ])("%s", (_, value, valid) => expect(appointmentValid(value, NOW)).toBe(valid));

  it("makes a due with the remaining amount, a valid time, the lead and the source", () => {
    const due = appointmentDue({ ...on, date: " 5/3 ", time: "14:05", pre: 60 }, source, NOW)!;
    expect(due).toMatchObject({
      party: "c-1",
      dir: "in",
      amt: 1200,
      cur: "EGP",
      due: "5/3",
      note: "عن حركة: أرز",
      st: "p",
      ts: NOW.getTime(),
      tm: "14:05",
      pre: 60,
    });
    expect(due.id.startsWith("d-")).toBe(true);
    const typed = appointmentDue(
      { ...on, amt: "300", time: "9:5" },
      { ...source, ref: "e-1" },
      NOW,
    )!;
    expect(typed).toMatchObject({ amt: 300, ref: "e-1" });
    expect("tm" in typed || "pre" in typed).toBe(false);
    expect(appointmentDue(APPOINTMENT_OFF, source, NOW)).toBeNull();
    expect(appointmentDue({ ...on, date: "x" }, source, NOW)).toBeNull();
  });

  it("offers quick dates with their year, the month's end included", () => {
    expect(quickDates(NOW).map((q) => q.date)).toEqual([
      "17/2/2027",
      "25/2/2027",
      "12/3/2027",
      "28/2/2027",
    ]);
  });
});
