import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { STORAGE_FULL, flushKey, rawGet } from "../store";
import { NOT_READY, engineStatus, resetStoreEngine } from "../store/engine";
import {
  type StoreTestEnv,
  failNthPut,
  freshStoreEnv,
  readRecord,
  writeRecord,
} from "../store/test-env";
import { chunkHash } from "../store/chunks";
import { defineRecordSet, post, refuse, reopenRecordSets, singleKeySet } from "./recordSet";

interface Row {
  readonly id: string;
  readonly e?: readonly unknown[];
}

const DOCS = "acct.docs.v1";
const CHEQUES = "acct.chq.v1";
const DUES = "acct.due.v1";
const SLOTS = ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"] as const;

type Slots = readonly [readonly Row[], readonly Row[], readonly Row[]];

const docs = singleKeySet<readonly Row[]>(DOCS, []);
const cheques = singleKeySet<readonly Row[]>(CHEQUES, []);
const dues = singleKeySet<readonly Row[]>(DUES, []);
const slots = defineRecordSet<Slots>({
  keys: SLOTS.map((name, i) => ({ name, default: i === 0 ? [{ id: "c-1", e: [] }] : [] })),
  read: (values) => values.map((v) => (Array.isArray(v) ? v : [])) as unknown as Slots,
  write: (value) => value,
});

const add =
  (row: Row) =>
  (rows: readonly Row[]): readonly Row[] => [...rows, row];

/** Adds an entry to party c-1, wherever it sits; refuses when it is gone. */
const addEntry =
  (entry: string) =>
  (value: Slots): Slots | ReturnType<typeof refuse> => {
    const slot = value.findIndex((rows) => rows.some((row) => row.id === "c-1"));
    if (slot < 0) return refuse("الحساب ده مش موجود");
    const next = value[slot]!.map((row) =>
      row.id === "c-1" ? { ...row, e: [...(row.e ?? []), entry] } : row,
    );
    return value.map((rows, i) => (i === slot ? next : rows)) as unknown as Slots;
  };

/** An array whose size estimate passes any storage limit without taking memory. */
function hugeRows(): readonly Row[] {
  return Array.from({ length: 201 }, (_, i) => ({ id: "r" + i, e: new Array(i ? 0 : 4_000_000) }));
}

/** A new page in a browser view without IndexedDB. */
function pageWithoutIndexedDb(): void {
  resetStoreEngine();
  vi.stubGlobal("indexedDB", undefined);
  reopenRecordSets();
}

let env: StoreTestEnv;

