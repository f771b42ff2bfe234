import { describe, expect, it } from "vitest";
import { type Snapshot, emptySnapshot } from "../syncReader";
import { contentKey, fullKey } from "./canonical";
import { mergeSnapshots } from "./merge";

type Rec = Record<string, unknown>;

function snap(parts: Partial<Record<keyof Snapshot, unknown>>): Snapshot {
  return { ...emptySnapshot(), stamps: {}, rev: {}, ...parts } as Snapshot;
}

const party = (id: string, fields: Rec = {}, e: Rec[] = []) => ({
  id,
  name: id,
  cur: "EGP",
  ...fields,
  e,
});
const entry = (id: string, fields: Rec = {}) => ({ id, d: "1/1/2026", db: 10, ...fields });

/** The merge from both devices' side: both must hold the same content after it. */
function both(a: Snapshot, b: Snapshot): Snapshot {
  const ab = mergeSnapshots(a, b);
  const ba = mergeSnapshots(b, a);
  expect(contentKey(ab)).toBe(contentKey(ba));
  expect(fullKey(ab)).toBe(fullKey(ba));
  return ab;
}

describe("record by record", () => {
  it.each([
    ["the higher stamp wins whole, a cleared field stays cleared", { ph: "010" }, 5, {}, 9, {}],
    ["the higher stamp wins on either side", { ph: "010" }, 9, {}, 5, { ph: "010" }],
    [
      "equal stamps: the larger canonical text, on both devices",
      { ph: "010" },
      7,
      { ph: "011" },
      7,
      { ph: "011" },
    ],
  ])("%s", (_name, mine, myStamp, theirs, theirStamp, expected) => {
    const a = snap({ customers: [party("c-1", mine)], stamps: { "c-1": myStamp }, mod: 50 });
    const b = snap({ customers: [party("c-1", theirs)], stamps: { "c-1": theirStamp }, mod: 1 });
    const m = both(a, b);
    expect(m.customers).toEqual([party("c-1", expected)]);
    expect(m.stamps?.["c-1"]).toBe(Math.max(myStamp, theirStamp));
  });

  it("renaming a party while the other device adds an entry to it keeps both", () => {
    const base = party("c-1", {}, [entry("e-1")]);
    const a = snap({
      customers: [{ ...base, name: "جديد" }],
      stamps: { "c-1": 20, "e-1": 1 },
      mod: 20,
    });
    const b = snap({
      customers: [{ ...base, e: [entry("e-1"), entry("e-2", { db: 5 })] }],
      stamps: { "c-1": 1, "e-1": 1, "e-2": 30 },
      mod: 30,
    });
    const m = both(a, b);
    expect(m.customers).toEqual([
      { ...base, name: "جديد", e: [entry("e-1"), entry("e-2", { db: 5 })] },
    ]);
  });

  it("unstamped records go to the side that changed its data last, and ties to the larger text", () => {
    const a = snap({ inv: [{ id: "i-1", n: "a", m: [] }], mod: 10 });
    const b = snap({ inv: [{ id: "i-1", n: "b", m: [] }], mod: 20 });
    expect(both(a, b).inv).toEqual([{ id: "i-1", n: "b", m: [] }]);
    expect(both(a, { ...b, mod: 10 }).inv).toEqual([{ id: "i-1", n: "b", m: [] }]);
  });

  it("merges a file an older application wrote (no stamps) by which side changed last", () => {
    const a = snap({ customers: [party("c-1", { ph: "1" })], stamps: { "c-1": 99 }, mod: 10 });
    const older = {
      ...snap({ customers: [party("c-1", { ph: "2" })], mod: 20 }),
      stamps: undefined,
    };
    expect(mergeSnapshots(a, older).customers).toEqual([party("c-1", { ph: "2" })]);
    expect(mergeSnapshots({ ...a, mod: 20 }, older).customers).toEqual([party("c-1", { ph: "1" })]);
  });
});

