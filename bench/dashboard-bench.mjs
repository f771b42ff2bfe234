// Benchmark of the dashboard on a big shop in headless Chromium against the served test tree:
// 3,000 parties with 150,000 entries in the three party slots. Prints the page load up to the
// first dashboard, the dashboard's draw when opened, and its redraw after one posting (one
// party changes, the others keep their cached figures); asserts nothing.
//
//   node bench/dashboard-bench.mjs        (page at http://127.0.0.1:38417/index.html)

import { chromium } from "playwright-core";

const PAGE_URL = process.env.KV_PAGE_URL ?? "http://127.0.0.1:38417/index.html";
const CHROMIUM = process.env.KV_CHROMIUM ?? "/usr/bin/chromium";
const PARTIES = 3_000;
const ENTRIES = 50;
const ROUNDS = 3;

const ms = (value) => value.toFixed(1) + " ms";

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Presses a navigation link and waits, frame by frame, for the selector; the elapsed time. */
async function timedOpen(page, link, selector) {
  return page.evaluate(
    async ({ link, selector }) => {
      const started = performance.now();
      globalThis.document.querySelector(`[data-nav-link='${link}']`).click();
      while (!globalThis.document.querySelector(selector)) {
        await new Promise((resolve) => globalThis.requestAnimationFrame(resolve));
      }
      return performance.now() - started;
    },
    { link, selector },
  );
}

async function main() {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true });
  const page = await browser.newPage();
  await page.goto(PAGE_URL);
  await page.waitForSelector("html[data-ready='1']");

  // The big shop goes straight into the party slots; the reload reads it like a real start.
  await page.evaluate(
    async ({ parties, entries }) => {
      const day = (n) => {
        const d = new Date(Date.now() - n * 86_400_000);
        return `${d.getDate()}/${d.getMonth() + 1}/${d.getFullYear()}`;
      };
      const slots = [[], [], []];
      for (let i = 0; i < parties; i++) {
        const e = [];
        for (let j = 0; j < entries; j++) {
          const paid = j % 3 === 2;
          e.push({
            id: `e-${i}-${j}`,
            d: j % 17 === 0 ? "" : day((entries - j) * 4),
            t: paid ? "دفعة" : "فاتورة",
            db: paid ? 0 : 100 + (j % 7),
            cr: paid ? 150 : 0,
            qi: 0,
            qo: 0,
            p: 0,
          });
        }
        slots[i % 3].push({
          id: `p-${i}`,
          name: `عميل ${i}`,
          cur: i % 10 === 0 ? "USD" : "EGP",
          e,
          ...(i % 5 === 0 ? { k: "s" } : {}),
        });
      }
      const store = globalThis.__kvStore;
      for (const [i, slot] of slots.entries()) {
        const name = `acct.slot${i + 1}.v1`;
        const handle = store.openKey(name, []);
        await handle.ready;
        handle.set(slot);
        await store.flushKey(name);
      }
    },
    { parties: PARTIES, entries: ENTRIES },
  );
  const loadStarted = Date.now();
  await page.reload();
  await page.waitForSelector("[data-testid='dashboard']", { timeout: 120_000 });
  const startUp = Date.now() - loadStarted;

  const opens = [];
  const redraws = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.locator("[data-nav-link='more']").first().click();
    await page.waitForSelector("[data-screen='more']");
    opens.push(await timedOpen(page, "dash", "[data-testid='dashboard']"));
    redraws.push(
      await page.evaluate(async (round) => {
        const net = () => globalThis.document.querySelector("[data-testid='dash-net']").textContent;
        const before = net();
        const started = performance.now();
        const entry = {
          id: `e-new-${round}`,
          d: "",
          t: "فاتورة",
          db: 1000,
          cr: 0,
          qi: 0,
          qo: 0,
          p: 0,
        };
        const err = globalThis.__kvPost.postEntry("p-1", entry);
        if (err) throw new Error(err);
        while (net() === before) {
          await new Promise((resolve) => globalThis.requestAnimationFrame(resolve));
        }
        return performance.now() - started;
      }, round),
    );
  }
  console.log(`dashboard, ${PARTIES} parties, ${PARTIES * ENTRIES} entries`);
  console.log(`  page load to the first dashboard (store read included): ${ms(startUp)}`);
  console.log(`  opening the dashboard: median ${ms(median(opens))} (${opens.map(ms).join(", ")})`);
  console.log(
    `  redraw after one posting: median ${ms(median(redraws))} (${redraws.map(ms).join(", ")})`,
  );
  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