beforeEach(async () => {
  env = freshStoreEnv();
  reopenRecordSets();
  await Promise.all([docs.whenReady, cheques.whenReady, dues.whenReady, slots.whenReady]);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("posting", () => {
  it("keeps both of two changes to the same party made in one tick", async () => {
    expect(slots.apply(addEntry("first"))).toBe("");
    expect(slots.apply(addEntry("second"))).toBe("");
    expect(slots.get()[0][0]?.e).toEqual(["first", "second"]);
    await flushKey(SLOTS[0]);
    reopenRecordSets();
    await slots.whenReady;
    expect(slots.get()[0][0]?.e).toEqual(["first", "second"]);
  });

  it("writes nothing to any set when the third set's change does not fit", async () => {
    docs.apply(add({ id: "d-0" }));
    await flushKey(DOCS);
    const before = { docs: docs.get(), cheques: cheques.get(), slots: slots.get() };
    const err = post(
      docs.step(add({ id: "d-1" })),
      slots.step(addEntry("sale")),
      cheques.step(() => hugeRows()),
    );
    expect(err).toBe(STORAGE_FULL);
    expect(docs.get()).toBe(before.docs);
    expect(cheques.get()).toBe(before.cheques);
    expect(slots.get()).toBe(before.slots);
    await flushKey(DOCS);
    expect(await readRecord(DOCS + ":0")).toBe('[{"id":"d-0"}]');
    expect(await readRecord(CHEQUES + ":m")).toBeUndefined();
  });

  it("returns the first refusal of a change and touches nothing", () => {
    const before = docs.get();
    const err = post(
      docs.step(add({ id: "d-1" })),
      cheques.step(() => refuse("الشيك ده اتصرف قبل كده.")),
    );
    expect(err).toBe("الشيك ده اتصرف قبل كده.");
    expect(docs.get()).toBe(before);
  });

  it("holds a key kept in localStorage to that medium's limit, but always lets it shrink", async () => {
    // Without IndexedDB the docs key lives in localStorage, where the page's limit is 15,000.
    const big = Array.from({ length: 150 }, (_, i) => ({ id: "d-" + i, t: "x".repeat(100) }));
    env.storage.setItem(DOCS, JSON.stringify(big));
    pageWithoutIndexedDb();
    await docs.whenReady;
    expect(docs.get()).toHaveLength(150);
    expect(docs.apply(add({ id: "one more" }))).toBe(STORAGE_FULL);
    expect(docs.apply((rows) => rows.slice(1))).toBe("");
    expect(JSON.parse(rawGet(DOCS) ?? "[]")).toHaveLength(149);
  });

  it("reports a failed localStorage write of a fallen-back key and changes nothing", async () => {
    pageWithoutIndexedDb();
    await docs.whenReady;
    env.storage.failWrites = true;
    expect(docs.apply(add({ id: "d-1" }))).toBe(STORAGE_FULL);
    expect(docs.get()).toEqual([]);
    expect(engineStatus().ok).toBe(false);
  });

  it("commits the large keys of one posting in one transaction: all or none", async () => {
    failNthPut(2);
    expect(post(docs.step(add({ id: "d-1" })), slots.step(addEntry("sale")))).toBe("");
    await flushKey(DOCS);
    expect(engineStatus().ok).toBe(false);
    expect(await readRecord(DOCS + ":m")).toBeUndefined();
    expect(await readRecord(SLOTS[0] + ":m")).toBeUndefined();
  });

  it("writes a posting's small key only after its large keys committed", async () => {
    expect(post(docs.step(add({ id: "d-1" })), dues.step(add({ id: "due-1" })))).toBe("");
    expect(dues.get()).toEqual([{ id: "due-1" }]);
    expect(rawGet(DUES)).toBeNull();
    await flushKey(DOCS);
    expect(rawGet(DUES)).toBe('[{"id":"due-1"}]');
  });
});

describe("before the keys have loaded", () => {
  it("refuses a posting and leaves the stored value to load intact", async () => {
    await writeRecord(DOCS + ":0", '[{"id":"stored"}]');
    await writeRecord(DOCS + ":m", {
      n: 1,
      hs: [chunkHash('[{"id":"stored"}]')],
      seq: 1,
      t: "a",
      at: 0,
    });
    reopenRecordSets();
    expect(docs.ready()).toBe(false);
    expect(docs.apply(add({ id: "from a timer" }))).toBe(NOT_READY);
    await docs.whenReady;
    expect(docs.get()).toEqual([{ id: "stored" }]);
  });
});

describe("another page wrote first", () => {
  it("replays this page's uncommitted change on the newer stored value", async () => {
    docs.apply(add({ id: "d-1" }));
    await flushKey(DOCS);
    // The other page adds d-2 and stores it as the next write.
    const theirs = '[{"id":"d-1"},{"id":"d-2"}]';
    await writeRecord(DOCS + ":0", theirs);
    await writeRecord(DOCS + ":m", { n: 1, hs: [chunkHash(theirs)], seq: 2, t: "a", at: 0 });
    docs.apply(add({ id: "d-3" }));
    await flushKey(DOCS);
    expect(docs.get()).toEqual([{ id: "d-1" }, { id: "d-2" }, { id: "d-3" }]);
    expect(await readRecord(DOCS + ":0")).toBe('[{"id":"d-1"},{"id":"d-2"},{"id":"d-3"}]');
    expect(await readRecord(DOCS + ":m")).toMatchObject({ seq: 3 });
    expect(env.failedPuts).toBe(0);
  });

  it("drops a posting whole when one of its changes no longer applies on the newer value", async () => {
    docs.apply(add({ id: "d-1" }));
    await flushKey(DOCS);
    // This page's posting applies only while d-1 is the only document.
    const onlyOne = (rows: readonly Row[]) =>
      rows.length === 1 ? [...rows, { id: "d-ours" }] : refuse("اتغيرت");
    expect(post(docs.step(onlyOne), cheques.step(add({ id: "q-ours" })))).toBe("");
    // A later posting of this page alone survives the replay.
    expect(cheques.apply(add({ id: "q-later" }))).toBe("");
    const theirs = '[{"id":"d-1"},{"id":"d-2"}]';
    await writeRecord(DOCS + ":0", theirs);
    await writeRecord(DOCS + ":m", { n: 1, hs: [chunkHash(theirs)], seq: 2, t: "a", at: 0 });
    await flushKey(DOCS);
    await flushKey(CHEQUES);
    expect(docs.get()).toEqual([{ id: "d-1" }, { id: "d-2" }]);
    expect(cheques.get()).toEqual([{ id: "q-later" }]);
    expect(await readRecord(CHEQUES + ":0")).toBe('[{"id":"q-later"}]');
  });

  it("notices another page storing a key this page found absent", async () => {
    const theirs = '[{"id":"q-theirs"}]';
    await writeRecord(CHEQUES + ":0", theirs);
    await writeRecord(CHEQUES + ":m", { n: 1, hs: [chunkHash(theirs)], seq: 1, t: "a", at: 0 });
    cheques.apply(add({ id: "q-ours" }));
    await flushKey(CHEQUES);
    expect(await readRecord(CHEQUES + ":0")).toBe('[{"id":"q-theirs"},{"id":"q-ours"}]');
  });
});

describe("a power cut right after a posting across media", () => {
  /** A new page after the machine came back: same database, localStorage as on disk. */
  async function restart(): Promise<void> {
    resetStoreEngine();
    reopenRecordSets();
    await Promise.all([docs.whenReady, dues.whenReady]);
  }

  it("brings back the small key from the journal when localStorage lost it, once", async () => {
    env.storage.sync();
    expect(post(docs.step(add({ id: "d-1" })), dues.step(add({ id: "due-1" })))).toBe("");
    await flushKey(DOCS);
    expect(rawGet(DUES)).toBe('[{"id":"due-1"}]');
    env.storage.powerCut();
    expect(rawGet(DUES)).toBeNull();
    await restart();
    expect(docs.get()).toEqual([{ id: "d-1" }]);
    expect(dues.get()).toEqual([{ id: "due-1" }]);
    expect(rawGet(DUES)).toBe('[{"id":"due-1"}]');
    // The entry stays until a load finds the written-back value on disk.
    expect(await readRecord("~journal")).toMatchObject({ [DUES]: { text: '[{"id":"due-1"}]' } });
    env.storage.sync();
    await restart();
    expect(await readRecord("~journal")).toBeUndefined();
    expect(dues.get()).toEqual([{ id: "due-1" }]);
  });

  it("ignores a journal entry older than what localStorage holds", async () => {
    expect(post(docs.step(add({ id: "d-1" })), dues.step(add({ id: "due-1" })))).toBe("");
    await flushKey(DOCS);
    // A later change of the small key alone goes straight to localStorage.
    expect(dues.apply(add({ id: "due-2" }))).toBe("");
    env.storage.sync();
    await restart();
    expect(dues.get()).toEqual([{ id: "due-1" }, { id: "due-2" }]);
    expect(await readRecord("~journal")).toBeUndefined();
  });

  it("keeps a posting whose late localStorage write failed in the journal and says so", async () => {
    env.storage.sync();
    expect(post(docs.step(add({ id: "d-1" })), dues.step(add({ id: "due-1" })))).toBe("");
    env.storage.failWrites = true;
    await flushKey(DOCS);
    expect(engineStatus().held).toEqual([DUES]);
    expect(dues.get()).toEqual([{ id: "due-1" }]);
    expect(rawGet(DUES)).toBeNull();
    env.storage.failWrites = false;
    await restart();
    expect(dues.get()).toEqual([{ id: "due-1" }]);
    expect(docs.get()).toEqual([{ id: "d-1" }]);
  });

  it("writes a held value at the next commit once localStorage takes it again", async () => {
    expect(post(docs.step(add({ id: "d-1" })), dues.step(add({ id: "due-1" })))).toBe("");
    env.storage.failWrites = true;
    await flushKey(DOCS);
    env.storage.failWrites = false;
    expect(docs.apply(add({ id: "d-2" }))).toBe("");
    await flushKey(DOCS);
    expect(engineStatus().held).toEqual([]);
    expect(rawGet(DUES)).toBe('[{"id":"due-1"}]');
  });

  it("journals nothing for a posting of small keys only", async () => {
    expect(dues.apply(add({ id: "due-1" }))).toBe("");
    expect(rawGet(DUES)).toBe('[{"id":"due-1"}]');
    expect(await readRecord("~journal")).toBeUndefined();
  });
});
