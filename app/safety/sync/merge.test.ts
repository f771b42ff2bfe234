import { describe, expect, it } from "vitest";
import { type Snapshot, emptySnapshot, readSnapshot } from "../syncReader";
import { contentKey, fullKey } from "./canonical";
import { mergeSnapshots } from "./merge";
import { type MemberChange, readMeta, trackChanges } from "./stamps";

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

/** Two devices that share a start, each making its own postings, then merging. */
function devices(start: Partial<Record<keyof Snapshot, unknown>>) {
  const base = snap({ ...start, stamps: {}, mod: 1 });
  const device = () => {
    let sets: Snapshot = base;
    let meta = readMeta({ mod: 1 });
    return {
      post(member: MemberChange["member"], after: unknown, now: number) {
        const before = member === "set" ? sets.set : sets[member];
        meta = trackChanges(meta, [{ member, before, after }], now) ?? meta;
        sets = { ...sets, [member]: after };
      },
      get sets() {
        return sets;
      },
      snapshot: (): Snapshot => ({ ...sets, ...meta }),
    };
  };
  return { a: device(), b: device() };
}

describe("concurrent changes of one record's parts", () => {
  it("an item's price edited on one device while the other sells it: both survive", () => {
    const item = { id: "i-1", ts: 1, name: "X", unit: "", sp: 10, m: [] };
    const { a, b } = devices({ inv: [item] });
    a.post("inv", [{ ...item, ts: 100, sp: 12 }], 100);
    const sale = { id: "m-1", ts: 200, d: "1/1/2026", t: "بيع", qi: 0, qo: 1 };
    b.post("inv", [{ ...item, ts: 200, m: [sale] }], 200);
    const m = both(a.snapshot(), b.snapshot());
    expect(m.inv).toEqual([expect.objectContaining({ sp: 12, m: [sale] })]);
  });

  it("incidents of a party added on both devices are both kept; a deleted one stays deleted", () => {
    const inc = (id: string) => ({ id, k: "late", d: "1/1/2026" });
    const p = party("c-1", { inc: [inc("n-0")] });
    const { a, b } = devices({ customers: [p] });
    a.post("customers", [{ ...p, inc: [inc("n-0"), inc("n-a")] }], 100);
    b.post("customers", [{ ...p, warn: "x", inc: [inc("n-b")] }], 200);
    const m = both(a.snapshot(), b.snapshot());
    expect(m.customers).toEqual([{ ...p, warn: "x", inc: [inc("n-a"), inc("n-b")] }]);
  });

  it("exchange rates are records of their own: an edit and a deletion both hold", () => {
    const r1 = { d: "1/1/2026", EGP: 50, KWD: 0.3 };
    const r2 = { d: "2/1/2026", EGP: 51, KWD: 0.3 };
    const { a, b } = devices({ rates: [r1, r2] });
    a.post("rates", [{ ...r1, EGP: 49 }], 100);
    b.post("rates", [r1], 200);
    b.post("customers", [party("c-9")], 300);
    const m = both(a.snapshot(), b.snapshot());
    expect(m.rates).toEqual([{ ...r1, EGP: 49 }]);
  });

  it("currencies added to the settings on both devices are both kept", () => {
    const { a, b } = devices({ set: { cur: { SAR: { n: "ريال" } } } });
    a.post("set", { ...(a.sets.set as Rec), cur: { SAR: { n: "ريال" }, AED: { n: "درهم" } } }, 100);
    b.post("set", { ...(b.sets.set as Rec), cur: { SAR: { n: "ريال" }, TRY: { n: "ليرة" } } }, 200);
    const m = both(a.snapshot(), b.snapshot());
    expect((m.set as Rec).cur).toEqual({
      SAR: { n: "ريال" },
      AED: { n: "درهم" },
      TRY: { n: "ليرة" },
    });
  });
});

describe("ids", () => {
  it("keeps two records of one side that share an id, on both devices", () => {
    const twins = [entry("e-1", { db: 10 }), entry("e-1", { db: 20 })];
    const a = snap({ customers: [party("c-1", {}, twins)], mod: 5 });
    const b = snap({ customers: [party("c-1", {}, [entry("e-1", { db: 10 })])], mod: 9 });
    const m = both(a, b);
    expect((m.customers[0] as { e: unknown[] }).e).toHaveLength(2);
    expect(both(m, m).customers).toEqual(m.customers);
  });

  it("renames the later of two records sharing an id alike on both devices, without losing an amount", () => {
    const twins = () => [entry("e-1", { db: 10 }), entry("e-1", { db: 20 })];
    const amounts = (m: Snapshot) =>
      (m.customers[0] as { e: { id: string; db: number }[] }).e.map((e) => [e.id, e.db]);
    const expected = [
      ["e-1", 10],
      ["e-1~1", 20],
    ];
    // Both devices hold the pair; each merges with a file from the other, in either order.
    const a = snap({ customers: [party("c-1", {}, twins())], mod: 5 });
    const b = snap({ customers: [party("c-1", {}, twins())], mod: 9 });
    const m = both(a, b);
    expect(amounts(m)).toEqual(expected);
    // One device already holds the renamed record, the other still the pair.
    const renamed = both(m, b);
    expect(amounts(renamed)).toEqual(expected);
    // The renamed record edited on one device, the pair untouched on the other.
    const edited = snap({
      customers: [party("c-1", {}, [entry("e-1", { db: 10 }), entry("e-1~1", { db: 25 })])],
      stamps: { "e-1~1": 20 },
      mod: 20,
    });
    expect(amounts(both(edited, b))).toEqual([
      ["e-1", 10],
      ["e-1~1", 25],
    ]);
    // Deleting the renamed record on one device removes it from the pair on the other.
    const deleted = snap({
      customers: [party("c-1", {}, [entry("e-1", { db: 10 })])],
      tomb: { "e-1~1": 30 },
      mod: 30,
    });
    expect(amounts(both(deleted, b))).toEqual([["e-1", 10]]);
  });

  it.each(["constructor", "__proto__", "toString", "hasOwnProperty"])(
    "reads %s as an id like any other",
    (id) => {
      const file = JSON.parse(
        JSON.stringify({ customers: [], docs: [], tomb: {}, stamps: {}, mod: 1 }),
      ) as Rec;
      const a = snap({ docs: [{ id, n: 1 }], mod: 5 });
      const b = readSnapshot(JSON.stringify(file));
      if (!b.ok) throw new Error("unread");
      expect(both(a, b.snapshot).docs).toEqual([{ id, n: 1 }]);
      const deleted = readSnapshot(`{"customers":[],"tomb":{"${id}":9},"stamps":{},"mod":9}`);
      if (!deleted.ok) throw new Error("unread");
      const m = both(a, deleted.snapshot);
      expect(m.docs).toEqual([]);
      expect(Object.hasOwn(m.tomb, id)).toBe(true);
      expect(JSON.parse(JSON.stringify(m.tomb))).toEqual(JSON.parse(`{"${id}":9}`));
      const local = trackChanges(
        readMeta({ mod: 1 }),
        [{ member: "docs", before: [{ id }], after: [] }],
        50,
      )!;
      expect(Object.hasOwn(local.tomb, id)).toBe(true);
    },
  );
});
