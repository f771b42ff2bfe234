import { describe, expect, it } from "vitest";
import { type MemberChange, nextStamp, readMeta, trackChanges } from "./stamps";

const meta = readMeta({ mod: 40, tomb: { "e-9": 30 }, rev: {}, stamps: { "c-1": 50 } });
const party = (id: string, e: unknown[] = [], more: object = {}) => ({ id, name: id, ...more, e });

describe("what a posting stamps", () => {
  it.each<[string, MemberChange[], Record<string, number>, Record<string, number>]>([
    [
      "a party's own fields, not its unchanged entries",
      [
        {
          member: "customers",
          before: [party("c-1", [{ id: "e-1" }])],
          after: [party("c-1", [{ id: "e-1" }], { ph: "1" })],
        },
      ],
      { "c-1": 100 },
      { "e-9": 30 },
    ],
    [
      "an entry added to a party, not the party",
      [{ member: "customers", before: [party("c-1")], after: [party("c-1", [{ id: "e-1" }])] }],
      { "c-1": 50, "e-1": 100 },
      { "e-9": 30 },
    ],
    [
      "a deleted party and its entries as tombstones",
      [{ member: "customers", before: [party("c-1", [{ id: "e-1" }])], after: [] }],
      {},
      { "c-1": 100, "e-1": 100, "e-9": 30 },
    ],
    [
      "an entry moved to another party in one posting, without a tombstone",
      [
        {
          member: "customers",
          before: [party("c-1", [{ id: "e-1" }]), party("c-2")],
          after: [party("c-1"), party("c-2", [{ id: "e-1" }])],
        },
      ],
      // Its place changed, so it is stamped: the move wins over an older copy elsewhere.
      { "c-1": 50, "e-1": 100 },
      { "e-9": 30 },
    ],
    [
      "a document whose line lost an item id: the document only",
      [
        {
          member: "docs",
          before: [{ id: "d-1", lines: [{ id: "i-1" }] }],
          after: [{ id: "d-1", lines: [] }],
        },
      ],
      { "c-1": 50, "d-1": 100 },
      { "e-9": 30 },
    ],
    [
      "settings by member, a party's collection terms, a deleted warehouse",
      [
        {
          member: "set",
          before: { od: 30, ct: { def: 30, per: { "c-1": 5 } }, wh: [{ id: "w-1" }] },
          after: { od: 31, ct: { def: 30, per: { "c-1": 6 } }, wh: [] },
        },
      ],
      { "c-1": 50, "set.od": 100, "set.ct.c-1": 100 },
      { "e-9": 30, "w-1": 100 },
    ],
  ])("%s", (_name, changes, stamps, tomb) => {
    const next = trackChanges(meta, changes, 100)!;
    expect(next.stamps).toEqual(stamps);
    expect(next.tomb).toEqual(tomb);
  });

  it("stamps nothing for records rebuilt with the same content", () => {
    const before = [party("c-1", [{ id: "e-1", db: 1 }], { ph: "1" })];
    const after = [{ ph: "1", e: [{ db: 1, id: "e-1" }], name: "c-1", id: "c-1" }];
    expect(trackChanges(meta, [{ member: "customers", before, after }], 100)).toBeNull();
    expect(trackChanges(meta, [{ member: "set", before: {}, after: { od: 30 } }], 100)).toBeNull();
  });

  it("revives a tombstoned record that comes back, above its tombstone even on a slow clock", () => {
    const next = trackChanges(
      meta,
      [{ member: "customers", before: [party("c-1")], after: [party("c-1", [{ id: "e-9" }])] }],
      10,
    )!;
    expect(next.rev["e-9"]).toBe(51);
    expect(next.rev["e-9"]).toBeGreaterThan(next.tomb["e-9"]!);
    expect(next.hi).toBe(51);
  });

  it("stamps above anything seen: stamps, tombstones, revive times, the modification stamp", () => {
    expect(nextStamp(readMeta({ mod: 5, rev: { a: 70 } }), 10)).toBe(71);
    expect(nextStamp(readMeta({ mod: 80, tomb: { a: 70 } }), 10)).toBe(81);
    expect(nextStamp(readMeta({ stamps: { a: 70 } }), 100)).toBe(100);
  });
});
