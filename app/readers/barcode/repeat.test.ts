import { describe, expect, it } from "vitest";
import { repeatFilter } from "./repeat";

describe("repeat suppression", () => {
  it.each<[string, [string, number][], boolean[]]>([
    [
      "the same code within 1,800 ms is one scan",
      [
        ["111", 0],
        ["111", 1799],
      ],
      [true, false],
    ],
    [
      "the same code after 1,800 ms counts again",
      [
        ["111", 0],
        ["111", 1800],
      ],
      [true, true],
    ],
    [
      "another code counts at once",
      [
        ["111", 0],
        ["222", 10],
        ["111", 20],
      ],
      [true, true, true],
    ],
    [
      "a code held in view keeps being one scan",
      [
        ["111", 0],
        ["111", 1000],
        ["111", 2000],
        ["111", 3000],
      ],
      [true, false, false, false],
    ],
  ])("%s", (_case, reads, kept) => {
    const filter = repeatFilter();
    expect(reads.map(([code, at]) => filter.accept(code, at))).toEqual(kept);
  });
});