describe("deletions", () => {
  it.each([
    ["a tombstone removes an edited record", { "e-1": 10 }, {}, false],
    ["a revive after the tombstone keeps it", { "e-1": 10 }, { "e-1": 11 }, true],
    ["a revive before the tombstone does not", { "e-1": 12 }, { "e-1": 11 }, false],
  ])("%s", (_name, tomb, rev, kept) => {
    const a = snap({
      customers: [party("c-1", {}, [entry("e-1", { db: 99 })])],
      stamps: { "e-1": 50 },
      mod: 50,
    });
    const b = snap({ customers: [party("c-1", {}, [])], tomb, rev, mod: 5 });
    const m = both(a, b);
    expect(m.customers[0]).toMatchObject({ e: kept ? [entry("e-1", { db: 99 })] : [] });
    expect(m.tomb).toEqual(tomb);
  });

  it("delete, restore, delete settles on both devices, the later time per id winning", () => {
    const a = snap({ docs: [{ id: "d-1" }], tomb: { "d-1": 10 }, rev: { "d-1": 20 }, mod: 20 });
    const b = snap({ tomb: { "d-1": 30 }, rev: { "d-1": 20 }, mod: 30 });
    const m = both(a, b);
    expect(m.docs).toEqual([]);
    expect(m.tomb).toEqual({ "d-1": 30 });
  });

  it("removes records only where records are kept, never ids inside a document's lines", () => {
    const doc = { id: "d-1", lines: [{ id: "i-1", q: 2 }] };
    const a = snap({ docs: [doc], inv: [{ id: "i-1", m: [] }], mod: 5 });
    const b = snap({ tomb: { "i-1": 9 }, mod: 9 });
    const m = both(a, b);
    expect(m.inv).toEqual([]);
    expect(m.docs).toEqual([doc]);
  });
});

describe("settings", () => {
  it("takes each member, each party's collection terms and each warehouse on its own", () => {
    const a = snap({
      set: {
        od: 45,
        ct: { def: 30, per: { "c-1": 10, "c-2": 20 } },
        wh: [{ id: "w-1", name: "A" }],
      },
      stamps: { "set.od": 10, "set.ct.c-1": 10, "w-1": 10 },
      mod: 10,
    });
    const b = snap({
      set: {
        od: 30,
        vat: 5,
        ct: { def: 30, per: { "c-1": 15, "c-2": 25 } },
        wh: [
          { id: "w-1", name: "B" },
          { id: "w-2", name: "C" },
        ],
      },
      stamps: { "set.vat": 20, "set.ct.c-2": 20, "w-1": 5 },
      tomb: {},
      mod: 20,
    });
    const m = both(a, b).set as Rec;
    expect(m).toMatchObject({
      od: 45,
      vat: 5,
      ct: { def: 30, per: { "c-1": 10, "c-2": 25 } },
      wh: [
        { id: "w-1", name: "A" },
        { id: "w-2", name: "C" },
      ],
    });
    expect(both(a, { ...b, tomb: { "w-2": 30 } }).set).toMatchObject({ wh: [{ id: "w-1" }] });
  });
});

describe("the other sets", () => {
  it("keeps one exchange-rate record per date and the activity log by id, in time order", () => {
    const a = snap({
      rates: [{ d: "1/1", r: { USD: 1 } }],
      act: [{ id: "a-2", t: 2 }],
      mod: 5,
    });
    const b = snap({
      rates: [
        { d: "1/1", r: { USD: 2 } },
        { d: "2/1", r: { USD: 3 } },
      ],
      act: [
        { id: "a-1", t: 1 },
        { id: "a-2", t: 2 },
      ],
      mod: 9,
    });
    const m = both(a, b);
    expect(m.rates).toEqual(
      expect.arrayContaining([
        { d: "1/1", r: { USD: 2 } },
        { d: "2/1", r: { USD: 3 } },
      ]),
    );
    expect(m.act).toEqual([
      { id: "a-1", t: 1 },
      { id: "a-2", t: 2 },
    ]);
  });
});
