import { describe, expect, it } from "vitest";
import {
  BLOB_PIECE,
  CHUNK_UNITS,
  chunkHash,
  cutPieces,
  elementText,
  loadedChunk,
  planChunks,
  sizeEstimate,
} from "./chunks";

// Straightforward FNV-1a in BigInt arithmetic, to check the 32-bit integer version against.
function referenceHash(text: string): string {
  let h = 2166136261n;
  for (let i = 0; i < text.length; i++) {
    h ^= BigInt(text.charCodeAt(i));
    h = (h * 16777619n) % 2n ** 32n;
  }
  return h.toString(36) + ":" + text.length;
}

/** A record whose JSON text is exactly `units` UTF-16 units long. */
function recordOfLength(units: number, id: string): { id: string; t: string } {
  const empty = JSON.stringify({ id, t: "" }).length;
  return { id, t: "x".repeat(units - empty) };
}

describe("chunkHash", () => {
  it.each([
    ["", 0x811c9dc5],
    ["a", 0xe40c292c],
    ["foobar", 0xbf9cf968],
  ])("matches the published FNV-1a value of %j", (text, expected) => {
    expect(chunkHash(text)).toBe(expected.toString(36) + ":" + text.length);
  });

  it.each(["عميل نقدي", "emoji 😀 and ß", '[{"id":"p-1","e":[]}]'])(
    "XORs whole UTF-16 code units: %s",
    (text) => {
      expect(chunkHash(text)).toBe(referenceHash(text));
    },
  );

  it("changes when one character of a chunk changes", () => {
    expect(chunkHash('[{"a":1}]')).not.toBe(chunkHash('[{"a":2}]'));
  });
});

describe("planChunks grouping", () => {
  const half = CHUNK_UNITS / 2;

  it.each([
    // element text lengths → expected element counts per chunk
    ["closes after the element that reaches the limit exactly", [half, half, 40], [2, 1]],
    ["keeps adding while one unit short", [half, half - 1, 40], [3]],
    ["one element over the limit is a chunk of its own", [CHUNK_UNITS + 5, 40], [1, 1]],
    ["a tail below the limit is the last chunk", [half, half + 3, half, 40], [2, 2]],
  ])("%s", (_label, lengths, counts) => {
    const items = lengths.map((units, i) => recordOfLength(units, "r" + i));
    const plan = planChunks(items, []);
    expect(plan.chunks.map((chunk) => chunk.refs?.length)).toEqual(counts);
    expect(plan.changed).toEqual(counts.map((_, i) => i));
    // Every chunk is a JSON array and together they give back the value.
    expect(plan.chunks.flatMap((chunk) => JSON.parse(chunk.str) as unknown[])).toEqual(items);
    for (const chunk of plan.chunks) expect(chunk.hash).toBe(chunkHash(chunk.str));
  });

  it('stores an empty array as the one chunk "[]"', () => {
    const plan = planChunks([], []);
    expect(plan.chunks.map((chunk) => chunk.str)).toEqual(["[]"]);
    expect(plan.t).toBe("a");
  });

  it.each([
    [{ a: 1 }, '{"v":{"a":1}}'],
    ["classic", '{"v":"classic"}'],
    [6, '{"v":6}'],
    [undefined, '{"v":null}'],
  ])("stores the non-array value %j as one chunk %s", (value, text) => {
    const plan = planChunks(value, []);
    expect(plan.t).toBe("o");
    expect(plan.chunks.map((chunk) => chunk.str)).toEqual([text]);
  });

  it("writes undefined elements as null, like JSON.stringify", () => {
    expect(planChunks([1, undefined, 3], []).chunks[0]!.str).toBe("[1,null,3]");
  });
});

