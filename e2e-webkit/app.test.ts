// The app in the engine users run: WebKitGTK in the test build of the host, driven through
// WebDriver. Each session is a real start of the host on its own home folder, so its
// IndexedDB lives in the engine's own data folder and a new session is a restart.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { WebDriver } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";
import {
  HOST,
  Home,
  WebKitDriver,
  addCustomer,
  closeHost,
  customerNames,
  endSession,
  flush,
  hostsGone,
  killHosts,
  pageErrors,
  until,
} from "./driver";
import {
  CrashHome,
  NOTHING,
  burstAndKill,
  growLedger,
  inspect,
  joined,
  seeded,
  trialSeed,
} from "./crashTrial";

let home: Home | undefined;
let webkit: WebKitDriver | undefined;
let session: WebDriver | undefined;
let trial: CrashHome | undefined;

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

interface TwoCopies {
  readonly page: WebDriver;
  /** The window the second copy handed to the first process. */
  readonly other: string;
}

/** Starts the host, then a second copy of it, which hands its window to the first process. */
async function startTwoCopies(): Promise<TwoCopies> {
  const page = await start();
  const second = spawn(HOST, [], { env: home!.env, stdio: "ignore" });
  const exit = await new Promise<number | null>((done) => second.on("exit", done));
  expect(exit).toBe(0);
  const other = await until("the second window", () =>
    page.executeScript<string | undefined>("return window.__kvWindows.others[0];"),
  );
  return { page, other };
}

/** Has the second window carry out an order and gives its answer. */
async function inOther(copies: TwoCopies, order: "add" | "names", name?: string) {
  return copies.page.executeAsyncScript<unknown>(
    `const [to, order, name, done] = arguments;
     window.__kvWindows.ask(to, order, name).then(done);`,
    copies.other,
    order,
    name,
  );
}

afterEach(async () => {
  await trial?.stop();
  trial = undefined;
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

  it("writes today's backup file by itself once a change has settled", async () => {
    const page = await start();
    await addCustomer(page, "عميل النسخة اليومية");
    const folder = join(home!.dir, "Documents", "Kelvora-Backups");
    const written = await until(
      "the daily file with the new customer",
      () => {
        const names = existsSync(folder) ? readdirSync(folder) : [];
        const daily = names.find((name) => /^Kelvora-\d{4}-\d\d-\d\d\.json$/.test(name));
        if (!daily) return "";
        const text = readFileSync(join(folder, daily), "utf8");
        return text.includes("عميل النسخة اليومية") ? text : "";
      },
      30_000,
    );
    // The day's file is the backup document itself, readable by a restore.
    expect(JSON.parse(written)).toMatchObject({ v: 7, customers: expect.any(Array) });
    expect(await pageErrors(page)).toEqual([]);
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

  it("joins a daily backup handed over in pieces through kelvorAutoPart", async () => {
    const page = await start();
    const text = JSON.stringify({ v: 7, note: "نسخة 😀 ".repeat(200_000) });
    const cuts = [0, 700_001, 1_400_003, text.length];
    const answer = await page.executeAsyncScript<string>(
      `const [text, cuts, done] = arguments;
       (async () => {
         let answer = "";
         for (let i = 0; i + 1 < cuts.length; i++) {
           const last = i + 2 === cuts.length ? "1" : "0";
           answer = await window.kelvorAutoPart(String(i), last, text.slice(cuts[i], cuts[i + 1]));
         }
         return answer;
       })().then(done, (error) => done("rejected: " + error));`,
      text,
      cuts,
    );
    expect(answer).toMatch(/^نسخة تلقائية يومية محفوظة في: /);
    const now = new Date();
    const folder = join(home!.dir, "Documents", "Kelvora-Backups");
    expect(
      readFileSync(join(folder, `Kelvora-${now.toISOString().slice(0, 10)}.json`), "utf8"),
    ).toBe(text);
    expect(await pageErrors(page)).toEqual([]);
  });

  it("two copies of one version write different customers, and both keep and show both", async () => {
    const names = ["عميل النسخة الأولى", "عميل النسخة التانية"];
    const opened = await startTwoCopies();
    await addCustomer(opened.page, names[0]!);
    await flush(opened.page);
    expect(await inOther(opened, "add", names[1])).toBe("");
    const both = (list: unknown) => names.every((name) => (list as string[]).includes(name));
    // Each window shows the other's customer once it read the other's commit.
    await until("both customers in the first window", async () =>
      both(await customerNames(opened.page)),
    );
    await until("both customers in the second window", async () =>
      both(await inOther(opened, "names")),
    );

    // Both windows live in the first process, which outlives the driven window's close; both
    // changes are committed, so ending the process ends both copies without a loss.
    await endSession(opened.page);
    killHosts();
    await hostsGone();
    await webkit?.stop();
    webkit = undefined;
    session = undefined;

    const again = await startTwoCopies();
    expect(both(await customerNames(again.page))).toBe(true);
    expect(both(await inOther(again, "names"))).toBe(true);
    expect(await pageErrors(again.page)).toEqual([]);
  });

  it("keeps its records whole and every committed change when the host is killed during a burst of writes", async () => {
    const seed = trialSeed();
    console.log(`crash trial seed ${seed} (KELVORA_CRASH_SEED=${seed} replays it)`);
    const random = seeded(seed);
    home = new Home();
    trial = new CrashHome(home);
    await trial.start();
    await growLedger(trial.session!, 300);
    let expected = NOTHING;
    for (let run = 1; run <= 5; run++) {
      // At a random moment the store commits what the burst made so far; the burst goes on and
      // the host dies in its midst.
      const survivors = await burstAndKill(trial.session!, {
        run,
        commitAfterMs: 300 + random() * 1000,
        killAfterMs: random() * 1000,
        oldChanges: false,
      });
      expected = joined(expected, survivors);
      await trial.afterKill();
      await trial.start();
      const findings = await inspect(trial.session!, expected);
      const { integrity, lost } = findings;
      expect({ seed, run, integrity, lost }).toEqual({ seed, run, integrity: [], lost: [] });
    }
    expect(expected.names.length).toBeGreaterThan(0);
    expect(expected.entries.length).toBeGreaterThan(0);
  });

  it("finds every sale and due closing whole or absent when the host is killed during a burst of them", async () => {
    const seed = trialSeed();
    console.log(`crash trial seed ${seed} (KELVORA_CRASH_SEED=${seed} replays it)`);
    const random = seeded(seed);
    home = new Home();
    trial = new CrashHome(home);
    await trial.start();
    let postings = 0;
    let found = 0;
    for (let run = 1; run <= 3; run++) {
      // Part of each burst is committed, so some postings must be found whole; the host dies
      // within a second of the rest, while their small keys may still be on their way to disk.
      const made = await burstAndKill(trial.session!, {
        run,
        commitAfterMs: 200 + random() * 800,
        killAfterMs: random() * 1000,
        oldChanges: false,
        acrossMedia: true,
      });
      postings += made.postings;
      await trial.afterKill();
      await trial.start();
      const { integrity, halfApplied, acrossMedia } = await inspect(trial.session!, made, run);
      expect({ seed, run, integrity, halfApplied }).toEqual({
        seed,
        run,
        integrity: [],
        halfApplied: [],
      });
      found += acrossMedia.sales + acrossMedia.closings;
    }
    expect(postings).toBeGreaterThan(0);
    expect(found).toBeGreaterThan(0);
  });
});
