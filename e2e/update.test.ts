// The update bar and the update section in a real browser, on the page served by the host.
// Chromium has no desktop bridge, so the plain run shows how the page behaves without update
// support. The second group gives the page a stand-in `kelvorUpd` that answers through
// window.__driveCb the way the host does (the host's own answers are covered by the window
// test of the C++ suite), to watch the poll, the bar and "حدّث دلوقتي" at work.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { APP_URL, openBrowser, type BrowserSession, type Page } from "./browser";

const BAR_TEXT = "فيه تحديث جديد 2.18.0 جاهز. بياناتك زي ما هي.";
const NO_CONNECTION = "مفيش اتصال أو مفيش إصدار موقّع متاح دلوقتي.";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

/** Installs a stand-in update function that records every operation of this page load. */
async function standInUpdates(page: Page, answers: Record<string, string>): Promise<void> {
  await page.addInitScript((scripted: Record<string, string>) => {
    const w = window as unknown as {
      kelvorUpd: (op: string, id: string) => Promise<null>;
      __updOps: string[];
      __driveCb: (id: string, text: string) => void;
    };
    w.__updOps = [];
    w.kelvorUpd = (op, id) => {
      w.__updOps.push(op);
      const answer = scripted[op] ?? "";
      setTimeout(() => w.__driveCb(id, answer), 10);
      return Promise.resolve(null);
    };
  }, answers);
}

const ops = (page: Page) =>
  page.evaluate(() => (window as unknown as { __updOps: string[] }).__updOps);

async function openAt(page: Page): Promise<void> {
  await page.clock.install();
  await page.goto(APP_URL);
  await page.waitForSelector("html[data-ready='1']");
}

async function openUpdatesScreen(page: Page): Promise<void> {
  await page.locator("[data-nav-link='upd']").first().click();
  await page.getByTestId("update-section").waitFor();
}

describe("without update support (a plain browser)", () => {
  it("shows no bar after the poll time, and the manual check says it could not check", async () => {
    const page = await browser.newPage();
    await openAt(page);
    await page.clock.fastForward(41_000);
    expect(await page.getByTestId("update-bar").count()).toBe(0);
    await openUpdatesScreen(page);
    await page.getByRole("button", { name: "افحص التحديث التلقائي" }).click();
    await page.getByText(NO_CONNECTION).waitFor();
    expect(await page.getByText("إنت على آخر إصدار.").count()).toBe(0);
  });
});

describe("with an update function", () => {
  it("confirms at start, asks for the status after 40 s and shows the bar until dismissed", async () => {
    const page = await browser.newPage();
    await standInUpdates(page, { status: "190|2.18.0" });
    await openAt(page);
    await expect.poll(() => ops(page)).toEqual(["ok:188"]);
    await page.clock.fastForward(39_000);
    expect(await ops(page)).toEqual(["ok:188"]);
    await page.clock.fastForward(1_500);
    await page.getByText(BAR_TEXT).waitFor();
    expect(await ops(page)).toEqual(["ok:188", "status"]);

    await openUpdatesScreen(page);
    await expect.poll(() => ops(page)).toEqual(["ok:188", "status", "ok:188"]);
    await page.getByText("تحديث جاهز 2.18.0").waitFor();

    await page.getByRole("button", { name: "إخفاء" }).click();
    expect(await page.getByTestId("update-bar").count()).toBe(0);
    expect(await page.getByText("تحديث جاهز 2.18.0").count()).toBe(1);
  });

  it("the manual check reports the latest version when nothing newer is installed", async () => {
    const page = await browser.newPage();
    await standInUpdates(page, { check: "", status: "188|2.17.128" });
    await openAt(page);
    await openUpdatesScreen(page);
    await page.getByRole("button", { name: "افحص التحديث التلقائي" }).click();
    await page.getByText("إنت على آخر إصدار.").waitFor();
    expect(await ops(page)).toEqual(["ok:188", "ok:188", "check", "status"]);
    expect(await page.getByTestId("update-bar").count()).toBe(0);
  });

  it("update now reloads the page, and the reloaded bundle confirms itself", async () => {
    const page = await browser.newPage();
    await standInUpdates(page, { status: "190|2.18.0" });
    await openAt(page);
    await page.clock.fastForward(41_000);
    await page.getByText(BAR_TEXT).waitFor();
    await page.evaluate(() => ((window as unknown as { __before: boolean }).__before = true));
    await Promise.all([
      page.waitForEvent("load"),
      page.getByTestId("update-bar").getByRole("button", { name: "حدّث دلوقتي" }).click(),
    ]);
    await page.waitForSelector("html[data-ready='1']");
    expect(await page.evaluate(() => "__before" in window)).toBe(false);
    await expect.poll(() => ops(page)).toEqual(["ok:188"]);
  });
});
