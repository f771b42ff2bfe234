import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chunkHash } from "./chunks";
import {
  KEY_DAMAGED,
  blobDel,
  blobGet,
  blobHas,
  blobPut,
  dataSize,
  engineStatus,
  flushAll,
  flushKey,
  loadLargeKey,
  onCommit,
  openKey,
  rawGet,
  rescueKey,
  resetStoreEngine,
  scheduleWrite,
  startStore,
  storageLimit,
  verifyAll,
  wipeAll,
  writeStateInfo,
} from "./engine";
import { verifyText } from "./texts";
import {
  type StoreTestEnv,
  freshStoreEnv,
  readRecord,
  writeRecord,
  writesSettled,
  failNthPut,
} from "./test-env";

const K = "acct.inv.v1";

interface Item {
  readonly id: string;
  readonly t: string;
  readonly m: readonly unknown[];
}

/** Thirty items of about 30,000 characters: four chunks of 9, 9, 9 and 3 items. */
function bigItems(count = 30): Item[] {
  return Array.from({ length: count }, (_, i) => ({ id: "it-" + i, t: "x".repeat(30_000), m: [] }));
}

async function written(name: string, value: unknown): Promise<void> {
  scheduleWrite(name, value);
  await flushKey(name);
}

/** What a fresh page would find: a new engine over the same database and localStorage. */
function reopenPage(): void {
  resetStoreEngine();
}

let env: StoreTestEnv;

