// Benchmarks only (never in the product's tree): seeds a big shop through the app's own
// postings and measures steps in the page: main-thread time of a step, its longest task,
// and the characters the store wrote to IndexedDB for it.
import { postEntry } from "../accounts/ledgerPostings";
import { addParty, allParties, newCustomer } from "../accounts/parties";
import type { Entry, Party } from "../accounts/records";
import { partiesSet, slotChange } from "../accounts/partiesSet";
import { selectParty } from "../accounts/selection";
import { untracked } from "../core/records/postHook";
import { storageGuard } from "../core/store";
import { flushAllCommitted } from "../core/store/engine";
import { currentDocument } from "../safety/backup";
import { autoBackup } from "../core/bridge";
import { documentStoreKeys } from "../safety/keys";
import { normaliseSettings, readStored } from "../safety/access";
import { buildDocument } from "../safety/document";
import { readMeta } from "../safety/sync/stamps";
import { currentStamps, syncSet } from "../safety/syncMeta";
import { addItem, itemsOf } from "../stock/items";
import { stockSet } from "../stock/stockSet";
import { postSale } from "../cashier/posSets";
import type { ShellProbe } from "./shellProbe";

export interface ShopPlan {
  readonly parties: number;
  /** Entries over all parties but the busy one. */
  readonly entries: number;
  readonly items: number;
  /** Entries of the one busy party. */
  readonly busy: number;
}

export interface Shop {
  readonly parties: number;
  readonly entries: number;
  readonly items: number;
  readonly busyId: string;
  readonly smallId: string;
  readonly stamps: number;
}

const pause = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));
const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

function day(n: number): string {
  const d = new Date(Date.now() - n * 86_400_000);
  return `${d.getDate()}/${d.getMonth() + 1}/${d.getFullYear()}`;
}

let entrySeq = 0;
function entries(count: number, at: number): Entry[] {
  const out: Entry[] = [];
  for (let j = 0; j < count; j++) {
    const paid = j % 3 === 2;
    entrySeq += 1;
    out.push({
      id: `e${at.toString(36)}${entrySeq.toString(36)}`,
      d: day(Math.floor((count - j) / 4)),
      t: paid ? "دفعة نقدية" : `فاتورة مبيعات رقم ${entrySeq}`,
      db: paid ? 0 : 100 + (j % 37) * 13.5,
      cr: paid ? 250 : 0,
      qi: 0,
      qo: paid ? 0 : 1 + (j % 9),
      p: paid ? 0 : 100 + (j % 37),
      ts: at,
    });
  }
  return out;
}

function stampCount(): number {
  return Object.keys(readMeta(syncSet.get()).stamps).length;
}

/**
 * Seeds the shop in postings of a few hundred parties each, every one stamped by the sync
 * tracker as a user's own postings would be; waits for each posting's commit.
 */
async function seed(plan: ShopPlan): Promise<Shop> {
  const perParty = Math.max(1, Math.round(plan.entries / Math.max(1, plan.parties - 1)));
  const batch = 150;
  let busyId = "";
  let smallId = "";
  for (let start = 0; start < plan.parties; start += batch) {
    const made: Party[] = [];
    for (let i = start; i < Math.min(plan.parties, start + batch); i++) {
      const party = newCustomer(
        `عميل جملة ${i}`,
        i % 10 === 0 ? "USD" : "EGP",
        `0100${1000000 + i}`,
      );
      if (!party) continue;
      const count = i === 0 ? plan.busy : i === 1 ? 47 : perParty;
      const filled = { ...party, e: entries(count, Date.now()) };
      if (i === 0) busyId = filled.id;
      if (i === 1) smallId = filled.id;
      made.push(filled);
    }
    const err = partiesSet.apply(
      slotChange((slots) => {
        let next = { ok: true as boolean, slots, err: "" };
        for (const party of made) {
          const added = addParty(next.slots, party, storageGuard);
          if (!added.ok) return added;
          next = { ok: true, slots: added.slots, err: "" };
        }
        return next;
      }),
    );
    if (err) throw new Error("seeding parties: " + err);
    await flushAllCommitted();
  }
  for (let start = 0; start < plan.items; start += 500) {
    const err = stockSet.apply((stock) => {
      let items = itemsOf(stock);
      for (let i = start; i < Math.min(plan.items, start + 500); i++) {
        const added = addItem(items, {
          name: `صنف رقم ${i}`,
          unit: "قطعة",
          barcode: String(622_000_000_000 + i),
          price: String(10 + (i % 90)),
          opening: String(100 + (i % 50)),
        });
        if (added.ok) items = added.items;
      }
      return items;
    });
    if (err) throw new Error("seeding items: " + err);
    await flushAllCommitted();
  }
  const parties = allParties(partiesSet.get());
  return {
    parties: parties.length,
    entries: parties.reduce((sum, party) => sum + party.e.length, 0),
    items: itemsOf(stockSet.get()).length,
    busyId,
    smallId,
    stamps: stampCount(),
  };
}

