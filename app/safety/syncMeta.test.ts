import { describe, expect, it } from "vitest";
import { post, reopenRecordSets } from "../core/records/recordSet";
import { reviveSteps } from "../core/records/revive";
import { freshStoreEnv } from "../core/store/test-env";
import { keptDespiteTombstone, readStamps, revived, syncSet } from "./syncMeta";

describe("revive times", () => {
  it("records a time for every restored id and keeps what else the metadata holds", () => {
    const meta = readStamps(revived({ rev: { a: 5 }, tomb: { d: 3 }, mod: 9 }, ["b", "c"], 100));
    expect(meta).toEqual({
      rev: { a: 5, b: 100, c: 100 },
      tomb: { d: 3 },
      mod: 9,
      hi: 100,
      stamps: {},
    });
    expect(readStamps("not metadata")).toEqual({ mod: 0, tomb: {}, rev: {} });
  });

  it.each([
    [200, 100, true],
    [100, 100, false],
    [50, 100, false],
  ])("revived at %i with a tombstone at %i keeps the record: %s", (revivedAt, tombstone, kept) => {
    expect(keptDespiteTombstone({ rev: { r: revivedAt } }, "r", tombstone)).toBe(kept);
  });

  it("keeps no record that was never revived", () => {
    expect(keptDespiteTombstone({ rev: {} }, "r", 1)).toBe(false);
  });
});

describe("the revive rule core asks for", () => {
  it("is this owner's: records brought back elsewhere (a health-check undo) get their revive time", async () => {
    await freshStoreEnv();
    reopenRecordSets();
    await syncSet.whenReady;
    expect(post(...reviveSteps(["e1", "e2"], 700))).toBe("");
    expect(readStamps(syncSet.get()).rev).toEqual({ e1: 700, e2: 700 });
  });
});