beforeEach(() => {
  env = freshStoreEnv();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("chunked writes", () => {
  it("writes chunks, hashes and meta record that load back to the value", async () => {
    const items = bigItems();
    await written(K, items);
    const meta = (await readRecord(K + ":m")) as {
      n: number;
      hs: string[];
      seq: number;
      t: string;
      at: number;
    };
    expect(meta).toMatchObject({ n: 4, seq: 1, t: "a" });
    expect(meta.at).toBeGreaterThan(0);
    for (let i = 0; i < meta.n; i++) {
      const chunk = (await readRecord(K + ":" + i)) as string;
      expect(chunkHash(chunk)).toBe(meta.hs[i]);
    }
    reopenPage();
    expect(await loadLargeKey(K)).toEqual({ found: true, value: items });
  });

  it("rewrites only the last chunk and the meta record when only the last element changed", async () => {
    const items = bigItems();
    await written(K, items);
    env.puts.length = 0;
    await written(K, [...items.slice(0, -1), { ...items.at(-1)!, t: "changed" }]);
    expect(env.puts).toEqual([K + ":3", K + ":m"]);
    expect(env.deletes).toEqual([]);
    expect(await readRecord(K + ":m")).toMatchObject({ seq: 2, n: 4 });
  });

  it("reuses loaded chunks after a reload, so the first change rewrites one chunk", async () => {
    await written(K, bigItems());
    reopenPage();
    const loaded = await loadLargeKey(K);
    const items = (loaded as { value: Item[] }).value;
    env.puts.length = 0;
    // Same length, so every chunk boundary stays where it was.
    await written(K, [{ ...items[0]!, t: "y" + items[0]!.t.slice(1) }, ...items.slice(1)]);
    expect(env.puts).toEqual([K + ":0", K + ":m"]);
    expect(await readRecord(K + ":m")).toMatchObject({ seq: 2 });
  });

  it("deletes the records K:1 and K:2 when three chunks shrink to one", async () => {
    await written(K, bigItems(20));
    expect(await readRecord(K + ":m")).toMatchObject({ n: 3 });
    await written(K, bigItems(2));
    expect(env.deletes).toEqual([K + ":1", K + ":2"]);
    expect(await readRecord(K + ":1")).toBeUndefined();
    expect(await readRecord(K + ":2")).toBeUndefined();
    reopenPage();
    expect(await loadLargeKey(K)).toEqual({ found: true, value: bigItems(2) });
  });

  it.each([
    ["an empty array", [], "[]"],
    ["a settings object", { base: "EGP", tax: 14 }, '{"v":{"base":"EGP","tax":14}}'],
    ["a number", 6, '{"v":6}'],
    ["null", null, '{"v":null}'],
  ])("stores %s as one chunk and loads it back", async (_label, value, chunk) => {
    await written(K, value);
    expect(await readRecord(K + ":0")).toBe(chunk);
    reopenPage();
    expect(await loadLargeKey(K)).toEqual({ found: true, value });
  });

  it("makes one transaction holding the second value of two writes within 150 ms", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    scheduleWrite(K, ["first"]);
    await vi.advanceTimersByTimeAsync(100);
    scheduleWrite(K, ["second"]);
    await vi.advanceTimersByTimeAsync(49);
    expect(env.puts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await writesSettled(K);
    expect(env.puts).toEqual([K + ":0", K + ":m"]);
    expect(await readRecord(K + ":0")).toBe('["second"]');
    expect(await readRecord(K + ":m")).toMatchObject({ seq: 1 });
    expect(engineStatus().writes).toBe(1);
  });

  it("writes a change that arrives during a running write right after it, in the same loop", async () => {
    scheduleWrite(K, ["a"]);
    const running = flushKey(K);
    scheduleWrite(K, ["a", "b"]);
    expect(writeStateInfo(K)).toMatchObject({ busy: true, pending: false });
    await running;
    expect(await readRecord(K + ":0")).toBe('["a","b"]');
    expect(await readRecord(K + ":m")).toMatchObject({ seq: 2 });
    expect(writeStateInfo(K)).toMatchObject({ busy: false, dirty: false, pending: false });
  });

  it("writes every dirty key at once when the page is hidden", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    scheduleWrite(K, ["kept"]);
    scheduleWrite("acct.cash.v1", [{ id: "cb-1" }]);
    flushAll();
    expect(writeStateInfo(K)?.pending).toBe(false);
    await writesSettled(K);
    await writesSettled("acct.cash.v1");
    expect(await readRecord(K + ":0")).toBe('["kept"]');
    expect(await readRecord("acct.cash.v1:0")).toBe('[{"id":"cb-1"}]');
  });
});

describe("failed writes", () => {
  it("retries after 1.5, 3, 4.5, 6 and 7.5 s, reports the error and keeps earlier data", async () => {
    await written(K, ["saved"]);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    env.failPuts = true;
    scheduleWrite(K, ["lost?"]);
    const attemptsAt: number[] = [];
    let elapsed = 0;
    for (const step of [150, 1500, 3000, 4500, 6000, 7500, 20_000]) {
      await vi.advanceTimersByTimeAsync(step - 1);
      expect(env.failedPuts).toBe(attemptsAt.length);
      await vi.advanceTimersByTimeAsync(1);
      await writesSettled(K);
      elapsed += step;
      if (env.failedPuts > attemptsAt.length) attemptsAt.push(elapsed);
    }
    expect(attemptsAt).toEqual([150, 1650, 4650, 9150, 15150, 22650]);
    expect(engineStatus()).toMatchObject({ ok: false, err: "QuotaExceededError" });
    expect(writeStateInfo(K)).toMatchObject({ dirty: true, retry: 6, pending: false });
    expect(await readRecord(K + ":0")).toBe('["saved"]');

    // The next change starts over once the database works again.
    env.failPuts = false;
    scheduleWrite(K, ["later"]);
    await vi.advanceTimersByTimeAsync(150);
    await writesSettled(K);
    expect(await readRecord(K + ":0")).toBe('["later"]');
    expect(engineStatus()).toMatchObject({ ok: true, err: "" });
    expect(writeStateInfo(K)).toMatchObject({ dirty: false, retry: 0 });
  });

  it("writes the latest value when a retry succeeds", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    env.failPuts = true;
    scheduleWrite(K, ["one"]);
    await vi.advanceTimersByTimeAsync(150);
    await writesSettled(K);
    env.failPuts = false;
    scheduleWrite(K, ["two"]);
    await vi.advanceTimersByTimeAsync(1500);
    await writesSettled(K);
    expect(await readRecord(K + ":0")).toBe('["two"]');
    expect(await readRecord(K + ":m")).toMatchObject({ seq: 1 });
  });
});

