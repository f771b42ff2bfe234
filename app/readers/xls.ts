// Reader of the old binary Excel workbook: the compound-file container (sectors, FAT, mini
// stream) gives the workbook stream, whose records give the sheets and their cells. Damaged
// files stop at the last complete record or chain link rather than failing; the limits keep
// a broken chain or count from looping or exhausting memory.
import { MAX_ROWS, type Sheet, numberText } from "./sheet";

const END_OF_CHAIN = 0xfffffffa;
const MAX_CHAIN = 400_000;
const MAX_STRINGS = 400_000;
const MAX_ROW = 65_535;
const MAX_COLUMN = 1_024;

function u16(b: Uint8Array, at: number): number {
  return (b[at] ?? 0) | ((b[at + 1] ?? 0) << 8);
}

function u32(b: Uint8Array, at: number): number {
  return (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0;
}

function f64(b: Uint8Array, at: number): number {
  if (at + 8 > b.length) return NaN;
  return new DataView(b.buffer, b.byteOffset + at, 8).getFloat64(0, true);
}

function concat(parts: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** The workbook stream of a compound file; throws "type" when it holds none. */
export function workbookStream(b: Uint8Array): Uint8Array {
  const sectorSize = 2 ** u16(b, 30);
  const miniSize = 2 ** u16(b, 32);
  const fatCount = u32(b, 44);
  const dirStart = u32(b, 48);
  const cutoff = u32(b, 56);
  const miniFatStart = u32(b, 60);
  const sector = (n: number) => b.subarray((n + 1) * sectorSize, (n + 2) * sectorSize);

  const listed: number[] = [];
  for (let i = 0; i < 109; i++) listed.push(u32(b, 76 + i * 4));
  let difat = u32(b, 68);
  for (let n = u32(b, 72), steps = 0; n > 0 && difat < END_OF_CHAIN && steps < MAX_CHAIN; n--) {
    const s = sector(difat);
    const per = sectorSize / 4 - 1;
    for (let i = 0; i < per; i++) listed.push(u32(s, i * 4));
    difat = u32(s, per * 4);
    steps++;
  }
  const fatSectors = (fatCount > 0 ? listed.slice(0, fatCount) : listed).filter(
    (n) => n < END_OF_CHAIN,
  );
  const fatBytes = concat(fatSectors.map(sector));
  const fat = (n: number) => (n * 4 + 4 <= fatBytes.length ? u32(fatBytes, n * 4) : END_OF_CHAIN);

  const chain = (start: number): number[] => {
    const out: number[] = [];
    for (let n = start; n < END_OF_CHAIN && out.length < MAX_CHAIN; n = fat(n)) out.push(n);
    return out;
  };
  const regular = (start: number, size?: number) => {
    const data = concat(chain(start).map(sector));
    return size === undefined ? data : data.subarray(0, size);
  };

  const dir = regular(dirStart);
  interface Entry {
    name: string;
    type: number;
    start: number;
    size: number;
  }
  const entries: Entry[] = [];
  for (let at = 0; at + 128 <= dir.length; at += 128) {
    const nameLength = u16(dir, at + 64);
    if (nameLength < 2) continue;
    let name = "";
    for (let i = 0; i + 2 < nameLength && i < 64; i += 2) {
      name += String.fromCharCode(u16(dir, at + i));
    }
    entries.push({
      name,
      type: dir[at + 66]!,
      start: u32(dir, at + 116),
      size: u32(dir, at + 120),
    });
  }
  const book = entries.find((e) => e.type === 2 && (e.name === "Workbook" || e.name === "Book"));
  if (!book) throw new Error("type");
  if (book.size >= cutoff) return regular(book.start, book.size);

  const root = entries.find((e) => e.type === 5);
  const miniStream = root ? regular(root.start, root.size) : new Uint8Array(0);
  const miniFat = regular(miniFatStart);
  const parts: Uint8Array[] = [];
  for (let n = book.start, steps = 0; n < END_OF_CHAIN && steps < MAX_CHAIN; steps++) {
    parts.push(miniStream.subarray(n * miniSize, (n + 1) * miniSize));
    n = n * 4 + 4 <= miniFat.length ? u32(miniFat, n * 4) : END_OF_CHAIN;
  }
  return concat(parts).subarray(0, book.size);
}

interface BiffRecord {
  readonly type: number;
  readonly at: number;
  readonly data: Uint8Array;
}

function records(stream: Uint8Array): BiffRecord[] {
  const out: BiffRecord[] = [];
  for (let at = 0; at + 4 <= stream.length;) {
    const type = u16(stream, at);
    const length = u16(stream, at + 2);
    if (at + 4 + length > stream.length) break;
    out.push({ type, at, data: stream.subarray(at + 4, at + 4 + length) });
    at += 4 + length;
  }
  return out;
}

const BOF_TYPES = new Set([0x0809, 0x0409, 0x0209, 0x0009]);
/** Records that hold a cell; one of them after a formula means its text result is not coming. */
const CELL_TYPES = new Set([
  0x00fd, 0x0203, 0x027e, 0x00bd, 0x0204, 0x0201, 0x00be, 0x0205, 0x0207,
]);

/** Characters stored one byte each (the high byte of every UTF-16 unit is zero). */
function narrow(b: Uint8Array, at: number, count: number): string {
  let text = "";
  for (let i = 0; i < count && at + i < b.length; i++) text += String.fromCharCode(b[at + i]!);
  return text;
}

function utf16(b: Uint8Array, at: number, count: number): string {
  let text = "";
  for (let i = 0; i < count && at + i * 2 + 1 < b.length; i++) {
    text += String.fromCharCode(u16(b, at + i * 2));
  }
  return text;
}

/** A string with a flag byte (bit 0: UTF-16) before its characters. */
function flaggedText(b: Uint8Array, at: number, count: number): string {
  return b[at]! & 1 ? utf16(b, at + 1, count) : narrow(b, at + 1, count);
}

/**
 * The shared strings, which continue across the records that follow: a string's characters
 * may cross into the next record, where a new flag byte gives the width of the rest.
 */
function sharedStrings(parts: readonly Uint8Array[]): string[] {
  let part = 0;
  let at = 8;
  const atEnd = () => {
    while (part < parts.length && at >= parts[part]!.length) {
      part++;
      at = 0;
    }
    return part >= parts.length;
  };
  const byte = () => {
    if (atEnd()) throw new RangeError("end");
    return parts[part]![at++]!;
  };
  const word = () => byte() | (byte() << 8);
  const skip = (n: number) => {
    for (let i = 0; i < n; i++) byte();
  };
  const total = Math.min(u32(parts[0]!, 4), MAX_STRINGS);
  const out: string[] = [];
  try {
    while (out.length < total) {
      const count = word();
      const flags = byte();
      const runs = flags & 8 ? word() : 0;
      const extra = flags & 4 ? (word() | (word() << 16)) >>> 0 : 0;
      let wide = (flags & 1) === 1;
      let text = "";
      for (let i = 0; i < count; i++) {
        if (at >= parts[part]!.length) {
          if (atEnd()) throw new RangeError("end");
          wide = (byte() & 1) === 1;
        }
        text += String.fromCharCode(wide ? word() : byte());
      }
      out.push(text);
      skip(runs * 4 + extra);
    }
  } catch {
    // A truncated table keeps the strings read so far.
  }
  return out;
}

function rkValue(rk: number): number {
  let value: number;
  if (rk & 2) value = (rk | 0) >> 2;
  else {
    const bytes = new DataView(new ArrayBuffer(8));
    bytes.setUint32(0, (rk & 0xfffffffc) >>> 0);
    value = bytes.getFloat64(0);
  }
  return rk & 1 ? value / 100 : value;
}

/** Every worksheet of an old binary workbook (given as the whole compound file). */
export function readXls(file: Uint8Array): Sheet[] {
  const recs = records(workbookStream(file));
  const bof = recs.find((r) => BOF_TYPES.has(r.type));
  const wide = bof !== undefined && bof.type === 0x0809 && u16(bof.data, 0) !== 0x0500;

  const listed: { name: string; offset: number }[] = [];
  let strings: string[] = [];
  recs.forEach((r, i) => {
    if (r.type === 0x0085 && r.data[5] === 0) {
      const length = r.data[6] ?? 0;
      const name = wide ? flaggedText(r.data, 7, length) : narrow(r.data, 7, length);
      listed.push({ name, offset: u32(r.data, 0) });
    } else if (r.type === 0x00fc && wide) {
      const parts = [r.data];
      for (let j = i + 1; recs[j]?.type === 0x003c; j++) parts.push(recs[j]!.data);
      strings = sharedStrings(parts);
    }
  });

  const sheets: Sheet[] = [];
  listed.forEach((entry, n) => {
    const start = recs.findIndex((r) => r.at === entry.offset);
    if (start < 0) return;
    const grid: string[][] = [];
    const put = (row: number, col: number, text: string) => {
      if (row > MAX_ROW || col >= MAX_COLUMN || text === "") return;
      const cells = (grid[row] ??= []);
      while (cells.length < col) cells.push("");
      cells[col] = text;
    };
    let pending: { row: number; col: number } | null = null;
    let depth = 0;
    for (let i = start; i < recs.length; i++) {
      const { type, data } = recs[i]!;
      if (BOF_TYPES.has(type)) depth++;
      else if (type === 0x000a) {
        if (--depth <= 0) break;
      }
      if (depth !== 1) continue;
      const row = u16(data, 0);
      const col = u16(data, 2);
      switch (type) {
        case 0x00fd:
          put(row, col, strings[u32(data, 6)] ?? "");
          break;
        case 0x0203:
          put(row, col, numberText(f64(data, 6)));
          break;
        case 0x027e:
          put(row, col, numberText(rkValue(u32(data, 6))));
          break;
        case 0x00bd: {
          const last = u16(data, data.length - 2);
          for (let c = col, at = 4; c <= last && at + 6 <= data.length - 2; c++, at += 6) {
            put(row, c, numberText(rkValue(u32(data, at + 2))));
          }
          break;
        }
        case 0x0204: {
          const length = u16(data, 6);
          put(row, col, wide ? flaggedText(data, 8, length) : narrow(data, 8, length));
          break;
        }
        case 0x0006:
          if (data[12] === 0xff && data[13] === 0xff) pending = { row, col };
          else put(row, col, numberText(f64(data, 6)));
          break;
        case 0x0207:
          if (pending) {
            const length = u16(data, 0);
            put(
              pending.row,
              pending.col,
              wide ? flaggedText(data, 2, length) : narrow(data, 2, length),
            );
          }
          break;
      }
      if (CELL_TYPES.has(type)) pending = null;
    }
    const rows = grid.filter((r) => r !== undefined && r.some((c) => c !== "")).slice(0, MAX_ROWS);
    if (rows.length) sheets.push({ name: entry.name || "ورقة " + (n + 1), rows });
  });
  return sheets;
}
