// The app in the engine users run: WebKitGTK in the test build of the host, driven through
// WebDriver. Each session is a real start of the host on its own home folder, so its
// IndexedDB lives in the engine's own data folder and a new session is a restart.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { WebDriver } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";
import {
  Home,
  WebKitDriver,
  addCustomer,
  closeHost,
  customerNames,
  flush,
  killHosts,
  pageErrors,
  until,
} from "./driver";

let home: Home | undefined;
let webkit: WebKitDriver | undefined;
let session: WebDriver | undefined;

async function start(): Promise<WebDriver> {
  home ??= new Home();
  webkit ??= await WebKitDriver.start(home);
  session = await webkit.openHost();
  return session;
}

async function restart(): Promise<WebDriver> {
  if (session) await closeHost(session);
  session = undefined;
  return start();
}

afterEach(async () => {
  if (session) await closeHost(session).catch(() => undefined);
  await webkit?.stop();
  home?.remove();
  session = undefined;
  webkit = undefined;
  home = undefined;
});

describe("the app in WebKitGTK", () => {
  it("keeps a customer added in the app across a restart of the host", async () => {
    let page = await start();
    await addCustomer(page, "عميل بعد إعادة التشغيل");
    await flush(page);
    expect(await pageErrors(page)).toEqual([]);

    page = await restart();
    expect(await customerNames(page)).toContain("عميل بعد إعادة التشغيل");
    expect(await pageErrors(page)).toEqual([]);
  });

  it("opens every registered screen without a page error", async () => {
    const page = await start();
    const screens = await page.executeScript<string[]>(
      "return window.__kvShell.screens.filter((id) => window.__kvShell.allowed(id));",
    );
    expect(screens.length).toBeGreaterThan(5);
    const opened: string[] = [];
    for (const id of screens) {
      await page.executeScript("window.__kvShell.navigate(arguments[0]);", id);
      // The screen is drawn once the shell shows it and a frame has passed after that.
      await until(`screen ${id}`, () =>
        page.executeAsyncScript<boolean>(
          `const [id, done] = arguments;
           const shown = document.querySelector("[data-screen]")?.getAttribute("data-screen");
           if (shown !== id) return done(false);
           requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`,
          id,
        ),
      );
      opened.push(id);
      expect({ screen: id, errors: await pageErrors(page) }).toEqual({ screen: id, errors: [] });
    }
    expect(opened).toEqual(screens);
  });

  it("writes the daily backup through kelvorAuto and answers with the success text", async () => {
    const page = await start();
    const text = JSON.stringify({ v: 1, note: "نسخة من الصفحة" });
    const clockBefore = new Date().toISOString().slice(11, 16);
    const answer = await page.executeAsyncScript<string>(
      `const [text, done] = arguments;
       window.kelvorAuto(text).then(done, (error) => done("rejected: " + error));`,
      text,
    );
    const now = new Date();
    const folder = join(home!.dir, "Documents", "Kelvora-Backups");
    const clocks = [clockBefore, now.toISOString().slice(11, 16)];
    expect(
      clocks.map((clock) => `نسخة تلقائية يومية محفوظة في: ${folder} (آخر حفظ ${clock})`),
    ).toContain(answer);
    const file = join(folder, `Kelvora-${now.toISOString().slice(0, 10)}.json`);
    expect(readFileSync(file, "utf8")).toBe(text);
    expect(await pageErrors(page)).toEqual([]);
  });

  it("keeps its records whole and every committed change when the host is killed during a burst of writes", async () => {
    home = new Home();
    const older: string[] = [];
    for (let run = 0; run <= 5; run++) {
      webkit = await WebKitDriver.start(home);
      session = await webkit.openHost();
      const report = await session.executeAsyncScript<{ ok: boolean; bad: string[] }>(
        "const done = arguments[0]; window.__kvStore.verifyAll().then(done);",
      );
      expect({ run, ok: report.ok, bad: report.bad }).toEqual({ run, ok: true, bad: [] });
      const names = await customerNames(session);
      expect(older.filter((name) => !names.includes(name))).toEqual([]);
      if (run === 5) break;
      // New customers and entries on the seeded customer's ledger, one change every few ms.
      // New customers and entries on the seeded customer's ledger, one change every few ms.
      const burst = `const [run, part, done] = arguments;
         window.__kvBurst ??= [];
         window.__kvStop = false;
         (async () => {
           for (let i = 0; !window.__kvStop; i++) {
             const name = "تجربة " + run + "-" + part + "-" + i;
             if (window.__kvPost.addCustomer(name) === "") window.__kvBurst.push(name);
             window.__kvPost.postEntry("c-seed-1", { id: "e-" + run + "-" + part + "-" + i,
               d: "5/3/2026", t: "قيد " + i, db: 1, cr: 0, qi: 0, qo: 0, p: 0 });
             await new Promise((next) => setTimeout(next, 10));
           }
         })();
         done();`;
      await session.executeAsyncScript(burst, run, 1);
      // At a random moment the burst pauses and the store commits what it holds: every change
      // made so far must survive. Then the burst goes on and the host is killed in its midst.
      await new Promise((next) => setTimeout(next, 300 + Math.random() * 1000));
      const committed = await session.executeAsyncScript<string[]>(
        `const done = arguments[0];
         window.__kvStop = true;
         const made = [...window.__kvBurst];
         window.__kvFlush().then(() => done(made));`,
      );
      await session.executeAsyncScript(burst, run, 2);
      await new Promise((next) => setTimeout(next, Math.random() * 1000));
      killHosts();
      older.push(...committed);
      session = undefined;
      await webkit.stop();
      webkit = undefined;
    }
    expect(older.length).toBeGreaterThan(0);
  });
});
