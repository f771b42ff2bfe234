import { describe, expect, it } from "vitest";
import { readTables } from "./tables";
import { readXls } from "./xls";

// Hand-built old-format workbooks for the record forms a spreadsheet program rarely writes
// into a small file: strings continued with a change of width, RK and multiple-RK cells,
// formulas with text results, nested sub-streams and the older 8-bit version.

function bytes(...parts: (number[] | Uint8Array)[]): Uint8Array {
  return Uint8Array.from(parts.flatMap((p) => [...p]));
}
const le16 = (n: number) => [n & 0xff, (n >> 8) & 0xff];
const le32 = (n: number) => [...le16(n & 0xffff), ...le16((n >>> 16) & 0xffff)];
const f64 = (x: number) => {
  const b = new Uint8Array(8);
  new DataView(b.buffer).setFloat64(0, x, true);
  return [...b];
};
const utf16 = (s: string) => [...s].flatMap((ch) => le16(ch.charCodeAt(0)));
const latin = (s: string) => [...s].map((ch) => ch.charCodeAt(0));
const rec = (type: number, data: number[]) => [...le16(type), ...le16(data.length), ...data];
const cell = (row: number, col: number, rest: number[]) => [
  ...le16(row),
  ...le16(col),
  ...le16(15),
  ...rest,
];

/** A compound file of 512-byte sectors: FAT, directory, then the workbook stream. */
function compound(stream: Uint8Array, name = "Workbook"): Uint8Array {
  const data = new Uint8Array(Math.ceil(stream.length / 512) * 512);
  data.set(stream);
  const n = data.length / 512;
  const header = new Uint8Array(512).fill(0xff, 76);
  header.set([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
  header.set([...le16(9), ...le16(6)], 30);
  header.set([...le32(1), ...le32(1)], 44);
  // A cutoff of 64 bytes keeps the stream in regular sectors (real files hold small streams in
  // the mini stream; the files written by LibreOffice cover that).
  header.set([...le32(64), ...le32(0xfffffffe)], 56);
  header.set([...le32(0xfffffffe), ...le32(0)], 68);
  header.set(le32(0), 76);
  const fat = new Uint8Array(512).fill(0xff);
  const links = [0xfffffffd, 0xfffffffe];
  for (let i = 0; i < n; i++) links.push(i === n - 1 ? 0xfffffffe : 3 + i);
  links.forEach((v, i) => fat.set(le32(v), i * 4));
  const dir = new Uint8Array(512);
  const entry = (at: number, entryName: string, type: number, start: number, length: number) => {
    dir.set(utf16(entryName), at);
    dir.set(le16((entryName.length + 1) * 2), at + 64);
    dir[at + 66] = type;
    dir.set([...le32(start), ...le32(length)], at + 116);
  };
  entry(0, "Root Entry", 5, 0xfffffffe, 0);
  entry(128, name, 2, 2, stream.length);
  return bytes(header, fat, dir, data);
}

/** Globals (BOF, sheet list, shared strings) followed by each sheet's own records. */
function workbook(
  version: number,
  sheets: { name: number[]; body: number[] }[],
  sst: number[][] = [],
) {
  const bof = (kind: number) =>
    rec(0x0809, [...le16(version), ...le16(kind), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  const sheetList = (offsets: number[]) =>
    sheets.flatMap((s, i) => rec(0x0085, [...le32(offsets[i]!), 0, 0, ...s.name]));
  const tail = [...sst.flat(), ...rec(0x000a, [])];
  const globalsLength = bof(5).length + sheetList(sheets.map(() => 0)).length + tail.length;
  const offsets: number[] = [];
  let at = globalsLength;
  const bodies = sheets.map((s) => {
    offsets.push(at);
    const body = [...bof(0x10), ...s.body, ...rec(0x000a, [])];
    at += body.length;
    return body;
  });
  return Uint8Array.from([...bof(5), ...sheetList(offsets), ...tail, ...bodies.flat()]);
}

describe("old binary workbooks", () => {
  // Shared strings: "abcوارد" starts 8-bit and goes on in UTF-16 after a continuation;
  // "x" is rich text whose run data sits in the continuation as well.
  const sst = [
    rec(0x00fc, [...le32(2), ...le32(2), ...le16(7), 0x00, ...latin("abc")]),
    rec(0x003c, [0x01, ...utf16("وارد"), ...le16(1), 0x08, ...le16(1), ...latin("x")]),
    rec(0x003c, [0, 0, 0, 0]),
  ];
  const body = [
    ...rec(0x00fd, cell(0, 0, le32(0))),
    ...rec(0x00fd, cell(0, 1, le32(1))),
    ...rec(0x027e, cell(1, 0, le32(0x000001a7))),
    ...rec(0x027e, cell(1, 1, le32(0x3ff00000))),
    ...rec(0x027e, cell(1, 2, le32(((-3 << 2) | 2) >>> 0))),
    ...rec(0x00bd, [
      ...le16(2),
      ...le16(1),
      ...le16(15),
      ...le32(0x3ff00000),
      ...le16(15),
      ...le32(0x1a7),
      ...le16(2),
    ]),
    ...rec(0x0203, cell(3, 0, f64(0.1 + 0.2))),
    ...rec(0x0006, cell(3, 1, [0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0])),
    ...rec(0x0207, [...le16(2), 0x01, ...utf16("نص")]),
    ...rec(0x0006, cell(3, 2, [...f64(46086), 0, 0, 0, 0, 0, 0])),
    // A chart inside the sheet: its cells are not the sheet's.
    ...rec(0x0809, [...le16(0x0600), ...le16(0x20), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]),
    ...rec(0x0203, cell(9, 0, f64(99))),
    ...rec(0x000a, []),
    ...rec(0x0204, cell(4, 3, [...le16(4), 0x01, ...utf16("نقدي")])),
  ];
  const stream = workbook(0x0600, [{ name: [7, 0x01, ...utf16("كشف بنك")], body }], sst);
  const rows = [
    ["abcوارد", "x"],
    ["1.05", "1", "-3"],
    ["", "1", "1.05"],
    ["0.3", "نص", "46086"],
    ["", "", "", "نقدي"],
  ];

  it("reads strings, numbers, RK values and formula results of every cell form", () => {
    expect(readXls(compound(stream))).toEqual([{ name: "كشف بنك", rows }]);
  });

  it("stops at the last complete record of a cut stream, and finds a stream named Book", () => {
    const cut = readXls(compound(stream.subarray(0, stream.length - 3), "Book"));
    expect(cut).toEqual([{ name: "كشف بنك", rows }]);
  });

  it("reads the older version's 8-bit names and labels", () => {
    const old = workbook(0x0500, [
      {
        name: [7, ...latin("Sheet A")],
        body: rec(0x0204, cell(0, 0, [...le16(3), ...latin("abc")])),
      },
    ]);
    expect(readXls(compound(old))).toEqual([{ name: "Sheet A", rows: [["abc"]] }]);
  });

  it("refuses a compound file without a workbook as a wrong type", async () => {
    await expect(readTables(compound(stream, "Document"), "x.xls")).rejects.toThrow("type");
  });
});
