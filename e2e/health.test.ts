// The health screen and the searches in real Chromium against the page the host serves, with
// the real keyed store.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen, readKey, writeKeys } from "./appPage";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

async function start(seed?: Record<string, unknown>): Promise<Page> {
  const page = await browser.newPage();
  await openApp(page);
  if (seed) {
    await writeKeys(page, seed);
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
  }
  return page;
}

const entry = (id: string, db: number, p = 0) => ({
  id,
  d: "1/3/2026",
  t: "بيع",
  db,
  cr: 0,
  qi: 0,
  qo: 0,
  p,
});

describe("search and deep links", () => {
  it("opens a settings section from the quick search and marks it", async () => {
    const page = await start();
    await page.getByTestId("quick-search").fill("عملات");
    const results = page.getByTestId("quick-results");
    await results.getByRole("button", { name: "إدارة العملات" }).click();
    await page.waitForSelector("[data-screen='set']");
    const marked = page.locator(".kv-flash");
    await marked.waitFor();
    expect((await marked.textContent())?.trim()).toBe("إدارة العملات");
    // The mark goes away again.
    await marked.waitFor({ state: "detached", timeout: 5000 });
  });

  it("opens the ageing report from the More screen's search by a click on its button", async () => {
    const page = await start();
    await openScreen(page, "more");
    await page.getByPlaceholder("ابحث في كل البرنامج").fill("أعمار الديون");
    const first = page.getByTestId("more-results").getByRole("button").first();
    expect(await first.textContent()).toBe("أعمار الديونالتقارير");
    await first.click();
    await page.waitForSelector("[data-screen='rep']");
    await expect
      .poll(() => page.getByTestId("report-kind-age").getAttribute("class"))
      .toContain("bg-kv");
  });

  it("finds a party in the quick search and the general search and opens its ledger", async () => {
    const page = await start({
      "acct.slot1.v1": [
        { id: "c-m1", name: "مُحمّد السيد", cur: "EGP", e: [entry("e1", 250)] },
        { id: "c-m2", name: "أحمد محمد", cur: "EGP", e: [] },
      ],
    });
    await page.getByTestId("quick-search").fill("محمد");
    const group = page.locator("[data-quick-group='العملاء والموردين']");
    await expect.poll(() => group.getByRole("button").count()).toBe(2);
    await openScreen(page, "find");
    await page.getByTestId("find-input").fill("250");
    const entries = page.locator("[data-find-group='entries']");
    await entries.getByRole("button").first().click();
    await page.waitForSelector("[data-screen='ledger']");
    expect(await page.getByTestId("ledger-name").textContent()).toContain("مُحمّد السيد");
  });
});

describe("health check", () => {
  it("finds an empty entry, removes it, and the undo brings it back", async () => {
    const page = await start({
      "acct.slot1.v1": [
        {
          id: "c-h1",
          name: "مورد",
          cur: "EGP",
          k: "s",
          e: [entry("e1", 100), entry("e2", 0, 12)],
        },
      ],
    });
    await openScreen(page, "hc");
    await page.getByRole("button", { name: "افحص كل البيانات دلوقتي" }).click();
    await page.getByTestId("finding-empty").waitFor();
    expect(await page.getByTestId("finding-nobk").count()).toBe(1);
    await expect
      .poll(() => page.getByTestId("store-integrity").textContent())
      .toContain("البيانات سليمة");
    await page.getByRole("button", { name: "احذف الحركات الفاضية" }).click();
    await page.getByTestId("repair-log").waitFor();
    await expect.poll(() => page.getByTestId("finding-empty").count()).toBe(0);
    const ids = async () =>
      ((await readKey(page, "acct.slot1.v1")) as { e: { id: string }[] }[])[0]!.e.map((e) => e.id);
    expect(await ids()).toEqual(["e1"]);
    await page.getByRole("button", { name: "رجّعهم" }).click();
    await expect.poll(ids).toEqual(["e1", "e2"]);
    await page.getByTestId("finding-empty").waitFor();
    expect(await readKey(page, "acct.fix.v1")).toEqual([]);
  });

  it("stops reporting the missing backup once a restore point is made", async () => {
    const page = await start();
    await openScreen(page, "hc");
    await page.getByRole("button", { name: "افحص كل البيانات دلوقتي" }).click();
    await page.getByTestId("finding-nobk").waitFor();
    await openScreen(page, "backup");
    await page.getByRole("button", { name: "نقطة استرجاع سريعة" }).click();
    await page.getByText("تم حفظ نقطة استرجاع داخل البرنامج.").waitFor();
    await openScreen(page, "hc");
    await page.getByRole("button", { name: "افحص كل البيانات دلوقتي" }).click();
    await expect.poll(() => page.getByTestId("finding-nobk").count()).toBe(0);
    expect(await page.getByTestId("finding-oldbk").count()).toBe(0);
  });
});
