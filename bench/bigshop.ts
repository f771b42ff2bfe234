// The big shop in WebKitGTK, in the host's own window: about 3,000 parties, 150,000 ledger
// entries, 3,000 items, one party with 10,000 entries, seeded through the app's own postings
// (so the sync tracker stamps every record). Every figure is printed against its floor or
// its baseline measured in the same run, as a ratio with its budget; nothing is asserted.
//   KV_BIG_PARTIES, KV_BIG_ENTRIES, KV_BIG_ITEMS, KV_BIG_BUSY set a smaller shop;
//   KV_BIG_IDLE_MS the idle watch (65 s by default, past the daily file's 60-second look).
import { readFileSync, readdirSync } from "node:fs";
import type { WebDriver } from "selenium-webdriver";
import { Home, WebKitDriver, closeHost } from "../e2e-webkit/driver";
import type { BenchProbe, PostingFigures, Shop } from "../app/testing/benchProbe";

const PLAN = {
  parties: Number(process.env.KV_BIG_PARTIES ?? 3000),
  entries: Number(process.env.KV_BIG_ENTRIES ?? 150_000),
  items: Number(process.env.KV_BIG_ITEMS ?? 3000),
  busy: Number(process.env.KV_BIG_BUSY ?? 10_000),
};
const IDLE_MS = Number(process.env.KV_BIG_IDLE_MS ?? 65_000);
const ROUNDS = 3;
const WORD = "عميل جملة 12";

type Probe = BenchProbe;
type Result<K extends keyof Probe> = Awaited<ReturnType<Probe[K]>>;

/** Calls one of the page's bench functions and waits for its promise. */
async function call<K extends keyof Probe>(
  session: WebDriver,
  name: K,
  ...args: Parameters<Probe[K]>
): Promise<Result<K>> {
  const answer = await session.executeAsyncScript<{ ok?: unknown; error?: string }>(
    `const done = arguments[arguments.length - 1];
     Promise.resolve()
       .then(() => window.__kvBench[arguments[0]](...arguments[1]))
       .then((ok) => done({ ok: ok === undefined ? null : ok }), (e) => done({ error: String(e && e.stack || e) }));`,
    name,
    args,
  );
  if (answer.error) throw new Error(`${String(name)}: ${answer.error}`);
  return answer.ok as Result<K>;
}

async function open(driver: WebKitDriver): Promise<WebDriver> {
  const session = await driver.openHost();
  await session.manage().setTimeouts({ script: 900_000 });
  return session;
}

const median = (values: readonly number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
const max = (values: readonly number[]) => Math.max(0, ...values);
const ms = (value: number) => `${value.toFixed(0)} ms`;
const kb = (chars: number) => `${(chars / 1024).toFixed(1)} k chars`;
const mb = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

/** One figure: the big shop's value against its baseline, as a ratio with the budget. */
function figure(
  name: string,
  big: number,
  base: number,
  unit: (v: number) => string,
  budget?: string,
) {
  const ratio = base > 0 ? (big / base).toFixed(2) + "×" : "—";
  console.log(
    `${name}: ${unit(big)} against ${unit(base)} = ${ratio}${budget ? ` (budget ${budget})` : ""}`,
  );
}

function biggestKeys(byKey: Record<string, number>): string {
  return Object.entries(byKey)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 3)
    .map(([key, chars]) => `${key} ${kb(chars)}`)
    .join(", ");
}

/** Resident memory of the engine's web processes (the page's heap lives there). */
function webProcessRss(): number {
  let total = 0;
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (!readFileSync(`/proc/${name}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${name}/status`, "utf8"));
      if (rss) total += Number(rss[1]) * 1024;
    } catch {
      // gone
    }
  }
  return total;
}

async function postings(session: WebDriver, partyId: string, label: string) {
  const out: PostingFigures[] = [];
  for (let i = 0; i < ROUNDS; i++) out.push(await call(session, "ledgerPosting", partyId, i));
  const sales: PostingFigures[] = [];
  for (let i = 0; i < ROUNDS; i++) sales.push(await call(session, "cashierSale", i));
  void label;
  return { ledger: out, sales };
}

function summary(list: readonly PostingFigures[]) {
  return {
    drawn: median(list.map((f) => f.drawnMs)),
    handler: median(list.map((f) => f.handlerMs)),
    chars: median(list.map((f) => f.chars)),
    most: list.reduce((a, b) => (b.chars > a.chars ? b : a)),
  };
}

interface Side {
  readyMs: number;
  floor: { ms: number; chars: number };
  dash: { ms: number; longest: number };
  ledger: ReturnType<typeof summary>;
  sale: ReturnType<typeof summary>;
  find: number[];
  quick: number[];
  open: { ms: number; longest: number };
  backup: { open: number; point: number; keystrokes: number[] };
}

/** The figures one shop gives right after a cold start. */
async function measure(session: WebDriver, partyId: string, smallId: string): Promise<Side> {
  const readyMs = await call(session, "readyAt");
  const dash = await call(session, "openScreen", "dash", "[data-testid='dashboard']");
  const floor = await call(session, "readFloor");
  const posted = await postings(session, partyId, "");
  const find = await call(session, "findTyping", WORD);
  const quick = await call(session, "quickTyping", WORD);
  const opens: { ms: number; longest: number }[] = [];
  for (let i = 0; i < ROUNDS; i++) opens.push(await call(session, "openLedger", partyId));
  void smallId;
  const backup = await call(session, "backupScreen");
  return {
    readyMs,
    floor,
    dash,
    ledger: summary(posted.ledger),
    sale: summary(posted.sales),
    find,
    quick,
    open: { ms: median(opens.map((o) => o.ms)), longest: median(opens.map((o) => o.longest)) },
    backup,
  };
}

