// Postings through the record-set owners in real Chromium with the real store: from outside
// React, twice in one tick, and from two windows of one profile.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { PostingProbe } from "../app/testing/storeDiagnostics";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";

declare global {
  interface Window {
    __kvPost: PostingProbe;
  }
}

const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";

let browser: BrowserSession;
beforeAll(async () => {
  browser = await openBrowser();
});
afterAll(async () => {
  await browser.close();
});

async function customers(page: Page): Promise<void> {
  await openApp(page);
  await page.locator("[data-nav-link='home']").first().click();
  await page.waitForSelector("[data-screen='home']");
}

const balanceOf = (page: Page, name: string) =>
  page.getByTestId("party-row").filter({ hasText: name }).getByTestId("party-balance");

function sale(id: string, amount: number) {
  return { id, d: "5/3/2026", t: "بيع " + id, db: amount, cr: 0, qi: 0, qo: 0, p: 0 };
}

describe("postings through the owners", () => {
  it("shows a posting made outside React on the screen, and keeps two made in one tick", async () => {
    const page = await browser.newPage();
    await customers(page);
    await expect(balanceOf(page, DEMO).textContent()).resolves.toBe("1,100 ج عليه");

    // A plain call, as a sync run or a timer makes it: the mounted list follows.
    const first = await page.evaluate(
      (entry) => window.__kvPost.postEntry("c-seed-1", entry),
      sale("e-x1", 100),
    );
    expect(first).toBe("");
    await expect.poll(() => balanceOf(page, DEMO).textContent()).toBe("1,200 ج عليه");

    // Two postings in the same tick: the second builds on the first, none is lost.
    const both = await page.evaluate(
      ([a, b]) => [
        window.__kvPost.postEntry("c-seed-1", a),
        window.__kvPost.postEntry("c-seed-1", b),
      ],
      [sale("e-x2", 10), sale("e-x3", 5)] as const,
    );
    expect(both).toEqual(["", ""]);
    await expect.poll(() => balanceOf(page, DEMO).textContent()).toBe("1,215 ج عليه");

    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await page.locator("[data-nav-link='home']").first().click();
    await expect.poll(() => balanceOf(page, DEMO).textContent()).toBe("1,215 ج عليه");
    await page.close();
  });

  it("keeps the customers two windows add, and shows each in the other", async () => {
    const one = await browser.newPage();
    const two = await browser.newPage();
    await customers(one);
    await customers(two);
    expect(await one.evaluate(() => window.__kvPost.addCustomer("عميل الشباك الأول"))).toBe("");
    expect(await two.evaluate(() => window.__kvPost.addCustomer("عميل الشباك التاني"))).toBe("");
    for (const page of [one, two]) {
      for (const name of ["عميل الشباك الأول", "عميل الشباك التاني"]) {
        await page.getByTestId("party-row").filter({ hasText: name }).waitFor();
      }
    }
    await one.close();
    await two.close();
    const again = await browser.newPage();
    await customers(again);
    for (const name of ["عميل الشباك الأول", "عميل الشباك التاني"]) {
      await again.getByTestId("party-row").filter({ hasText: name }).waitFor();
    }
    await again.close();
  });
});