describe("planChunks reuse", () => {
  const records = Array.from({ length: 30 }, (_, i) => recordOfLength(30_000, "p" + i));
  const first = planChunks(records, []);

  it("builds several chunks from a large array", () => {
    expect(first.chunks.length).toBeGreaterThanOrEqual(3);
  });

  it.each([
    ["nothing changed", (rs: typeof records) => rs, []],
    [
      "only the last element changed",
      (rs: typeof records) => [...rs.slice(0, -1), { ...rs.at(-1)!, t: "changed" }],
      ["last"],
    ],
    [
      "an element of the first chunk changed to the same length",
      (rs: typeof records) => [{ ...rs[0]!, t: rs[0]!.t.replace("x", "y") }, ...rs.slice(1)],
      [0],
    ],
  ])("%s", (_label, change, expected) => {
    const plan = planChunks(change(records), first.chunks);
    const last = plan.chunks.length - 1;
    expect(plan.changed).toEqual(
      expected.map((position) => (position === "last" ? last : position)),
    );
    expect(plan.chunks.length).toBe(first.chunks.length);
  });

  it.each([
    ["a record as long as the others", 30_000],
    ["a short record", 100],
  ])("insertion at the front writes one chunk: %s", (_label, units) => {
    const plan = planChunks([recordOfLength(units, "new"), ...records], first.chunks);
    expect(plan.changed).toEqual([0]);
    expect(plan.chunks.slice(1)).toEqual(first.chunks);
  });

  it.each([
    ["grows", (r: { id: string; t: string }) => ({ ...r, t: r.t + "y".repeat(20_000) })],
    ["shrinks", (r: { id: string; t: string }) => ({ ...r, t: "short" })],
  ])("an element of a middle chunk that %s rewrites that chunk, not the ones after", (_l, edit) => {
    const middle = first.chunks[1]!.refs!;
    const target = records.indexOf(middle[2] as (typeof records)[number]);
    const changed = records.map((r, i) => (i === target ? edit(r) : r));
    const plan = planChunks(changed, first.chunks);
    // The chunk may split where it outgrew the limit, but nothing after it is written again.
    expect(plan.changed.every((i) => i >= 1 && i <= 2)).toBe(true);
    expect(plan.chunks.slice(-(first.chunks.length - 2))).toEqual(first.chunks.slice(2));
    expect(plan.chunks.flatMap((chunk) => JSON.parse(chunk.str) as unknown[])).toEqual(changed);
  });

  it("a removed element rewrites only its chunk", () => {
    const gone = first.chunks[0]!.refs![3];
    const plan = planChunks(
      records.filter((r) => r !== gone),
      first.chunks,
    );
    expect(plan.changed).toEqual([0]);
    expect(plan.chunks.slice(1)).toEqual(first.chunks.slice(1));
  });

  it("small chunks left by insertions are taken into the next chunk written", () => {
    const small = Array.from({ length: 6 }, (_, i) => recordOfLength(100, "s" + i));
    let value: unknown[] = records;
    let chunks = first.chunks;
    for (const record of small) {
      value = [record, ...value];
      chunks = planChunks(value, chunks).chunks;
    }
    // Every insertion rewrote the front chunk, which kept the earlier small records.
    expect(chunks.length).toBe(first.chunks.length + 1);
    expect(chunks[0]!.refs).toHaveLength(small.length);
  });

  it("does not reuse an open tail when elements were appended after it", () => {
    const small = [recordOfLength(50, "a"), recordOfLength(50, "b")];
    const before = planChunks(small, []);
    const plan = planChunks([...small, recordOfLength(50, "c")], before.chunks);
    expect(plan.changed).toEqual([0]);
    expect(JSON.parse(plan.chunks[0]!.str)).toHaveLength(3);
  });

  it("reuses chunks rebuilt from loaded strings, including the closed flag", () => {
    const loaded = first.chunks.map((chunk) =>
      loadedChunk(chunk.str, chunk.hash, JSON.parse(chunk.str), "a"),
    );
    expect(loaded.map((chunk) => chunk.closed)).toEqual(first.chunks.map((chunk) => chunk.closed));
    const items = loaded.flatMap((chunk) => chunk.refs!);
    const changedLast = [...items.slice(0, -1), { id: "p29", t: "edited" }];
    const plan = planChunks(changedLast, loaded);
    expect(plan.changed).toEqual([loaded.length - 1]);
    expect(plan.chunks.slice(0, -1)).toEqual(loaded.slice(0, -1));
  });
});

