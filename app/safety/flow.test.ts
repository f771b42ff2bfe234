import { beforeEach, describe, expect, it } from "vitest";
import { blobDel, rawSet } from "../core/store";
import { readStored } from "./access";
import { currentDocument } from "./backup";
import { PARTIES, dumpStore, freshMachine, seedAll } from "./fixture";
import { mergeAll, replaceAll, saveNow } from "./flow";
import { historySet, metaSet, pointsOf, readMeta } from "./points";
import { currentStamps } from "./syncMeta";
import { T } from "./texts";

beforeEach(async () => {
  await freshMachine();
  await seedAll();
});

function fileWith(change: (doc: Record<string, unknown>) => void): string {
  const doc = JSON.parse(currentDocument()) as Record<string, unknown>;
  doc.arch = [];
  change(doc);
  return JSON.stringify(doc);
}

describe("replace", () => {
  it("checks the size before it takes the point for undoing", async () => {
    const stored = await dumpStore();
    const outcome = await replaceAll(
      fileWith(() => undefined),
      { limit: 10 },
    );
    expect(outcome).toEqual({ kind: "refused", text: T.tooBig });
    expect(await dumpStore()).toEqual(stored);
  });

  it("stops when the point for undoing fails, and goes on without it when asked", async () => {
    // The device's archive text is gone, so no full copy of the current data can be made.
    await blobDel("acct.arch.b.ar-1");
    const file = fileWith((doc) => (doc.customers = [PARTIES[0]]));
    const stored = await dumpStore();
    expect(await replaceAll(file)).toEqual({ kind: "noPoint", text: T.prePointFailed });
    expect(await dumpStore()).toEqual(stored);
    expect(await replaceAll(file, { withoutPoint: true })).toEqual({
      kind: "done",
      text: T.replacedNoPoint,
    });
    expect(JSON.parse(currentDocument()).customers).toEqual([PARTIES[0]]);
  });

  it("with sync on, revives what it restores and tombstones what the file lacks", async () => {
    rawSet("acct.meta.v1", JSON.stringify({ on: true }));
    const file = fileWith((doc) => {
      doc.customers = [PARTIES[0]];
      doc.inv = [];
    });
    const outcome = await replaceAll(file, { now: 777 });
    expect(outcome).toEqual({ kind: "done", text: T.replaced });
    const stamps = currentStamps();
    // One time for the whole restore, never below a time this device has already seen (the
    // fixture's own postings were stamped by the real clock).
    const at = stamps.rev["c-1"]!;
    expect(at).toBeGreaterThanOrEqual(777);
    expect(stamps.rev["e-1"]).toBe(at);
    expect(stamps.tomb).toMatchObject({ "c-2": at, "c-3": at, "e-2": at, "inv-1": at });
    expect(stamps.tomb["c-1"]).toBeUndefined();
    expect(pointsOf(historySet.get()).map((p) => p.kind)).toEqual(["pre"]);
  });

  it("with sync off leaves the stamps alone", async () => {
    await replaceAll(
      fileWith((doc) => (doc.customers = [PARTIES[0]])),
      { now: 777 },
    );
    expect(currentStamps()).toMatchObject({ tomb: {}, rev: {} });
    expect(readStored("acct.slot1.v1")).toEqual([PARTIES[0]]);
  });
});

describe("merge", () => {
  it("saves the point for undoing first; a refused file saves none", async () => {
    const { setOf } = await import("./access");
    setOf("acct.arch.v1")!.apply(() => []);
    const refused = await mergeAll(fileWith((doc) => (doc.customers = [null])));
    expect(refused.kind).toBe("refused");
    expect(pointsOf(historySet.get())).toEqual([]);
    const file = fileWith(
      (doc) => (doc.customers = [{ id: "c-9", name: "جديد", cur: "EGP", e: [] }]),
    );
    expect(await mergeAll(file)).toEqual({ kind: "done", text: T.merged });
    expect(pointsOf(historySet.get()).map((p) => [p.kind, p.label])).toEqual([
      ["pre", "تلقائي قبل الاسترجاع (للتراجع)"],
    ]);
    expect(JSON.parse(currentDocument()).customers.map((p: { id: string }) => p.id)).toContain(
      "c-9",
    );
  });
});

describe("save now", () => {
  it("writes the file, adds a point and stamps the metadata; a download is not a confirmed save", async () => {
    let written = "";
    const saved = await saveNow(undefined, async (text) => ((written = text), "saved"), 1000);
    expect(saved).toEqual({ text: T.savedScreen(false), saved: true, confirmed: true });
    expect(JSON.parse(written).kelvora).toBe("backup");
    expect(readMeta(metaSet.get())).toMatchObject({ file: 1000, snap: 1000 });
    expect(pointsOf(historySet.get()).map((p) => p.label)).toEqual(["نسخة يدوية (ملف)"]);
    const downloaded = await saveNow("secret1", async () => "downloaded", 2000);
    expect(downloaded).toEqual({ text: T.savedScreen(true), saved: true, confirmed: false });
    const cancelled = await saveNow(undefined, async () => "cancelled", 3000);
    expect(cancelled).toEqual({ text: T.saveCancelled, saved: false, confirmed: false });
    expect(readMeta(metaSet.get()).file).toBe(2000);
  });

  it("reports a failed host save as a failure, not a cancel", async () => {
    const page = globalThis as Record<string, unknown>;
    page.kelvorSave = () => Promise.reject(new Error("disk full"));
    try {
      const failed = await saveNow(undefined, undefined, 4000);
      expect(failed).toEqual({ text: T.saveFailed, saved: false, confirmed: false });
      page.kelvorSave = () => Promise.resolve("");
      const cancelled = await saveNow(undefined, undefined, 5000);
      expect(cancelled).toEqual({ text: T.saveCancelled, saved: false, confirmed: false });
    } finally {
      delete page.kelvorSave;
    }
    expect(readMeta(metaSet.get()).file ?? 0).toBe(0);
  });
});
