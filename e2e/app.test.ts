import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { openApp, openBrowser, APP_URL, type BrowserSession } from "./browser";

describe("the page served by the host", () => {
  let browser: BrowserSession;
  beforeAll(async () => {
    browser = await openBrowser();
  });
  afterAll(async () => {
    await browser.close();
  });

  it("loads in Chromium, right to left, and reports ready", async () => {
    expect(inject("hostVersion")).toBe("2.17.128");
    const page = await browser.newPage();
    const answer = await page.goto(APP_URL);
    expect(answer?.headers()["cache-control"]).toBe("no-store, max-age=0");
    await openApp(page);
    const html = page.locator("html");
    await expect(html.getAttribute("dir")).resolves.toBe("rtl");
    await expect(html.getAttribute("lang")).resolves.toBe("ar");
    expect(await page.evaluate(() => window.kelvorStandalone)).toBe(true);
    // The shell has finished its readiness wait and shows a screen.
    expect(await page.locator("[data-screen]").count()).toBe(1);
    expect(await page.getByTestId("loading").count()).toBe(0);
  });

  it("serves the fonts and the style sheet from the root of the tree", async () => {
    const page = await browser.newPage();
    for (const [path, type] of [
      ["/app.css", "text/css; charset=utf-8"],
      ["/cairo-arabic-400-normal.woff", "font/woff"],
    ] as const) {
      const answer = await page.request.get(`http://127.0.0.1:38417${path}`);
      expect(answer.status(), path).toBe(200);
      expect(answer.headers()["content-type"], path).toBe(type);
    }
  });
});
