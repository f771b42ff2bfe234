// Benchmark of the keyed store in both engines, side by side: headless Chromium against the
// page the test build serves, and WebKitGTK in the test build's own window through
// WebKitWebDriver. 100,000 party-like records (~30 MB of JSON) in one large key. Prints
// figures; asserts nothing. KV_BENCH_RECORDS sets a smaller count.
import { spawn } from "node:child_process";
import { chromium } from "playwright-core";
import type { WebDriver } from "selenium-webdriver";
import { APP_URL, HOST, Home, WebKitDriver, closeHost, until } from "../e2e-webkit/driver";

const CHROMIUM = process.env.KV_CHROMIUM ?? "/usr/bin/chromium";
// A large key no screen holds, so the benchmark is its only owner, as a slot is the shell's.
const KEY = "acct.asg.v1";
const RECORDS = Number(process.env.KV_BENCH_RECORDS ?? 100_000);
const ROUNDS = 3;

/** One engine's page: runs a script (the source of an async function of one argument). */
interface BenchPage {
  run<T>(source: string, arg?: unknown): Promise<T>;
  /** Loads the page again and waits for the store probe. */
  reload(): Promise<void>;
  /** Collects garbage where the engine lets a page ask for it. */
  collect(): Promise<void>;
}

// Records every put of the store's write transactions with its size, and the time each
// read-write transaction completed. Installed before the store's first write of a load.
const PROBE = `
(() => {
  if (globalThis.__benchLog) return;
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

const SEED = `async ({ key, count }) => {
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
  const firstWriteMs = performance.now() - started;
  const meta = await new Promise((resolve) => {
    const open = globalThis.indexedDB.open("kelvor", 1);
    open.onsuccess = () => {
      const request = open.result.transaction("r").objectStore("r").get(key + ":m");
      request.onsuccess = () => {
        open.result.close();
        resolve(request.result);
      };
    };
  });
  return { jsonChars, firstWriteMs, chunks: meta.n, ok: globalThis.__kvStore.engineStatus().ok };
}`;

// The floor: the same chunk strings read straight from IndexedDB in one transaction and
// parsed, with no hashing and no write state.
const FLOOR = `async (key) => {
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
}`;

const LOAD = `async (key) => {
  const started = performance.now();
  const handle = globalThis.__kvStore.openKey(key, []);
  await handle.ready;
  globalThis.__benchHandle = handle;
  return { ms: performance.now() - started, count: handle.value().length };
}`;

const HEAP = `async () => performance.memory?.usedJSHeapSize ?? 0`;

// One record changed through the loaded handle; waits for the store's write of it.
const CHANGE = `async ({ position, grow }) => {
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
      ? { ...party, e: [...party.e, { id: "e-new", d: "1/4/2026", t: "تحصيل", db: 0, cr: 75 }] }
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
}`;

type ChangePlan = readonly [label: string, position: number, grow: boolean];

const CHANGES: readonly ChangePlan[] = (
  [
    ["same-length edit of record 50,000", 50_000, false],
    ["new entry on record 70,001", 70_001, true],
    ["new entry on the last record", RECORDS - 1, true],
    ...Array.from({ length: 8 }, (_, i): ChangePlan => [
      `new entry on record ${9_001 + i * 11_111}`,
      9_001 + i * 11_111,
      true,
    ]),
  ] satisfies ChangePlan[]
).filter(([, position]) => position < RECORDS);

interface Change {
  setterMs: number;
  commitMs: number;
  writeMs: number;
  chunks: number;
  chars: number;
}

interface Figures {
  jsonChars: number;
  firstWriteMs: number;
  storedChunks: number;
  loadRuns: number[];
  floorRuns: number[];
  heap: { before: number; afterLoad: number; afterGc: number };
  changes: Change[];
}

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

async function measure(page: BenchPage): Promise<Figures> {
  const seeded = await page.run<{
    jsonChars: number;
    firstWriteMs: number;
    chunks: number;
    ok: boolean;
  }>(SEED, { key: KEY, count: RECORDS });
  if (!seeded.ok) throw new Error("the store reports a fault after the first write");
  const floorRuns: number[] = [];
  const loadRuns: number[] = [];
  const heap = { before: 0, afterLoad: 0, afterGc: 0 };
  for (let round = 0; round < ROUNDS; round++) {
    await page.reload();
    floorRuns.push((await page.run<{ ms: number }>(FLOOR, KEY)).ms);
    await page.reload();
    await page.collect();
    heap.before = await page.run<number>(HEAP);
    const load = await page.run<{ ms: number; count: number }>(LOAD, KEY);
    if (load.count !== RECORDS) throw new Error(`loaded ${load.count} of ${RECORDS} records`);
    loadRuns.push(load.ms);
    heap.afterLoad = await page.run<number>(HEAP);
    await page.collect();
    heap.afterGc = await page.run<number>(HEAP);
  }
  const changes: Change[] = [];
  for (const [, position, grow] of CHANGES) {
    changes.push(await page.run<Change>(CHANGE, { position, grow }));
  }
  return {
    jsonChars: seeded.jsonChars,
    firstWriteMs: seeded.firstWriteMs,
    storedChunks: seeded.chunks,
    loadRuns,
    floorRuns,
    heap,
    changes,
  };
}

async function hostServing(home: Home) {
  const host = spawn(HOST, [], { env: home.env, stdio: "ignore" });
  await until("the host to serve", async () => {
    try {
      return (await fetch(APP_URL.replace("index.html", "__ver"))).ok;
    } catch {
      return false;
    }
  });
  return host;
}

async function inChromium(): Promise<Figures> {
  const home = new Home();
  const host = await hostServing(home);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--js-flags=--expose-gc", "--enable-precise-memory-info"],
  });
  try {
    const context = await browser.newContext();
    await context.addInitScript(PROBE);
    const page = await context.newPage();
    const ready = () => page.waitForFunction(() => "__kvStore" in globalThis);
    await page.goto(APP_URL);
    await ready();
    return await measure({
      run: (source, arg) => page.evaluate(`(${source})(${JSON.stringify(arg ?? null)})`),
      reload: async () => {
        await page.reload();
        await ready();
      },
      collect: () => page.evaluate("globalThis.gc?.()"),
    });
  } finally {
    await browser.close();
    host.kill("SIGTERM");
    await until("the host to end", () => host.exitCode !== null || host.signalCode !== null);
    home.remove();
  }
}

function webkitPage(driver: WebDriver): BenchPage {
  const run = async <T>(source: string, arg?: unknown): Promise<T> => {
    const answer = await driver.executeAsyncScript<{ value?: T; error?: string }>(
      `const [arg, done] = arguments;
       ${PROBE}
       Promise.resolve((${source})(arg)).then(
         (value) => done({ value }),
         (error) => done({ error: String((error && error.stack) || error) }));`,
      arg ?? null,
    );
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value as T;
  };
  return {
    run,
    reload: async () => {
      await driver.navigate().refresh();
      await until("the store probe after the reload", async () => {
        try {
          return await driver.executeScript<boolean>(
            "return document.documentElement.dataset.ready === '1' && !!window.__kvStore;",
          );
        } catch {
          return false;
        }
      });
    },
    // WebKit gives a page no way to collect garbage, nor a heap size.
    collect: async () => undefined,
  };
}

async function inWebKit(): Promise<Figures> {
  const home = new Home();
  const webkit = await WebKitDriver.start(home);
  try {
    const driver = await webkit.openHost();
    await driver.manage().setTimeouts({ script: 600_000 });
    try {
      return await measure(webkitPage(driver));
    } finally {
      await closeHost(driver);
    }
  } finally {
    await webkit.stop();
    home.remove();
  }
}

const ms = (value: number) => value.toFixed(1) + " ms";
const mb = (chars: number) => (chars / 1_048_576).toFixed(1) + " M";

function table(rows: readonly (readonly [string, string, string])[]): void {
  const first = Math.max(...rows.map(([label]) => label.length));
  const second = Math.max(...rows.map(([, a]) => a.length));
  for (const [label, a, b] of rows)
    console.log(`${label.padEnd(first)}  ${a.padStart(second)}  ${b}`);
}

export async function main(): Promise<void> {
  const chrome = await inChromium();
  const webkit = await inWebKit();
  const both = (show: (figures: Figures) => string) => [show(chrome), show(webkit)] as const;
  const loadOverFloor = (f: Figures) => median(f.loadRuns) / median(f.floorRuns);
  const heap = (value: number, f: Figures) =>
    value ? `${mb(value)}B (${(value / f.jsonChars).toFixed(2)} × JSON)` : "n/a";
  console.log(
    `records ${RECORDS}, JSON ${mb(chrome.jsonChars)} chars, ${chrome.storedChunks} chunks (WebKitGTK ${webkit.storedChunks})`,
  );
  table([
    ["", "Chromium", "WebKitGTK"],
    ["first full write", ...both((f) => ms(f.firstWriteMs))],
    ["cold load, median", ...both((f) => ms(median(f.loadRuns)))],
    ["floor (IndexedDB read + JSON.parse), median", ...both((f) => ms(median(f.floorRuns)))],
    ["load / floor", ...both((f) => loadOverFloor(f).toFixed(2))],
    ["JS heap right after load", ...both((f) => heap(f.heap.afterLoad, f))],
    ["JS heap after GC", ...both((f) => heap(f.heap.afterGc, f))],
    ...CHANGES.flatMap(([label], i) => {
      const pick = (show: (change: Change) => string) => both((f) => show(f.changes[i]!));
      return [
        [`${label}: chunks rewritten`, ...pick((c) => String(c.chunks))],
        [`${label}: chars written (with meta)`, ...pick((c) => String(c.chars))],
        [`${label}: setter`, ...pick((c) => ms(c.setterMs))],
        [`${label}: committed after (150 ms delay incl.)`, ...pick((c) => ms(c.commitMs))],
      ] as [string, string, string][];
    }),
  ]);
  const chunksPerChange = (f: Figures) =>
    (f.changes.reduce((sum, c) => sum + c.chunks, 0) / f.changes.length).toFixed(2);
  const setter = (f: Figures) => ms(median(f.changes.map((c) => c.setterMs)));
  table([
    ["chunks per change, mean", ...both(chunksPerChange)],
    ["setter time, median", ...both(setter)],
  ]);
}
