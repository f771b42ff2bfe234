import { beforeEach, describe, expect, it } from "vitest";
import { activityHandle, resetActivityLog } from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { resetStoreEngine } from "../core/store/engine";
import { readRecord, writeRecord } from "../core/store/test-env";
// The app always has the user list's owner loaded; a restore writes that key through it.
import "../core/users/usersSet";
import { KEY_DAMAGED, blobGet, flushAllCommitted, rawGet, rawSet } from "../core/store";
import { readStored, storesReady } from "./access";
import { currentDocument, currentFullDocument } from "./backup";
import { checkBeforeRestore } from "./check";
import { ARCH_TEXT, PARTIES, dumpStore, freshMachine, sampleValues, seedAll } from "./fixture";
import { DOC_KEYS, PREFS_NAME } from "./keys";
import { applyReplace, mergeDocument, mergeMessage, planReplace } from "./restore";
import { T } from "./texts";
import { makeBackupFile, countsOf } from "./wrapper";

beforeEach(async () => {
  await freshMachine();
});

async function savedFile(): Promise<string> {
  await seedAll();
  const full = await currentFullDocument();
  if (!full.ok) throw new Error(full.why);
  const file = await makeBackupFile(full.text, countsOf(JSON.parse(full.text))!);
  if (!file.ok) throw new Error(file.err);
  return file.text;
}

async function replaceWith(text: string, limit?: number): Promise<string> {
  const checked = await checkBeforeRestore(text, T.sourceFile);
  if (checked.kind !== "preview") return checked.kind === "refused" ? checked.text : "password";
  const plan = planReplace(checked.preview.inner, limit === undefined ? {} : { limit });
  if (!plan.ok) return plan.text;
  return applyReplace(plan.plan);
}

describe("backup document", () => {
  it("lists every member in its fixed order and cuts into the full document", async () => {
    await seedAll();
    const text = currentDocument();
    expect(Object.keys(JSON.parse(text))).toEqual(DOC_KEYS.map((k) => k.k));
    expect(text.startsWith('{"v":7,"customers":[')).toBe(true);
    const full = await currentFullDocument();
    expect(full.ok).toBe(true);
    const parsed = JSON.parse(full.ok ? full.text : "{}");
    expect(Object.keys(parsed).slice(0, 3)).toEqual(["v", "customersA", "inv"]);
    expect(parsed.customersA).toEqual(PARTIES);
    expect(parsed.needs).toBe("2.17.44");
    expect(parsed.archd).toEqual({ "ar-1": JSON.parse(ARCH_TEXT) });
  });

  it("fails with archmissing when an archive text is gone", async () => {
    await seedAll();
    const { blobDel } = await import("../core/store");
    await blobDel("acct.arch.b.ar-1");
    expect(await currentFullDocument()).toEqual({ ok: false, why: "archmissing" });
  });
});

describe("plain round trip onto a wiped machine", () => {
  it("brings every key back by its rule", async () => {
    const file = await savedFile();
    const before = JSON.parse(currentDocument());
    const samples = sampleValues();
    await freshMachine();
    // The new machine already has its own user and log lines.
    const set = (await import("./access")).setOf("acct.users.v1");
    const mine = { id: "u-9", name: "جديد" };
    if (set) set.apply(() => [mine]);
    else rawSet("acct.users.v1", JSON.stringify([mine]));
    activityHandle().set([{ id: "ac-9", t: 1500, uid: "", a: "هنا", un: "" }] as never);

    expect(await replaceWith(file)).toBe("");

    const after = JSON.parse(currentDocument());
    for (const key of DOC_KEYS) {
      if (["urs", "act", "tomb", "mod", "rev", "stamps", "usg"].includes(key.k)) continue;
      expect(after[key.k], key.k).toEqual(before[key.k]);
    }
    expect(after.customers).toEqual(PARTIES);
    expect(after.brand).toEqual(samples.get("acct.brand.v1"));
    expect(after.urs).toEqual([mine, ...before.urs]);
    expect(after.act.map((r: { id: string }) => r.id)).toEqual(["ac-1", "ac-9", "ac-2"]);
    expect(after.usg).toEqual(before.usg);
    expect(await blobGet("acct.arch.b.ar-1")).toBe(ARCH_TEXT);
    // Display preferences other than the layout stay as this machine had them; the small
    // keys of the posting reach localStorage once its large keys committed.
    expect(await flushAllCommitted()).toBe(true);
    expect(JSON.parse(rawGet(PREFS_NAME)!)).toEqual({ bar: ["home", "cash"], tl: ["x"] });
  });

  it("spreads the parties over the slots and reads a bare array as the party list", async () => {
    await seedAll();
    expect(await replaceWith(JSON.stringify(PARTIES))).toBe("");
    const slots = ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"].map((n) =>
      (readStored(n) as { id: string }[]).map((p) => p.id),
    );
    expect(slots.flat().sort()).toEqual(["c-1", "c-2", "c-3"]);
    expect(slots.every((s) => s.length === 1)).toBe(true);
    for (const name of ["acct.inv.v1", "acct.cash.v1", "acct.deals.v1", "acct.docs.v1"]) {
      expect(readStored(name), name).toEqual([]);
    }
  });

  it("removes a local archive and its texts when the file has none", async () => {
    await seedAll();
    const doc = JSON.parse(currentDocument());
    doc.arch = [];
    expect(await replaceWith(JSON.stringify(doc))).toBe("");
    expect(readStored("acct.arch.v1")).toEqual([]);
    expect(await blobGet("acct.arch.b.ar-1")).toBeNull();
  });
});

