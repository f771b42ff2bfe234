// Benchmark of the keyed store in headless Chromium against the served page: 100,000
// party-like records (~30 MB of JSON) in one large key. Prints figures; asserts nothing.
//
//   node bench/store-bench.mjs            (page at http://127.0.0.1:38417/index.html)
//   KV_PAGE_URL=http://host:port/index.html node bench/store-bench.mjs

import { chromium } from "playwright-core";

const PAGE_URL = process.env.KV_PAGE_URL ?? "http://127.0.0.1:38417/index.html";
const CHROMIUM = process.env.KV_CHROMIUM ?? "/usr/bin/chromium";
// A large key no screen holds, so the benchmark is its only owner, as a slot is the shell's.
const KEY = "acct.asg.v1";
const RECORDS = Number(process.env.KV_BENCH_RECORDS ?? 100_000);
const ROUNDS = 3;

// Records every put of the store's write transactions with its size, and the time each
// read-write transaction completed.
const PROBE = `
(() => {
  const log = { puts: [], commits: [] };
  globalThis.__benchLog = log;
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    log.puts.push({ key: String(key), chars: typeof value === "string" ? value.length : JSON.stringify(value).length });
    return put.call(this, value, key);
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode, options) {
    const tx = transaction.call(this, names, mode, options);
    if (mode === "readwrite") tx.addEventListener("complete", () => log.commits.push(performance.now()));
    return tx;
  };
})();
`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const mb = (chars) => (chars / 1_048_576).toFixed(1) + " M";
const ms = (value) => value.toFixed(1) + " ms";

async function ready(page) {
  await page.waitForFunction(() => globalThis.__kvStore !== undefined);
}

async function heap(page) {
  return page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
}

