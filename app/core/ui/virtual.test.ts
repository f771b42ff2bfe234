import { describe, expect, it } from "vitest";
import { rowWindow } from "./virtual";

describe("the drawn window of a long table", () => {
  it.each([
    [
      "top of 10,000 rows",
      0,
      400,
      40,
      10_000,
      { start: 0, end: 19, padTop: 0, padBottom: 399_240 },
    ],
    [
      "middle",
      200_000,
      400,
      40,
      10_000,
      { start: 4992, end: 5019, padTop: 199_680, padBottom: 199_240 },
    ],
    [
      "scrolled past the end",
      999_999,
      400,
      40,
      10_000,
      { start: 9982, end: 10_000, padTop: 399_280, padBottom: 0 },
    ],
    ["fewer rows than fit", 0, 400, 40, 3, { start: 0, end: 3, padTop: 0, padBottom: 0 }],
    ["no rows", 0, 400, 40, 0, { start: 0, end: 0, padTop: 0, padBottom: 0 }],
  ])("%s", (_case, scrollTop, viewport, rowHeight, count, expected) => {
    expect(rowWindow(scrollTop, viewport, rowHeight, count, 8)).toEqual(expected);
  });

  it("drawn rows plus spacers always cover the whole table height", () => {
    for (const top of [0, 17, 399, 4000, 123_456, 400_000]) {
      const w = rowWindow(top, 600, 36, 10_000);
      expect(w.padTop + (w.end - w.start) * 36 + w.padBottom).toBe(360_000);
      expect(w.end - w.start).toBeLessThanOrEqual(600 / 36 + 18);
    }
  });
});
