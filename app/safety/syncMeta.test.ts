import { describe, expect, it } from "vitest";
import { post, reopenRecordSets } from "../core/records/recordSet";
import { reviveSteps } from "../core/records/revive";
import { freshStoreEnv } from "../core/store/test-env";
import { keptDespiteTombstone, revived, syncMetaOf, syncMetaSet } from "./syncMeta";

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

describe("the revive rule core asks for", () => {
  it("is this owner's: records brought back elsewhere (a health-check undo) get their revive time", async () => {
    await freshStoreEnv();
    reopenRecordSets();
    await syncMetaSet.whenReady;
    expect(post(...reviveSteps(["e1", "e2"], 700))).toBe("");
    expect(syncMetaOf(syncMetaSet.get()).revive).toEqual({ e1: 700, e2: 700 });
  });
});
