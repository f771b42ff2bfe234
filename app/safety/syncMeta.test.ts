import { describe, expect, it } from "vitest";
import { keptDespiteTombstone, revived, syncMetaOf } from "./syncMeta";

describe("revive times", () => {
  it("records a time for every restored id and keeps what else the metadata holds", () => {
    const meta = revived({ revive: { a: 5 }, stamp: 9 }, ["b", "c"], 100);
    expect(meta).toEqual({ revive: { a: 5, b: 100, c: 100 }, stamp: 9 });
    expect(syncMetaOf("not metadata")).toEqual({ revive: {} });
  });

  it.each([
    [200, 100, true],
    [100, 100, false],
    [50, 100, false],
  ])("revived at %i with a tombstone at %i keeps the record: %s", (revivedAt, tombstone, kept) => {
    expect(keptDespiteTombstone({ revive: { r: revivedAt } }, "r", tombstone)).toBe(kept);
  });

  it("keeps no record that was never revived", () => {
    expect(keptDespiteTombstone({ revive: {} }, "r", 1)).toBe(false);
  });
});
