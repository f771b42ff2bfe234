import { describe, expect, it } from "vitest";
import {
  dayNumber,
  dayOf,
  dayText,
  daysBetween,
  fullDateText,
  readDueDate,
  dateTextKeptOverEdit,
  readEntryDate,
  readLedgerDate,
  shortDateText,
  todayDate,
} from "./dates";

// Local noon keeps the tests independent of the machine's time zone.
const on = (d: number, m: number, y: number) => new Date(y, m - 1, d, 12, 0, 0);
const day = (d: number, m: number, y: number) => dayNumber(y, m, d);

describe("entry date reader", () => {
  it.each([
    ["29/2", on(5, 3, 2026), day(1, 3, 2026)],
    ["25/12", on(1, 12, 2026), day(25, 12, 2025)],
    ["1/12", on(1, 12, 2026), day(1, 12, 2026)],
    ["5/3/26", on(1, 1, 2020), day(5, 3, 2026)],
    ["5/3/2026", on(1, 1, 2020), day(5, 3, 2026)],
    ["٥/٣", on(10, 3, 2026), day(5, 3, 2026)],
    ["۵/۳/۲۰۲۶", on(10, 3, 2026), day(5, 3, 2026)],
    ["5.3.2026", on(1, 1, 2020), day(5, 3, 2026)],
    ["5-3-26", on(1, 1, 2020), day(5, 3, 2026)],
    ["  7/4  ", on(10, 4, 2026), day(7, 4, 2026)],
    ["31/2/2026", on(1, 1, 2020), day(3, 3, 2026)],
    ["29/2", on(5, 3, 2024), day(29, 2, 2024)],
  ])("%j read on %s", (text, now, expected) => {
    expect(readEntryDate(text, now)).toBe(expected);
  });

  it.each(["", "abc", "5/3/2026 x", "5 / 3", "123/4", "5/3/1", "5/3/20267", "الخميس 5/3"])(
    "%j has no date",
    (text) => {
      expect(readEntryDate(text, on(1, 6, 2026))).toBeNull();
    },
  );
});

describe("ledger entries read against their own time stamp", () => {
  const jan2 = on(2, 1, 2025).getTime();
  it.each([
    // Typed on 2 January: "28/12" is the old year's, whenever it is read.
    [{ d: "28/12", ts: jan2 }, on(1, 7, 2026), day(28, 12, 2024)],
    [{ d: "2/1", ts: jan2 }, on(1, 7, 2026), day(2, 1, 2025)],
    [{ d: "28/12/2023", ts: jan2 }, on(1, 7, 2026), day(28, 12, 2023)],
    // Without a time stamp the reading moment decides, as before.
    [{ d: "28/12" }, on(2, 1, 2025), day(28, 12, 2024)],
    [{ d: "x", ts: jan2 }, on(2, 1, 2025), null],
  ])("%j read on %s", (entry, now, expected) => {
    expect(readLedgerDate(entry, now)).toBe(expected);
  });

  it.each([
    ["28/12", jan2, on(3, 2, 2026).getTime(), "28/12/2024"],
    ["1/1", jan2, on(3, 2, 2025).getTime(), "1/1"],
    ["28/12", jan2, on(3, 1, 2025).getTime(), "28/12"],
    ["28/12/2023", jan2, on(3, 2, 2026).getTime(), "28/12/2023"],
    ["1/1", undefined, on(3, 2, 2026).getTime(), "1/1"],
  ] as const)("an edit of %j keeps its day", (text, before, after, kept) => {
    expect(dateTextKeptOverEdit(text, before, after)).toBe(kept);
    expect(readLedgerDate({ d: kept, ts: after })).toBe(
      before === undefined
        ? readLedgerDate({ d: text, ts: after })
        : readLedgerDate({ d: text, ts: before }),
    );
  });
});

describe("due date reader", () => {
  it.each([
    ["5/3", on(1, 12, 2026), day(5, 3, 2026)],
    ["25/12", on(1, 12, 2026), day(25, 12, 2026)],
    ["يستحق ٥ / ٣ / ٢٧ إن شاء الله", on(1, 1, 2026), day(5, 3, 2027)],
    ["شيك 10-4-2026", on(1, 1, 2020), day(10, 4, 2026)],
    ["5.3.26", on(1, 1, 2020), day(5, 3, 2026)],
  ])("%j read on %s", (text, now, expected) => {
    expect(readDueDate(text, now)).toBe(expected);
  });

  it.each(["بكرة", "رقم 123/4", ""])("%j has no date", (text) => {
    expect(readDueDate(text, on(1, 1, 2026))).toBeNull();
  });
});

describe("date texts and day counts", () => {
  it("writes today's date with its year", () => {
    expect(todayDate(on(5, 3, 2026))).toBe("5/3/2026");
    expect(fullDateText(on(14, 12, 2025))).toBe("14/12/2025");
  });

  it("shows a short form for screens", () => {
    expect(shortDateText(on(5, 3, 2026))).toBe("5/03");
    expect(shortDateText(on(14, 12, 2026))).toBe("14/12");
  });

  it("reads back the date it writes", () => {
    const now = on(5, 3, 2026);
    expect(readEntryDate(todayDate(now), now)).toBe(dayOf(now));
    expect(dayText(dayOf(now))).toBe("5/3/2026");
  });

  it.each([
    [day(28, 3, 2026), day(30, 3, 2026), 2],
    [day(25, 10, 2026), day(26, 10, 2026), 1],
    [day(31, 12, 2025), day(1, 1, 2026), 1],
    [day(1, 3, 2024), day(1, 3, 2025), 365],
    [day(1, 3, 2023), day(1, 3, 2024), 366],
  ])("counts calendar days across daylight saving and years", (from, to, expected) => {
    expect(daysBetween(from, to)).toBe(expected);
  });

  it.each(["Africa/Cairo", "Europe/London", "America/New_York"])(
    "counts local dates across the spring shift in %s",
    (zone) => {
      const saved = process.env.TZ;
      process.env.TZ = zone;
      try {
        const before = new Date(2026, 2, 1, 12);
        const after = new Date(2026, 4, 1, 12);
        // 61 calendar days, though one of them is only 23 hours long in these zones.
        expect(daysBetween(dayOf(before), dayOf(after))).toBe(61);
        expect(Math.floor((after.getTime() - before.getTime()) / 86_400_000)).toBe(60);
      } finally {
        process.env.TZ = saved;
      }
    },
  );

  it("takes the local calendar date whatever the hour", () => {
    expect(dayOf(new Date(2026, 2, 29, 0, 30))).toBe(dayOf(new Date(2026, 2, 29, 23, 30)));
  });
});