// ---- What the store writes ----

let writtenChars = 0;
let writtenByKey = new Map<string, number>();
let watching = false;

/** Counts the characters of every put into IndexedDB from now on. */
function watchWrites(): void {
  if (watching) return;
  watching = true;
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (
    this: IDBObjectStore,
    value: unknown,
    key?: IDBValidKey,
  ) {
    const chars = typeof value === "string" ? value.length : (JSON.stringify(value)?.length ?? 0);
    writtenChars += chars;
    const name = String(key).replace(/:[^:]*$/, "");
    writtenByKey.set(name, (writtenByKey.get(name) ?? 0) + chars);
    return put.call(this, value, key);
  } as typeof put;
}

/** The characters written by `step` until every write it caused has committed. */
async function written(
  step: () => unknown,
): Promise<{ chars: number; byKey: Record<string, number> }> {
  watchWrites();
  await flushAllCommitted();
  writtenChars = 0;
  writtenByKey = new Map();
  await step();
  await flushAllCommitted();
  return { chars: writtenChars, byKey: Object.fromEntries(writtenByKey) };
}

// ---- Main-thread time ----

/**
 * Runs `during` while a chain of message-channel tasks watches the main thread; the longest
 * stretch between two of them is the longest task the page ran meanwhile.
 */
async function longestTask(during: () => Promise<unknown>): Promise<number> {
  const channel = new MessageChannel();
  let last = performance.now();
  let longest = 0;
  let running = true;
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(() => channel.port2.postMessage(0), 0);
  };
  channel.port2.postMessage(0);
  await during();
  running = false;
  await pause(5);
  channel.port1.close();
  return longest;
}

/** Longest task over a stretch of idle time, watched by a slow timer. */
async function idleLongest(ms: number): Promise<number> {
  const step = 20;
  let last = performance.now();
  let longest = 0;
  const end = last + ms;
  while (performance.now() < end) {
    await pause(step);
    const now = performance.now();
    longest = Math.max(longest, now - last - step);
    last = now;
  }
  return longest;
}

function shell(): ShellProbe {
  return (window as unknown as { __kvShell: ShellProbe }).__kvShell;
}

async function until(test: () => boolean, limitMs = 30_000): Promise<void> {
  const end = performance.now() + limitMs;
  while (!test()) {
    if (performance.now() > end) throw new Error("bench step timed out");
    await frame();
  }
}

const shown = (selector: string) => () => document.querySelector(selector) !== null;

function setInput(element: HTMLInputElement | HTMLSelectElement, value: string): void {
  const proto =
    element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(element, value);
  element.dispatchEvent(
    new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }),
  );
}

function byTestId<T extends Element>(id: string): T {
  const element = document.querySelector<T>(`[data-testid='${id}']`);
  if (!element) throw new Error("no element " + id);
  return element;
}

/** Opens a screen and waits until `selector` is drawn: elapsed time and longest task. */
async function openScreen(id: string, selector: string): Promise<{ ms: number; longest: number }> {
  shell().navigate("home");
  await until(() => shell().current === "home");
  await frame();
  let ms = 0;
  const longest = await longestTask(async () => {
    const started = performance.now();
    shell().navigate(id);
    await until(shown(selector));
    await frame();
    ms = performance.now() - started;
  });
  return { ms, longest };
}

async function openLedger(partyId: string) {
  await pause(SETTLE_MS);
  selectParty(partyId);
  return openScreen("ledger", "[data-testid='entry-form']");
}