describe("loading and integrity", () => {
  beforeEach(async () => {
    await written(K, bigItems());
    reopenPage();
  });

  it.each([
    [
      "a changed character",
      async () => {
        const chunk = (await readRecord(K + ":1")) as string;
        await writeRecord(K + ":1", chunk.replace("x", "y"));
      },
    ],
    [
      "a truncated chunk",
      async () => {
        const chunk = (await readRecord(K + ":1")) as string;
        await writeRecord(K + ":1", chunk.slice(0, -10));
      },
    ],
    ["a chunk that is not a string", () => writeRecord(K + ":1", [1, 2, 3])],
    ["a missing chunk", () => writeRecord(K + ":1", undefined)],
  ])("throws integrity:K:1 for %s", async (_label, damage) => {
    await damage();
    await expect(loadLargeKey(K)).rejects.toThrow(new Error("integrity:" + K + ":1"));
    const report = await verifyAll();
    expect(report).toMatchObject({ ok: false, keys: 1, chunks: 4, bad: [K + ":1"] });
  });

  it("reports a chunk with a matching hash that is not JSON as K:i:json", async () => {
    const broken = '[{"id":';
    const meta = (await readRecord(K + ":m")) as { hs: string[] };
    await writeRecord(K + ":0", broken);
    await writeRecord(K + ":m", { ...meta, hs: [chunkHash(broken), ...meta.hs.slice(1)] });
    expect((await verifyAll()).bad).toEqual([K + ":0:json"]);
    await expect(loadLargeKey(K)).rejects.toThrow("integrity:" + K + ":0");
  });

  it("shows a damaged key's localStorage copy read-only and refuses every write to it", async () => {
    env.storage.setItem(K, JSON.stringify([{ id: "old" }]));
    await writeRecord(K + ":2", "tampered");
    const handle = openKey<unknown[]>(K, []);
    expect(handle.status().ready).toBe(false);
    await handle.ready;
    expect(handle.status()).toEqual({ status: "saved", ready: true });
    expect(handle.value()).toEqual([{ id: "old" }]);
    expect(engineStatus()).toMatchObject({ ok: false, err: "integrity:" + K + ":2" });
    env.puts.length = 0;
    handle.set((items) => [...items, { id: "new" }]);
    expect(handle.post([{ id: "posted" }], false)).toBe(KEY_DAMAGED);
    // Neither the copy nor the database changes, so the next load cannot lose anything.
    expect(handle.value()).toEqual([{ id: "old" }]);
    expect(rawGet(K)).toBe('[{"id":"old"}]');
    expect(env.puts).toEqual([]);
    // The damaged chunks stay as they were, for the user to restore from a backup.
    expect(await readRecord(K + ":2")).toBe("tampered");
  });

  it("shows the chunks that still parse of a damaged key without a copy, and writes nothing", async () => {
    await writeRecord(K + ":0", "tampered");
    const handle = openKey<Item[]>(K, []);
    await handle.ready;
    // Chunk 0 held items 0-8; the rest is shown rather than an empty, clean-looking list.
    expect(handle.value().map((item) => item.id)).toEqual(
      bigItems()
        .slice(9)
        .map((i) => i.id),
    );
    expect(handle.writable()).toBe(KEY_DAMAGED);
    handle.set([{ id: "new", t: "", m: [] }]);
    expect(rawGet(K)).toBeNull();
    expect(await readRecord(K + ":0")).toBe("tampered");
  });

  it("shows what still parses of an edited chunk, read-only, naming the damage", async () => {
    await written("acct.act.v1", [
      { id: "a1", p: "إضافة عميل" },
      { id: "a2", p: "حذف حركة" },
    ]);
    const stored = String(await readRecord("acct.act.v1:0"));
    await writeRecord("acct.act.v1:0", stored.replace("حذف حركة", "تعديل بسيط"));
    reopenPage();
    const handle = openKey<unknown[]>("acct.act.v1", []);
    await handle.ready;
    expect(handle.value()).toEqual([
      { id: "a1", p: "إضافة عميل" },
      { id: "a2", p: "تعديل بسيط" },
    ]);
    expect(handle.damage()).toBe("integrity:acct.act.v1:0");
    expect(handle.writable()).toBe(KEY_DAMAGED);
  });

  it("keeps a write made before the load finished", async () => {
    const handle = openKey<Item[]>(K, []);
    handle.set([{ id: "typed", t: "", m: [] }]);
    await handle.ready;
    expect(handle.value()).toEqual([{ id: "typed", t: "", m: [] }]);
    await flushKey(K);
    reopenPage();
    expect(await loadLargeKey(K)).toEqual({ found: true, value: [{ id: "typed", t: "", m: [] }] });
  });
});

