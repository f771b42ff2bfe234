import { describe, expect, it } from "vitest";
import { decodeText, readDelimited } from "./delimited";

describe("readDelimited", () => {
  it.each([
    [
      "commas with quotes",
      'التاريخ,البيان,وارد\r\n5/3/2026,"إيداع, نقدي",1000\r\n',
      [
        ["التاريخ", "البيان", "وارد"],
        ["5/3/2026", "إيداع, نقدي", "1000"],
      ],
    ],
    [
      "semicolons",
      "a;b\n1;2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "tabs, doubled quotes and a line break inside quotes",
      'a\tb\n"x ""y"""\t"1\n2"\n\n',
      [
        ["a", "b"],
        ['x "y"', "1\n2"],
      ],
    ],
  ])("%s", (_, text, rows) => {
    expect(readDelimited(text)).toEqual(rows);
  });
});

describe("decodeText", () => {
  it("reads UTF-8 without its byte-order mark, else Windows-1256", () => {
    const utf8 = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("وارد")]);
    expect(decodeText(utf8)).toBe("وارد");
    // "وارد" in Windows-1256.
    expect(decodeText(new Uint8Array([0xe6, 0xc7, 0xd1, 0xcf]))).toBe("وارد");
  });
});
