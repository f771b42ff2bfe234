// English mode and the appearance preferences in real Chromium against the page the host
// serves.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen, writeKeys } from "./appPage";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

async function reload(page: Page): Promise<void> {
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
}

const rootVar = (page: Page, name: string) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

describe("English mode", () => {
  it("shows a ledger in English and leaves the party's name and descriptions as typed", async () => {
    const page = await browser.newPage();
    await openApp(page);
    // "مورد" is also a dictionary phrase: as a name it must stay Arabic.
    await writeKeys(page, {
      "acct.slot1.v1": [
        {
          id: "s-1",
          name: "مورد",
          cur: "EGP",
          k: "s",
          e: [{ id: "e-1", d: "1/3/2026", t: "مورد", db: 0, cr: 250, qi: 0, qo: 0, p: 0 }],
        },
      ],
    });
    await page.evaluate(() => localStorage.setItem("acct.lang.v1", '{"app":"en"}'));
    await reload(page);

    const root = page.locator("html");
    await expect(root.getAttribute("lang")).resolves.toBe("en");
    await expect(root.getAttribute("dir")).resolves.toBe("ltr");
    await expect(root.getAttribute("data-lang")).resolves.toBe("en");

    // The dashboard dates in English and names the party as typed.
    await openScreen(page, "dash");
    await expect
      .poll(() => page.getByTestId("dash-date").textContent())
      .toMatch(/^[A-Z][a-z]+day,? \d{1,2} [A-Z][a-z]+$/);
    await expect(
      page.getByTestId("dash-debt").locator("[data-nolang]").textContent(),
    ).resolves.toBe("مورد");

    await openScreen(page, "supp");
    await page.getByTestId("party-row").filter({ hasText: "مورد" }).click();
    await page.waitForSelector("[data-screen='ledger'] [data-testid='entry-text-cell']");

    const headers = await page.locator("[role='columnheader']").allTextContents();
    expect(headers).toEqual(expect.arrayContaining(["Date", "Description", "Balance"]));
    await expect(page.getByTestId("ledger-name").textContent()).resolves.toBe("مورد");
    await expect(page.getByTestId("entry-text-cell").first().textContent()).resolves.toBe("مورد");
    await page.getByRole("button", { name: "Add entry" }).waitFor();
    const balances = (await page.getByTestId("row-balance").allTextContents()).join(" ");
    expect(balances).toMatch(/^250(\.0+)? EGP due (to|from) them$/);
    expect(balances).not.toMatch(/[\u0600-\u06FF]/);

    // Text the app adds later is translated too.
    await page.evaluate(() => {
      const note = document.createElement("p");
      note.id = "late";
      note.textContent = "الرصيد الحالي";
      document.body.append(note);
    });
    await expect
      .poll(() => page.locator("#late").textContent(), { timeout: 3000 })
      .toBe("Current balance");
  });

  it("keeps a cash box's and an item's names as typed on the treasury and stock screens", async () => {
    const page = await browser.newPage();
    await openApp(page);
    // Both names, and the descriptions, are also dictionary phrases ("Treasury", "Supplier").
    await writeKeys(page, {
      "acct.cash.v1": [
        {
          id: "b-1",
          name: "الخزينة",
          cur: "EGP",
          e: [{ id: "c-1", d: "1/3/2026", t: "مورد", inn: 100, out: 0 }],
        },
      ],
      "acct.inv.v1": [
        {
          id: "i-1",
          name: "مورد",
          unit: "الخزينة",
          m: [{ id: "m-1", d: "1/3/2026", t: "الخزينة", qi: 5, qo: 0 }],
        },
      ],
    });
    await page.evaluate(() => localStorage.setItem("acct.lang.v1", '{"app":"en"}'));
    await reload(page);
    const texts = (selector: string) => page.locator(selector).allTextContents();

    await openScreen(page, "cash");
    await expect.poll(() => page.getByTestId("tab-ov").textContent()).toBe("Overview");
    await expect(page.getByTestId("box-cards").textContent()).resolves.toContain("الخزينة");
    await expect(texts("[data-testid='balance-sheet'] th")).resolves.toContain("Balance");
    await expect(texts("[data-testid='balance-sheet'] td [data-nolang]")).resolves.toEqual([
      "الخزينة",
    ]);
    await page.getByTestId("tab-sh").click();
    await expect(texts("[data-testid='box-chips'] button")).resolves.toEqual(["الخزينة"]);
    await expect(texts("[data-testid='sheet-rows'] tbody td [data-nolang]")).resolves.toEqual([
      "مورد",
    ]);

    await openScreen(page, "inv");
    await page.locator("[data-stock-tab='items']").click();
    await expect(page.locator("[data-stock-tab='items']").textContent()).resolves.toBe("Items");
    const row = page.getByTestId("item-row");
    await expect(row.locator("[data-nolang]").allTextContents()).resolves.toEqual([
      "مورد",
      "الخزينة",
    ]);
    await row.click();
    await expect(page.getByTestId("move-desc").textContent()).resolves.toBe("الخزينة");
    await expect(page.getByRole("heading", { name: "مورد", exact: true }).count()).resolves.toBe(1);
    // A label next to the user's unit is still translated.
    await expect(page.getByText("Balance: 5 الخزينة", { exact: true }).count()).resolves.toBe(1);
    const headers = await texts("[data-testid='move-table'] th");
    expect(headers).toEqual(expect.arrayContaining(["Date", "Description"]));
    expect(headers.join(" ")).not.toMatch(/[\u0600-\u06FF]/);
  });
});

describe("dark mode and a custom colour", () => {
  it("gives the mixed colours, chosen on the themes screen and kept across a reload", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "thm");
    // One of the palettes beyond the base one, picked from the screen's list.
    await page
      .getByRole("group", { name: "الموضوعات" })
      .getByRole("button", { name: "أزرق المحيط" })
      .click();
    await expect.poll(() => rootVar(page, "--kv-green")).toBe("#0b4f6c");
    await expect(rootVar(page, "--kv-gold")).resolves.toBe("#f4a259");

    await page.getByTestId("custom-main").fill("#123456");
    await page
      .getByRole("group", { name: "الوضع الليلي" })
      .getByText("داكن", { exact: true })
      .click();
    await expect.poll(() => page.locator("html").getAttribute("data-dark")).toBe("1");

    const expected = {
      "--kv-green": "#123456",
      // 35 % towards black, and in dark mode 80 % towards the dark surface colour.
      "--kv-green-d": "#0c2238",
      "--kv-green-l": "#192630",
      "--kv-gold": "#c99a2e",
      "--kv-gold-l": "#f7f0e0",
    };
    const read = async () =>
      Object.fromEntries(
        await Promise.all(Object.keys(expected).map(async (n) => [n, await rootVar(page, n)])),
      );
    await expect.poll(read).toEqual(expected);
    await reload(page);
    await expect(read()).resolves.toEqual(expected);

    // What the components paint with follows: a light-main surface resolves to the mix.
    const painted = await page.evaluate(() => {
      const probe = document.createElement("div");
      probe.className = "bg-kv-l";
      document.body.append(probe);
      return getComputedStyle(probe).backgroundColor;
    });
    expect(painted).toBe("rgb(25, 38, 48)");
  });
});