export interface PostingFigures {
  /** Click to the redrawn balance. */
  readonly drawnMs: number;
  /** The click handler alone (the posting and React's synchronous render). */
  readonly handlerMs: number;
  readonly chars: number;
  readonly byKey: Record<string, number>;
}

/** A ledger entry through the entry form of an open ledger. */
async function ledgerPosting(partyId: string, n: number): Promise<PostingFigures> {
  await openLedger(partyId);
  setInput(byTestId<HTMLInputElement>("entry-text"), `بيع بنش ${n}`);
  const qty = document.querySelector<HTMLInputElement>("[data-testid='entry-qty']");
  if (qty) {
    setInput(qty, "2");
    setInput(byTestId<HTMLInputElement>("entry-price"), "15");
  } else setInput(byTestId<HTMLInputElement>("entry-amount"), "30");
  await frame();
  const totals = byTestId<HTMLElement>("ledger-totals");
  const before = totals.textContent;
  const submit =
    byTestId<HTMLFormElement>("entry-form").querySelector<HTMLButtonElement>(
      "button[type='submit']",
    )!;
  let handlerMs = 0;
  let drawnMs = 0;
  const { chars, byKey } = await written(async () => {
    const started = performance.now();
    submit.click();
    handlerMs = performance.now() - started;
    await until(() => byTestId<HTMLElement>("ledger-totals").textContent !== before);
    await frame();
    drawnMs = performance.now() - started;
  });
  return { drawnMs, handlerMs, chars, byKey };
}

/** A sale of three items, posted the way the cashier's pay button posts it. */
async function cashierSale(n: number): Promise<PostingFigures> {
  if (itemsOf(stockSet.get()).length < 3) {
    await seed({ parties: 0, entries: 0, items: 3, busy: 0 });
  }
  const items = itemsOf(stockSet.get());
  const picked = [
    items[n % items.length]!,
    items[(n * 7 + 3) % items.length]!,
    items[items.length - 1]!,
  ];
  const lines = picked.map((item) => ({
    id: item.id,
    name: item.name,
    qty: 1,
    price: item.sp ?? 10,
  }));
  const total = lines.reduce((sum, line) => sum + line.price, 0);
  let handlerMs = 0;
  let drawnMs = 0;
  const { chars, byKey } = await written(async () => {
    const started = performance.now();
    const posted = postSale(
      { cur: "EGP", lines, disc: 0, vat: 0, rate: 1, paid: total, cust: "", box: "" },
      { sub: total, total },
    );
    if (posted.err) throw new Error("sale refused: " + posted.err);
    handlerMs = performance.now() - started;
    await frame();
    drawnMs = performance.now() - started;
  });
  return { drawnMs, handlerMs, chars, byKey };
}

/** `post()` of one entry with and without the sync bookkeeping, with what each wrote. */
async function pairedPost(partyId: string, n: number) {
  const entry = entries(1, Date.now())[0]!;
  const once = async (tracked: boolean) => {
    let ms = 0;
    const { chars, byKey } = await written(() => {
      const started = performance.now();
      const given = { ...entry, id: entry.id + (tracked ? "t" : "u") + n };
      const err = tracked ? postEntry(partyId, given) : untracked(() => postEntry(partyId, given));
      ms = performance.now() - started;
      if (err) throw new Error("posting refused: " + err);
    });
    return { ms, chars, byKey };
  };
  return { tracked: await once(true), untracked: await once(false) };
}

/** Typing a word into an input, one keystroke at a time: the longest task of each. */
async function typing(input: HTMLInputElement, word: string, settleMs: number): Promise<number[]> {
  const out: number[] = [];
  setInput(input, "");
  await pause(settleMs);
  for (let i = 1; i <= word.length; i++) {
    out.push(
      await longestTask(async () => {
        setInput(input, word.slice(0, i));
        await pause(settleMs);
      }),
    );
  }
  setInput(input, "");
  await pause(settleMs);
  return out;
}

/** Waits out the daily file's quiet time after the last posting, so its run is not counted. */
const SETTLE_MS = 4000;

async function findTyping(word: string): Promise<number[]> {
  await pause(SETTLE_MS);
  await openScreen("find", "[data-testid='find-input']");
  return typing(byTestId<HTMLInputElement>("find-input"), word, 250);
}

