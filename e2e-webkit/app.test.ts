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
});