describe("migration from localStorage", () => {
  const older = [{ id: "p-1", n: "محمد", e: [{ d: "5/3/2026", db: 100 }] }];

  it("moves a large key found only in localStorage to the database and removes the old copy", async () => {
    env.storage.setItem("acct.slot2.v1", JSON.stringify(older));
    const handle = openKey<unknown[]>("acct.slot2.v1", []);
    await handle.ready;
    expect(handle.value()).toEqual(older);
    expect(rawGet("acct.slot2.v1")).toBeNull();
    reopenPage();
    expect(await loadLargeKey("acct.slot2.v1")).toEqual({ found: true, value: older });
  });

  it("keeps the old copy when the re-read text differs in length", async () => {
    const pretty = JSON.stringify(older, null, 2);
    env.storage.setItem("acct.slot2.v1", pretty);
    const handle = openKey<unknown[]>("acct.slot2.v1", []);
    await handle.ready;
    expect(handle.value()).toEqual(older);
    expect(rawGet("acct.slot2.v1")).toBe(pretty);
    expect(await readRecord("acct.slot2.v1:m")).toMatchObject({ seq: 1 });
  });

  it("ignores an old copy that does not parse", async () => {
    env.storage.setItem("acct.slot2.v1", "[{broken");
    const handle = openKey<unknown[]>("acct.slot2.v1", ["default"]);
    await handle.ready;
    expect(handle.value()).toEqual(["default"]);
    expect(await readRecord("acct.slot2.v1:m")).toBeUndefined();
  });

  it("lets a write made before the load finished win over the old copy", async () => {
    env.storage.setItem("acct.slot2.v1", JSON.stringify(older));
    const handle = openKey<unknown[]>("acct.slot2.v1", []);
    handle.set([{ id: "p-2" }]);
    await handle.ready;
    await flushKey("acct.slot2.v1");
    expect(handle.value()).toEqual([{ id: "p-2" }]);
    reopenPage();
    expect(await loadLargeKey("acct.slot2.v1")).toEqual({ found: true, value: [{ id: "p-2" }] });
  });
});