describe("refused files change nothing", () => {
  const doc = () => JSON.parse(currentDocument()) as Record<string, unknown>;
  const cases: [string, () => Promise<string> | string, string, number?][] = [
    ["not JSON", () => "{nope", T.unreadable],
    ["one character edited", async () => (await savedFile()).replace("محمد", "محمود"), T.sumFailed],
    [
      "a party without e",
      () => JSON.stringify({ ...doc(), customers: [{ id: "c-1", name: "x" }] }),
      T.notBackup,
    ],
    ["an object without parties", () => '{"x":1}', T.notBackup],
    [
      "stock that is an object",
      () => JSON.stringify({ ...doc(), arch: [], inv: { a: 1 } }),
      T.damaged,
    ],
    [
      "bigger than the storage",
      () => JSON.stringify({ ...doc(), arch: [], customers: PARTIES }),
      T.tooBig,
      10,
    ],
    [
      "an archive without its texts",
      () => JSON.stringify({ ...doc(), archd: {} }),
      T.archiveMissing,
    ],
  ];
  it.each(cases)("%s", async (_name, make, text, limit) => {
    await seedAll();
    const file = await make();
    const stored = await dumpStore();
    expect(await replaceWith(file, limit)).toBe(text);
    expect(await dumpStore()).toEqual(stored);
  });

  it("a replace whose activity-log step is refused changes nothing and says why", async () => {
    const file = await savedFile();
    // The stored activity log was edited behind the app's back: it loads read-only.
    const chunk = (await readRecord("acct.act.v1:0")) as string;
    await writeRecord("acct.act.v1:0", chunk.replace("أول", "آخر"));
    resetStoreEngine();
    reopenRecordSets();
    resetActivityLog();
    await storesReady();
    expect(activityHandle().damage()).not.toBe("");
    const stored = await dumpStore();
    expect(await replaceWith(file)).toBe(KEY_DAMAGED);
    expect(await dumpStore()).toEqual(stored);
  });

  it("a merge of a file with an archive", async () => {
    await seedAll();
    const full = await currentFullDocument();
    rawSet("acct.x", "1");
    const stored = await dumpStore();
    // This device has an archive too: the merge is refused before the file is read.
    expect(mergeDocument(full.ok ? full.text : "")).toEqual({
      ok: false,
      text: T.mergeWithArchive,
    });
    expect(await dumpStore()).toEqual(stored);
  });
});

