import { describe, expect, it } from "vitest";
import { CLOCK_DEFAULT, handAngles, readClock, wallTime } from "./clock";

describe("the dashboard clock", () => {
  it.each([
    ["nothing stored", null, CLOCK_DEFAULT],
    ["damaged members", { face: 3, pos: "left", tz: "Mars/Base", hijri: "no" }, CLOCK_DEFAULT],
    [
      "a full record",
      { face: "a", pos: "bottom", tz: "Asia/Kuwait", hijri: false },
      { face: "a", pos: "bottom", tz: "Asia/Kuwait", hijri: false },
    ],
  ])("reads %s", (_name, stored, expected) => {
    expect(readClock(stored)).toEqual(expected);
  });

  it("keeps another time zone's wall time and turns it into hand angles", () => {
    // 09:30:15 UTC is 12:30:15 in Kuwait, which keeps no summer time.
    const time = wallTime(new Date(Date.UTC(2026, 5, 10, 9, 30, 15)), "Asia/Kuwait");
    expect(time).toEqual({ hour: 12, minute: 30, second: 15 });
    expect(handAngles({ hour: 15, minute: 30, second: 0 })).toEqual({
      hour: 105,
      minute: 180,
      second: 0,
    });
  });
});