async function main() {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--js-flags=--expose-gc", "--enable-precise-memory-info"],
  });
  const context = await browser.newContext();
  await context.addInitScript(PROBE);
  const page = await context.newPage();
  await page.goto(PAGE_URL);
  await ready(page);

  const seeded = await page.evaluate(
    async ({ key, count }) => {
      const parties = Array.from({ length: count }, (_, i) => ({
        id: "p-" + (1_700_000_000_000 + i).toString(36) + "x" + (i % 1000).toString(36),
        n: "عميل تجريبي رقم " + i,
        ph: "0100" + String(1_000_000 + i),
        cur: "EGP",
        a: "شارع الجمهورية، المنصورة، الدقهلية",
        nt: "عميل جملة، الدفع آخر كل شهر",
        e: [
          { id: "e-" + i + "a", d: "5/3/2026", t: "فاتورة مبيعات رقم " + i, db: 1250.5 + i, cr: 0 },
          { id: "e-" + i + "b", d: "9/3/2026", t: "تحصيل نقدي", db: 0, cr: 500 },
        ],
      }));
      const jsonChars = JSON.stringify(parties).length;
      const started = performance.now();
      globalThis.__kvStore.scheduleWrite(key, parties);
      await globalThis.__kvStore.flushKey(key);
      const meta = await new Promise((resolve) => {
        const open = globalThis.indexedDB.open("kelvor", 1);
        open.onsuccess = () => {
          const request = open.result
            .transaction("r")
            .objectStore("r")
            .get(key + ":m");
          request.onsuccess = () => {
            open.result.close();
            resolve(request.result);
          };
        };
      });
      return {
        jsonChars,
        firstWriteMs: performance.now() - started,
        chunks: meta.n,
        ok: globalThis.__kvStore.engineStatus().ok,
      };
    },
    { key: KEY, count: RECORDS },
  );
  console.log(
    `records ${RECORDS}, JSON ${mb(seeded.jsonChars)} chars, ${seeded.chunks} chunks, first full write ${ms(seeded.firstWriteMs)} (ok ${seeded.ok})`,
  );

  // Cold loads against the floor: the same chunk strings read straight from IndexedDB in one
  // transaction and parsed, with no hashing and no write state.
  const floorRuns = [];
  const loadRuns = [];
  let heapAfterLoad = 0;
  let heapAfterGc = 0;
  let heapBefore = 0;
  for (let round = 0; round < ROUNDS; round++) {
    await page.reload();
    await ready(page);
    floorRuns.push(
      await page.evaluate(async (key) => {
        const started = performance.now();
        const items = await new Promise((resolve, reject) => {
          const open = globalThis.indexedDB.open("kelvor", 1);
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const db = open.result;
            const store = db.transaction("r").objectStore("r");
            const chunks = [];
            const meta = store.get(key + ":m");
            meta.onsuccess = () => {
              for (let i = 0; i < meta.result.n; i++) {
                const request = store.get(key + ":" + i);
                request.onsuccess = () => (chunks[i] = request.result);
              }
              store.transaction.oncomplete = () => {
                const out = [];
                for (const chunk of chunks) for (const item of JSON.parse(chunk)) out.push(item);
                db.close();
                resolve(out);
              };
            };
          };
        });
        return { ms: performance.now() - started, count: items.length };
      }, KEY),
    );
    await page.reload();
    await ready(page);
    globalThis.gc?.();
    await page.evaluate(() => globalThis.gc?.());
    heapBefore = await heap(page);
    loadRuns.push(
      await page.evaluate(async (key) => {
        const started = performance.now();
        const handle = globalThis.__kvStore.openKey(key, []);
        await handle.ready;
        globalThis.__benchHandle = handle;
        return { ms: performance.now() - started, count: handle.value().length };
      }, KEY),
    );
    heapAfterLoad = await heap(page);
    await page.evaluate(() => globalThis.gc?.());
    heapAfterGc = await heap(page);
  }
  const floorMs = median(floorRuns.map((run) => run.ms));
  const loadMs = median(loadRuns.map((run) => run.ms));
  console.log(
    `cold load ${ms(loadMs)} (runs ${loadRuns.map((run) => run.ms.toFixed(0)).join(", ")}; ${loadRuns[0].count} records)`,
  );
  console.log(
    `floor (IndexedDB read + JSON.parse) ${ms(floorMs)} (runs ${floorRuns.map((run) => run.ms.toFixed(0)).join(", ")})`,
  );
  console.log(`load / floor ratio ${(loadMs / floorMs).toFixed(2)}`);
  const jsonBytes = seeded.jsonChars;
  console.log(
    `JS heap: before load ${mb(heapBefore)}B, right after load ${mb(heapAfterLoad)}B (${(heapAfterLoad / jsonBytes).toFixed(2)} × JSON), after GC ${mb(heapAfterGc)}B (${(heapAfterGc / jsonBytes).toFixed(2)} × JSON)`,
  );

  // One record changed through the loaded handle, twice: once keeping its length, once
  // growing it by an entry (which can move the boundary of its chunk).
  for (const [label, position, grow] of [
    ["same-length edit of record 50,000", 50_000, false],
    ["new entry on record 70,001", 70_001, true],
    ["new entry on the last record", RECORDS - 1, true],
    ...Array.from({ length: 8 }, (_, i) => [
      `new entry on record ${9_001 + i * 11_111}`,
      9_001 + i * 11_111,
      true,
    ]),
  ]) {
    const change = await page.evaluate(
      async ({ position, grow }) => {
        const log = globalThis.__benchLog;
        log.puts.length = 0;
        log.commits.length = 0;
        const handle = globalThis.__benchHandle;
        const writesBefore = globalThis.__kvStore.engineStatus().writes;
        const started = performance.now();
        handle.set((parties) => {
          const next = parties.slice();
          const party = parties[position];
          next[position] = grow
            ? {
                ...party,
                e: [...party.e, { id: "e-new", d: "1/4/2026", t: "تحصيل", db: 0, cr: 75 }],
              }
            : { ...party, n: party.n.replace("عميل", "زبون") };
          return next;
        });
        const setterMs = performance.now() - started;
        while (globalThis.__kvStore.engineStatus().writes === writesBefore) {
          await new Promise((resolve) => setTimeout(resolve, 5));
        }
        const chunkPuts = log.puts.filter((put) => !put.key.endsWith(":m"));
        return {
          setterMs,
          commitMs: (log.commits[0] ?? performance.now()) - started,
          writeMs: globalThis.__kvStore.engineStatus().lastMs,
          chunks: chunkPuts.length,
          chars: log.puts.reduce((sum, put) => sum + put.chars, 0),
        };
      },
      { position, grow },
    );
    console.log(
      `${label}: chunks rewritten ${change.chunks}, written ${change.chars} chars (with meta), setter ${ms(change.setterMs)}, committed after ${ms(change.commitMs)} (150 ms delay included; write itself ${ms(change.writeMs)})`,
    );
  }

  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