describe("elementText", () => {
  it("serialises like JSON.stringify", () => {
    const record = { id: "p-1", t: "محمد", e: [{ db: 5 }] };
    expect(elementText(record)).toBe(JSON.stringify(record));
    expect(elementText("a")).toBe('"a"');
  });
});

describe("cutPieces", () => {
  it.each([
    [450_000, [BLOB_PIECE, BLOB_PIECE, 50_000]],
    [BLOB_PIECE, [BLOB_PIECE]],
    [1, [1]],
    [0, [0]],
  ])("cuts %i characters into pieces of %j", (length, sizes) => {
    const text = Array.from({ length }, (_, i) => String.fromCharCode(0x41 + (i % 26))).join("");
    const pieces = cutPieces(text);
    expect(pieces.map((piece) => piece.length)).toEqual(sizes);
    expect(pieces.join("")).toBe(text);
  });
});

describe("sizeEstimate", () => {
  const many = (count: number, make: (i: number) => unknown) =>
    Array.from({ length: count }, (_, i) => make(i));

  it.each([
    ["ASCII text", { id: "p-1" }, 12],
    ["Arabic letters are two bytes each", "عميل", 10],
    ["an emoji is four bytes", "😀", 6],
    ["a small array is measured as text", [1, 2, 3], 7],
  ])("%s", (_label, value, bytes) => {
    expect(sizeEstimate(value)).toBe(bytes);
  });

  it.each([
    ["entries count 110 each", many(201, () => ({ e: [1, 2, 3] })), 201 * (160 + 330)],
    ["an empty entry list adds nothing", many(201, () => ({ e: [] })), 201 * 160],
    ["moves count when there are no entries", many(201, () => ({ m: [1, 2] })), 201 * (160 + 220)],
    ["entries win over moves", many(201, () => ({ e: [1], m: [1, 2, 3] })), 201 * 270],
    ["neither list adds 60", many(201, () => ({ id: "x", t: "long text ".repeat(50) })), 201 * 220],
    ["non-object elements add 60", many(201, (i) => i), 201 * 220],
  ])("arrays over 200 elements are estimated from counts: %s", (_label, value, expected) => {
    expect(sizeEstimate(value)).toBe(expected);
  });

  it.each([
    [
      "nested records",
      {
        id: "p",
        e: [
          { t: "بيع", db: 5 },
          { t: "😀", cr: null },
        ],
        n: { a: [] },
      },
    ],
    ["members JSON leaves out", { a: undefined, b: 1, c: () => 1, d: { e: undefined } }],
    ["array elements JSON writes as null", [undefined, 1, { x: [undefined] }]],
    ["a date inside a record", { at: new Date(0), s: "x" }],
    ["only left-out members", { a: undefined, b: { c: undefined } }],
  ])("measures %s exactly as their JSON text", (_label, value) => {
    const bytes = new TextEncoder().encode(JSON.stringify(value)).length;
    expect(sizeEstimate(value)).toBe(bytes);
    // Measured again from the cache, and inside a new record that keeps the old one.
    expect(sizeEstimate(value)).toBe(bytes);
    const wrapped = { v: value, w: 1 };
    expect(sizeEstimate(wrapped)).toBe(new TextEncoder().encode(JSON.stringify(wrapped)).length);
  });

  it("measures exactly 200 elements as text", () => {
    const value = many(200, () => ({ e: [] }));
    expect(sizeEstimate(value)).toBe(JSON.stringify(value).length);
  });
});