export async function main(): Promise<void> {
  const home = new Home();
  const driver = await WebKitDriver.start(home);
  try {
    // The first start makes the empty shop; the second is its cold start.
    await closeHost(await open(driver));
    let session = await open(driver);
    const demo = await session.executeScript<string>("return window.__kvPost.parties()[0][0].id;");
    const empty = await measure(session, demo, demo);
    const seeded = Date.now();
    const shop: Shop = await call(session, "seed", PLAN);
    console.log(
      `seeded through the app's postings in ${ms(Date.now() - seeded)}: ${shop.parties} parties, ` +
        `${shop.entries} entries, ${shop.items} items, ${shop.stamps} sync stamps`,
    );
    await closeHost(session);

    session = await open(driver);
    const rss = webProcessRss();
    const big = await measure(session, shop.busyId, shop.smallId);
    const small: { ms: number; longest: number }[] = [];
    for (let i = 0; i < ROUNDS; i++) small.push(await call(session, "openLedger", shop.smallId));
    const paired = [];
    for (let i = 0; i < ROUNDS; i++)
      paired.push(await call(session, "pairedPost", shop.smallId, i));
    const busyPaired = await call(session, "pairedPost", shop.busyId, 99);
    const doc = await call(session, "backupDocument", shop.smallId);
    const idle = await call(session, "idleLongest", IDLE_MS);
    await closeHost(session);

    console.log("-- postings (sync off; main-thread time and what IndexedDB took)");
    figure(
      "ledger entry from the form, click to new balance drawn",
      big.ledger.drawn,
      empty.ledger.drawn,
      ms,
      "2×",
    );
    figure("ledger entry, the click handler", big.ledger.handler, empty.ledger.handler, ms, "2×");
    figure("ledger entry, written to IndexedDB", big.ledger.chars, empty.ledger.chars, kb);
    console.log(`  largest keys of the biggest write: ${biggestKeys(big.ledger.most.byKey)}`);
    figure("cashier sale, posting to drawn", big.sale.drawn, empty.sale.drawn, ms, "2×");
    figure("cashier sale, written to IndexedDB", big.sale.chars, empty.sale.chars, kb);
    console.log(`  largest keys of the biggest sale write: ${biggestKeys(big.sale.most.byKey)}`);
    const tracked = median(paired.map((p) => p.tracked.ms));
    const plain = median(paired.map((p) => p.untracked.ms));
    figure("post() with the sync stamps against without", tracked, plain, ms);
    figure(
      "written with the sync stamps against without",
      median(paired.map((p) => p.tracked.chars)),
      median(paired.map((p) => p.untracked.chars)),
      kb,
    );
    console.log(
      `  the stamp key's share: ${kb(median(paired.map((p) => p.tracked.byKey["acct.sync.v1"] ?? 0)))}`,
    );
    figure(
      `posting to the party with ${PLAN.busy} entries, written (without stamps) against a small party`,
      busyPaired.untracked.chars,
      median(paired.map((p) => p.untracked.chars)),
      kb,
    );

    console.log("-- start-up");
    figure("cold start to ready", big.readyMs, empty.readyMs, ms);
    figure("dashboard's cold first draw after ready", big.dash.ms, empty.dash.ms, ms);
    figure(
      "start to dashboard drawn, against the floor (every chunk read and parsed) plus an empty start",
      big.readyMs + big.dash.ms,
      big.floor.ms + empty.readyMs + empty.dash.ms,
      ms,
      "1.2×",
    );
    console.log(`  floor: ${ms(big.floor.ms)} for ${kb(big.floor.chars)} stored`);

    console.log("-- search and ledgers (longest main-thread task)");
    figure("find screen keystroke, longest task", max(big.find), max(empty.find), ms, "50 ms");
    figure(
      "header quick search keystroke, longest task",
      max(big.quick),
      max(empty.quick),
      ms,
      "50 ms",
    );
    figure(
      `opening the ledger of ${PLAN.busy} entries, longest task`,
      big.open.longest,
      empty.open.longest,
      ms,
      "50 ms",
    );
    figure(
      `opening the ledger of ${PLAN.busy} entries against one of 47`,
      big.open.ms,
      median(small.map((o) => o.ms)),
      ms,
    );

    console.log("-- backups");
    figure(
      "backup document built from fresh records, against JSON of the same data",
      doc.coldMs,
      doc.floorMs,
      ms,
      "1.5×",
    );
    figure("backup document built with the record texts kept", doc.buildMs, doc.floorMs, ms);
    figure(
      "backup document after one change, against JSON of the same data",
      doc.rebuildMs,
      doc.floorMs,
      ms,
      "0.2×",
    );
    console.log(
      `daily file handed to the host: ${ms(doc.sendTaskMs)} in the call, ${ms(doc.sendMs)} until answered, ` +
        `longest task ${ms(doc.sendLongest)} (${kb(doc.chars)})`,
    );
    figure("backup screen, opening, longest task", big.backup.open, empty.backup.open, ms);
    figure(
      "backup screen, the day's restore point, longest task",
      big.backup.point,
      empty.backup.point,
      ms,
    );
    figure(
      "backup screen, password keystroke, longest task",
      max(big.backup.keystrokes),
      max(empty.backup.keystrokes),
      ms,
      "50 ms",
    );

    console.log("-- idle and memory");
    console.log(`idle ${ms(IDLE_MS)}: longest task ${ms(idle)}`);
    console.log(
      `web process memory after the big shop loaded: ${mb(rss)} against ${mb(big.floor.chars * 2)} of stored text (UTF-16)`,
    );
  } finally {
    await driver.stop();
    home.remove();
  }
}
