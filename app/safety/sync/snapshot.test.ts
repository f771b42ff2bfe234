import { beforeEach, describe, expect, it } from "vitest";
import type { Party } from "../../accounts/records";
import { post, refuse, reopenRecordSets } from "../../core/records/recordSet";
import { flushAll } from "../../core/store";
import { partiesSet, setOf, storesReady } from "../access";
import { PARTIES, dumpStore, freshMachine, seedAll } from "../fixture";
import { syncSet } from "../syncMeta";
import { type Snapshot } from "../syncReader";
import { contentKey } from "./canonical";
import { mergeSnapshots } from "./merge";
import { TOO_BIG, applySnapshot, localSnapshot, readSyncFile, syncFileText } from "./snapshot";
import { readMeta } from "./stamps";

beforeEach(async () => {
  await freshMachine();
  await seedAll();
});

const meta = () => readMeta(syncSet.get());
const renamed = (party: Party, name: string) => ({ ...party, name });

describe("the tracker over the stored sets", () => {
  it("stamps and tombstones in the posting that changes the records, and keeps them stored", async () => {
    const before = meta();
    const err = post(
      partiesSet.step(([a, b, c]) => [[renamed(a[0]!, "جديد")], b, [{ ...c[0]!, e: [] }]]),
    );
    expect(err).toBe("");
    const after = meta();
    const at = after.mod;
    expect(at).toBeGreaterThan(before.hi);
    expect(after.stamps["c-1"]).toBe(at);
    expect(after.tomb["e-2"]).toBe(at);
    // Unchanged records keep their stamps.
    expect(after.stamps["c-2"]).toBe(before.stamps["c-2"]);
    expect(after.stamps["e-1"]).toBe(before.stamps["e-1"]);
    await flushAll();
    reopenRecordSets();
    await storesReady();
    expect(meta()).toEqual(after);
  });

  it("writes no stamp for a refused posting, a reload, or records rebuilt unchanged", async () => {
    const before = syncSet.get();
    const rename = partiesSet.step(([a, b, c]) => [[renamed(a[0]!, "جديد")], b, c]);
    expect(
      post(
        rename,
        setOf("acct.inv.v1")!.step(() => refuse("لا")),
      ),
    ).toBe("لا");
    expect(
      partiesSet.apply(
        (slots) => slots.map((slot) => slot.map((p) => ({ ...p, e: [...p.e] }))) as never,
      ),
    ).toBe("");
    expect(syncSet.get()).toBe(before);
    await flushAll();
    const stored = JSON.stringify(before);
    reopenRecordSets();
    await storesReady();
    expect(JSON.stringify(syncSet.get())).toBe(stored);
  });
});

describe("applying a merged snapshot", () => {
  function otherDevice(local: Snapshot): Snapshot {
    const hi = meta().hi;
    return {
      ...local,
      customers: [
        renamed(PARTIES[0]!, "من الموبايل"),
        PARTIES[2]!,
        { id: "c-9", name: "جديد", cur: "EGP", e: [] },
      ],
      stamps: { ...local.stamps, "c-1": hi + 10, "c-9": hi + 10 },
      tomb: { ...local.tomb, "c-2": hi + 5 },
      mod: hi + 10,
    };
  }

  it("takes the winner's stamps, leaves no new tombstone and keeps untouched slots", () => {
    const local = localSnapshot();
    const untouched = partiesSet.get()[2];
    const merged = mergeSnapshots(local, otherDevice(local));
    expect(applySnapshot(merged, true)).toBe("");
    expect(contentKey(localSnapshot())).toBe(contentKey(merged));
    const after = meta();
    expect(after.stamps).toEqual(merged.stamps);
    expect(after.tomb).toEqual(merged.tomb);
    expect(after.mod).toBeGreaterThan(merged.mod);
    expect(partiesSet.get()[2]).toBe(untouched);
  });

  it("refuses a result that does not fit and writes nothing", async () => {
    const local = localSnapshot();
    const stored = await dumpStore();
    expect(applySnapshot(mergeSnapshots(local, otherDevice(local)), true, { limit: 10 })).toBe(
      TOO_BIG,
    );
    expect(await dumpStore()).toEqual(stored);
  });
});

describe("the synchronisation file", () => {
  it("carries the sets, the stamps and the revive times, and reads back", () => {
    const local = { ...localSnapshot(), rev: { "c-1": 3 } };
    const text = syncFileText(local, 77);
    const doc = JSON.parse(text);
    expect(doc.v).toBe(5);
    expect(doc).not.toHaveProperty("arch");
    const read = readSyncFile(text);
    if (!read.ok) throw new Error(read.why);
    expect(read.snapshot).toEqual({ ...local, mod: 77 });
    expect(contentKey(read.snapshot)).toBe(contentKey(local));
  });

  it.each([
    ["a file an older application wrote has no stamps", '{"v":5,"customers":[]}', "old"],
    ["an archived file", '{"v":7,"customersA":[]}', "arch"],
    ["a damaged file", '{"v":5,"customers":[{"id":1}]}', "x"],
  ])("%s", (_name, text, outcome) => {
    const read = readSyncFile(text);
    if (outcome === "old") expect(read.ok && read.snapshot.stamps).toBeUndefined();
    else expect(read).toEqual({ ok: false, why: outcome });
  });
});