describe("merge", () => {
  it("combines both sides and tells how many records the file's tombstones removed", async () => {
    await seedAll();
    const doc = JSON.parse(currentDocument());
    const { setOf } = await import("./access");
    setOf("acct.arch.v1")!.apply(() => []);
    doc.arch = [];
    doc.customers = [
      { id: "c-4", name: "جديد", cur: "EGP", e: [] },
      { ...PARTIES[0], e: [...PARTIES[0]!.e, { id: "e-9", d: "3/1/2026", t: "x", db: 1, cr: 0 }] },
    ];
    doc.tomb = { "c-3": 5, "e-1": 5 };
    doc.mod = 1;
    const result = mergeDocument(JSON.stringify(doc), { now: 99 });
    expect(result).toEqual({ ok: true, removed: 2 });
    const ids = ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"].flatMap((n) =>
      (readStored(n) as { id: string; e: { id: string }[] }[]).map(
        (p) => p.id + ":" + p.e.map((e) => e.id).join(","),
      ),
    );
    expect(ids.sort()).toEqual(["c-1:e-9", "c-2:", "c-4:"]);
    expect(mergeMessage(2)).toBe("تم دمج النسخة مع بياناتك. اتشال 2 سجل كان محذوف في النسخة.");
    expect(mergeMessage(0)).toBe(T.merged);
  });

  it("refuses a file saved with an archive", async () => {
    await seedAll();
    const { setOf } = await import("./access");
    setOf("acct.arch.v1")!.apply(() => []);
    expect(mergeDocument('{"v":7,"customersA":[]}')).toEqual({
      ok: false,
      text: T.mergeArchivedFile,
    });
  });
});

describe("a file with a damaged record", () => {
  type Doc = Record<string, unknown> & { customers: Record<string, unknown>[] };
  const party = (doc: Doc, i: number) => doc.customers[i] as { e: unknown[] } & Rec;
  type Rec = Record<string, unknown>;

  it.each<[string, (doc: Doc) => void, string]>([
    ["a null entry", (doc) => party(doc, 1).e.push(null), "الحسابات رقم 2 ← الحركات رقم 1"],
    [
      "an amount as text",
      (doc) => (party(doc, 0).e = [{ ...(party(doc, 0).e[0] as Rec), db: "100" }]),
      "الحسابات رقم 1 ← الحركات رقم 1",
    ],
    [
      "moves that are not a list",
      (doc) => (doc.inv = [{ id: "i-1", name: "صنف", unit: "", m: { q: 1 } }]),
      "الأصناف رقم 1",
    ],
    [
      "a note of five million characters",
      (doc) => (party(doc, 2).nt = "س".repeat(5_000_000)),
      "الحسابات رقم 3",
    ],
    [
      "a document line without its shape",
      (doc) => (doc.docs = [{ id: "d-1", lines: [{ n: "x", q: 1, p: 2 }, 7] }]),
      "الفواتير رقم 1 ← سطور الفاتورة رقم 2",
    ],
    ["the id constructor", (doc) => (party(doc, 1).id = "constructor"), "الحسابات رقم 2"],
    [
      "the id __proto__",
      (doc) => (doc.chq = [{ id: "ch-1" }, { id: "__proto__", amt: 5 }]),
      "الشيكات رقم 2",
    ],
  ])("%s is refused by name and place, and nothing changes", async (_name, damage, place) => {
    await seedAll();
    const { setOf } = await import("./access");
    setOf("acct.arch.v1")!.apply(() => []);
    const doc = JSON.parse(currentDocument()) as Doc;
    damage(doc);
    const text = JSON.stringify(doc);
    const message = "الملف تالف عند " + place + ". ما اتغيّرتش أي بيانات.";
    const stored = await dumpStore();
    expect(await checkBeforeRestore(text, T.sourcePasted)).toEqual({
      kind: "refused",
      text: message,
    });
    const file = await makeBackupFile(text, { acc: 3, mov: 2, inv: 1, doc: 1, cash: 1, chq: 1 });
    if (!file.ok) throw new Error(file.err);
    expect(await checkBeforeRestore(file.text, T.sourceFile)).toEqual({
      kind: "refused",
      text: message,
    });
    expect(planReplace(text)).toEqual({ ok: false, text: message });
    expect(mergeDocument(text)).toEqual({ ok: false, text: message });
    expect(await dumpStore()).toEqual(stored);
  });

  it("leaves the app able to restore a good file after a refusal", async () => {
    const good = await savedFile();
    const doc = JSON.parse(currentDocument()) as Doc;
    party(doc, 0).e.push(null);
    expect(await replaceWith(JSON.stringify(doc))).toMatch(/^الملف تالف عند الحسابات رقم 1/);
    await freshMachine();
    expect(await replaceWith(good)).toBe("");
    expect(
      ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"].flatMap((n) => readStored(n) as never[]),
    ).toEqual(expect.arrayContaining(PARTIES));
  });
});