describe("handles", () => {
  it("hands the function form of the setter the latest value before any re-render", () => {
    const handle = openKey<number[]>("acct.users.v1", []);
    const seen: number[][] = [];
    handle.set((list) => (seen.push(list), [...list, 1]));
    handle.set((list) => (seen.push(list), [...list, 2]));
    expect(seen).toEqual([[], [1]]);
    expect(handle.value()).toEqual([1, 2]);
  });

  it.each([
    ["a stored text", '{"f":["docs"],"c":[]}', { f: ["docs"], c: [] }],
    ["no stored text", null, { f: [], c: [] }],
    ["a text that does not parse", "{f:", { f: [], c: [] }],
  ])("opens a small key with %s, ready at once", (_label, stored, expected) => {
    if (stored !== null) env.storage.setItem("acct.fav.v1", stored);
    const handle = openKey("acct.fav.v1", { f: [], c: [] });
    expect(handle.value()).toEqual(expected);
    expect(handle.status()).toEqual({ status: "saved", ready: true });
  });

  it("writes a small key to localStorage at once and keeps it in memory when that fails", () => {
    const handle = openKey("acct.dueint.v1", 6);
    handle.set(12);
    expect(rawGet("acct.dueint.v1")).toBe("12");
    env.storage.failWrites = true;
    handle.set(24);
    expect(handle.value()).toBe(24);
    expect(rawGet("acct.dueint.v1")).toBe("12");
  });

  it("notifies subscribers and changes the snapshot only on a change", async () => {
    const handle = openKey<string[]>(K, []);
    const before = handle.snapshot();
    expect(handle.snapshot()).toBe(before);
    const listener = vi.fn();
    handle.subscribe(listener);
    await handle.ready;
    expect(listener).toHaveBeenCalledTimes(1);
    expect(handle.snapshot().status.ready).toBe(true);
    handle.set(["a"]);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(handle.snapshot().value).toEqual(["a"]);
  });

  it("falls back to localStorage when the browser view has no IndexedDB", async () => {
    vi.stubGlobal("indexedDB", undefined);
    const handle = openKey<string[]>(K, []);
    await handle.ready;
    expect(engineStatus()).toMatchObject({ ok: false, err: "noidb" });
    handle.set(["x"]);
    expect(rawGet(K)).toBe('["x"]');
  });
});

describe("blob store", () => {
  const text = Array.from({ length: 450_000 }, (_, i) => "ابتثج"[i % 5]).join("");

  it("stores 450,000 characters as pieces of 200,000, 200,000 and 50,000 and reads them back", async () => {
    expect(await blobPut("acct.bkd.b1", text)).toBe(true);
    const meta = (await readRecord("acct.bkd.b1:m")) as { n: number };
    const pieces: string[] = [];
    for (let i = 0; i < meta.n; i++)
      pieces.push(...(JSON.parse((await readRecord("acct.bkd.b1:" + i)) as string) as string[]));
    expect(pieces.map((piece) => piece.length)).toEqual([200_000, 200_000, 50_000]);
    expect(writeStateInfo("acct.bkd.b1")).toBeNull();
    expect(await blobGet("acct.bkd.b1")).toBe(text);
    expect(writeStateInfo("acct.bkd.b1")).toBeNull();
    expect(await blobHas("acct.bkd.b1")).toBe(true);
  });

  it("removes stale pieces when a shorter text replaces a longer one", async () => {
    await blobPut("acct.arch.b.a1", text.repeat(3));
    expect(await readRecord("acct.arch.b.a1:m")).toMatchObject({ n: 4 });
    expect(await blobPut("acct.arch.b.a1", "short")).toBe(true);
    expect(await readRecord("acct.arch.b.a1:1")).toBeUndefined();
    expect(await blobGet("acct.arch.b.a1")).toBe("short");
  });

  it("deletes every piece and the meta record", async () => {
    await blobPut("acct.bkd.b2", text);
    expect(await blobDel("acct.bkd.b2")).toBe(true);
    expect(await blobHas("acct.bkd.b2")).toBe(false);
    expect(await blobGet("acct.bkd.b2")).toBeNull();
    expect(await readRecord("acct.bkd.b2:0")).toBeUndefined();
  });

  it("reports false when the pieces could not be written, and holds nothing afterwards", async () => {
    env.failPuts = true;
    expect(await blobPut("acct.bkd.b3", "text")).toBe(false);
    expect(writeStateInfo("acct.bkd.b3")).toBeNull();
    expect(await blobHas("acct.bkd.b3")).toBe(false);
  });

  it("stores an empty text as one empty piece", async () => {
    expect(await blobPut("acct.bkd.b4", "")).toBe(true);
    expect(await readRecord("acct.bkd.b4:0")).toBe('[""]');
    expect(await blobGet("acct.bkd.b4")).toBe("");
  });
});