async function quickTyping(word: string): Promise<number[]> {
  await pause(SETTLE_MS);
  await openScreen("home", "[data-testid='quick-search']");
  return typing(byTestId<HTMLInputElement>("quick-search"), word, 80);
}

/** Opens the backup screen, ticks the encryption box and types a password. */
async function backupScreen(): Promise<{ open: number; point: number; keystrokes: number[] }> {
  await pause(SETTLE_MS);
  const opened = await openScreen("backup", "[data-screen='backup']");
  // The first visit of the day makes a restore point a few seconds after opening.
  const point = await longestTask(() => pause(6000));
  const box = [...document.querySelectorAll<HTMLInputElement>("input[type='checkbox']")].find(
    (input) => input.closest("label")?.textContent?.includes("تشفير"),
  );
  if (box && !box.checked) box.click();
  await until(shown("input[type='password']"));
  const input = document.querySelector<HTMLInputElement>("input[type='password']")!;
  return { open: opened.longest, point, keystrokes: await typing(input, "kelvora1", 30) };
}

/** The backup document: a fresh build, one after a change, and the JSON floor. */
async function backupDocument(partyId: string) {
  const values: Record<string, unknown> = {};
  for (const name of documentStoreKeys()) values[name] = readStored(name);
  let started = performance.now();
  const floorText = JSON.stringify(values);
  const floorMs = performance.now() - started;
  // A build from copies of every record: no record text is known yet.
  const copies = structuredClone(values);
  started = performance.now();
  const cold = buildDocument({
    read: (name) => copies[name],
    settings: normaliseSettings,
    stamps: currentStamps(),
  });
  const coldMs = performance.now() - started;
  started = performance.now();
  const first = currentDocument();
  const buildMs = performance.now() - started;
  const err = postEntry(partyId, entries(1, Date.now())[0]!);
  if (err) throw new Error(err);
  started = performance.now();
  const again = currentDocument();
  const rebuildMs = performance.now() - started;
  let sendTaskMs = 0;
  let sendMs = 0;
  const sendLongest = await longestTask(async () => {
    started = performance.now();
    const answered = autoBackup(again);
    sendTaskMs = performance.now() - started;
    await answered;
    sendMs = performance.now() - started;
  });
  return {
    floorMs,
    floorChars: floorText.length,
    coldMs,
    coldChars: cold.length,
    buildMs,
    rebuildMs,
    chars: first.length,
    sendTaskMs,
    sendMs,
    sendLongest,
  };
}

/** Every stored chunk read from IndexedDB in one transaction and parsed. */
async function readFloor(): Promise<{ ms: number; chars: number }> {
  const started = performance.now();
  let chars = 0;
  await new Promise<void>((resolve, reject) => {
    const open = indexedDB.open("kelvor");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const request = db.transaction("r").objectStore("r").getAll();
      request.onsuccess = () => {
        for (const value of request.result as unknown[]) {
          if (typeof value !== "string") continue;
          chars += value.length;
          try {
            JSON.parse(value);
          } catch {
            // blob pieces are plain text
          }
        }
        db.close();
        resolve();
      };
      request.onerror = () => reject(request.error);
    };
  });
  return { ms: performance.now() - started, chars };
}

export const benchProbe = {
  seed,
  readFloor,
  ledgerPosting,
  cashierSale,
  pairedPost,
  findTyping,
  quickTyping,
  openLedger,
  backupScreen,
  backupDocument,
  idleLongest,
  openScreen,
  /** Time from the page's start to the app being ready (the shell's ready mark). */
  readyAt: () => readyAt,
};

let readyAt = -1;

/** Notes when the shell marks the page ready, without polling. */
function watchReady(): void {
  const root = document.documentElement;
  const seen = () => {
    if (readyAt < 0 && root.dataset.ready === "1") readyAt = performance.now();
    return readyAt >= 0;
  };
  if (seen()) return;
  const observer = new MutationObserver(() => {
    if (seen()) observer.disconnect();
  });
  observer.observe(root, { attributes: true, attributeFilter: ["data-ready"] });
}

export type BenchProbe = typeof benchProbe;

export function installBenchProbe(): void {
  watchReady();
  (window as unknown as { __kvBench?: BenchProbe }).__kvBench = benchProbe;
}