describe("verify all", () => {
  it("counts the keys with a meta record and their chunks, with the storage estimate", async () => {
    await written(K, bigItems());
    await written("acct.act.v1", []);
    await blobPut("acct.bkd.x", "not a large key");
    const report = await verifyAll();
    expect(report).toMatchObject({ ok: true, keys: 2, chunks: 5, bad: [], usage: 0, quota: 0 });
    expect(report.engine).toMatchObject({ ok: true });
    expect(verifyText(report)).toBe(
      "البيانات سليمة: 2 ملف و5 جزء اتفحصوا، والمساحة المستخدمة 0.0 ميجا.",
    );
  });

  it("reports an unopenable database as not ok", async () => {
    vi.stubGlobal("indexedDB", undefined);
    expect(await verifyAll()).toEqual({ ok: false, err: "noidb", keys: 0, chunks: 0, bad: [] });
  });
});

describe("storage limit", () => {
  it.each([
    ["IndexedDB offered", true, false, 400_000_000],
    ["IndexedDB offered, standalone page", true, true, 400_000_000],
    ["no IndexedDB, standalone page", false, true, 900_000],
    ["no IndexedDB, no page flag", false, false, 15_000],
  ])("%s", (_label, idb, standalone, limit) => {
    if (!idb) vi.stubGlobal("indexedDB", undefined);
    if (standalone) vi.stubGlobal("kelvorStandalone", true);
    expect(storageLimit()).toBe(limit);
  });
});

describe("data size", () => {
  it("adds acct. localStorage texts and the chunk strings held in memory", async () => {
    env.storage.setItem("acct.users.v1", "[1,2,3]");
    env.storage.setItem("kv-prefs-v1", "not counted");
    await written(K, ["abc"]);
    expect(dataSize()).toBe("[1,2,3]".length + '["abc"]'.length);
  });
});

describe("wipe all", () => {
  it("removes acct. keys and preferences, deletes the database, reloads once and writes nothing more", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await written(K, ["data"]);
    for (const key of ["acct.users.v1", "acct.zoom.v1", "kv-prefs-v1", "kv.glow.seen", "other"]) {
      env.storage.setItem(key, "1");
    }
    // A rescue copy left by an earlier page would bring the wiped data back at the next load.
    env.storage.setItem(rescueKey(K), '{"seq":9,"v":["rescued"]}');
    const handle = openKey("acct.fav.v1", {});
    scheduleWrite(K, ["pending"]);
    const reload = vi.fn();
    wipeAll(reload);
    handle.set({ f: ["after"] });
    // The deletion itself triggers the reload, well before the 2.5 s fallback.
    for (let i = 0; i < 200 && reload.mock.calls.length === 0; i++) {
      await new Promise((resolve) => setImmediate(resolve));
    }
    expect(reload).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(reload).toHaveBeenCalledTimes(1);
    expect([...Array(env.storage.length).keys()].map((i) => env.storage.key(i)).sort()).toEqual([
      "kv.glow.seen",
      "other",
    ]);
    expect(await readRecord(K + ":m")).toBeUndefined();
    reopenPage();
    const again = openKey<string[]>(K, []);
    await again.ready;
    expect(again.value()).toEqual([]);
  });
});

describe("keys written together", () => {
  const CASH = "acct.cash.v1";

  it("commits keys changed in the same tick in one transaction", async () => {
    await written(K, ["a"]);
    await written(CASH, [{ id: "cb-1" }]);
    const seqs = [(await readRecord(K + ":m")) as { seq: number }];
    scheduleWrite(K, ["a", "b"]);
    scheduleWrite(CASH, [{ id: "cb-1" }, { id: "cb-2" }]);
    const writesBefore = engineStatus().writes;
    await flushKey(K);
    expect(engineStatus().writes).toBe(writesBefore + 1);
    expect(await readRecord(K + ":m")).toMatchObject({ seq: seqs[0]!.seq + 1 });
    expect(await readRecord(CASH + ":0")).toBe('[{"id":"cb-1"},{"id":"cb-2"}]');
  });

  it("stores neither key when the transaction fails half-way", async () => {
    await written(K, ["a"]);
    await written(CASH, [{ id: "cb-1" }]);
    failNthPut(2);
    scheduleWrite(K, ["a", "b"]);
    scheduleWrite(CASH, [{ id: "cb-1" }, { id: "cb-2" }]);
    await flushKey(K);
    expect(engineStatus().ok).toBe(false);
    expect(await readRecord(K + ":0")).toBe('["a"]');
    expect(await readRecord(CASH + ":0")).toBe('[{"id":"cb-1"}]');
    expect(writeStateInfo(K)?.dirty).toBe(true);
    expect(writeStateInfo(CASH)?.dirty).toBe(true);
  });

  it("writes small keys of a posting only after the large keys committed", async () => {
    const small = openKey<string[]>("acct.due.v1", []);
    const large = openKey<string[]>(K, []);
    await large.ready;
    expect(large.post(["doc"], true)).toBe("");
    expect(small.post(["due of doc"], true)).toBe("");
    expect(small.value()).toEqual(["due of doc"]);
    expect(rawGet("acct.due.v1")).toBeNull();
    await flushKey(K);
    expect(rawGet("acct.due.v1")).toBe('["due of doc"]');
  });
});

describe("start", () => {
  it.each([
    ["no storage manager", {}],
    ["a storage manager without persist", { storage: {} }],
    ["a refused request", { storage: { persist: () => Promise.reject(new Error("denied")) } }],
  ])("tolerates %s", (_label, navigatorLike) => {
    vi.stubGlobal("navigator", navigatorLike);
    expect(() => startStore()).not.toThrow();
  });

  it("asks once for persistent storage", () => {
    const persist = vi.fn(() => Promise.resolve(true));
    vi.stubGlobal("navigator", { storage: { persist } });
    startStore();
    startStore();
    expect(persist).toHaveBeenCalledTimes(1);
  });
});

describe("rescue copy at page hide", () => {
  it("brings back a change whose write was cut off when the page closed", async () => {
    await written(K, ["saved"]);
    env.failPuts = true; // the closing page's transaction never commits
    scheduleWrite(K, ["saved", "typed just before closing"]);
    flushAll();
    await writesSettled(K);
    expect(await readRecord(K + ":0")).toBe('["saved"]');
    env.failPuts = false;
    reopenPage();
    const handle = openKey<string[]>(K, []);
    await handle.ready;
    expect(handle.value()).toEqual(["saved", "typed just before closing"]);
    await flushKey(K);
    expect(await readRecord(K + ":0")).toBe('["saved","typed just before closing"]');
    expect(rawGet(rescueKey(K))).toBeNull();
  });

  it("keeps a change made while a write was running when the page closes", async () => {
    await written(K, ["saved"]);
    scheduleWrite(K, ["saved", "in flight"]);
    const running = flushKey(K);
    scheduleWrite(K, ["saved", "in flight", "typed while it ran"]);
    flushAll();
    // The running write lands; the one after it is cut off by the close.
    const stop = onCommit(() => {
      env.failPuts = true;
    });
    await running;
    stop();
    expect(await readRecord(K + ":0")).toBe('["saved","in flight"]');
    env.failPuts = false;
    reopenPage();
    const handle = openKey<string[]>(K, []);
    await handle.ready;
    expect(handle.value()).toEqual(["saved", "in flight", "typed while it ran"]);
  });

  it("drops the copy once the write it covers has landed", async () => {
    await written(K, ["a"]);
    scheduleWrite(K, ["a", "b"]);
    flushAll();
    expect(rawGet(rescueKey(K))).not.toBeNull();
    await writesSettled(K);
    expect(rawGet(rescueKey(K))).toBeNull();
  });

  it("ignores and removes a copy older than what the database holds", async () => {
    await written(K, ["first"]);
    await written(K, ["second"]);
    env.storage.setItem(rescueKey(K), '{"seq":1,"v":["first"]}');
    reopenPage();
    const handle = openKey<string[]>(K, []);
    await handle.ready;
    expect(handle.value()).toEqual(["second"]);
    expect(rawGet(rescueKey(K))).toBeNull();
  });
});
