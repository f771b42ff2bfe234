// Stock in real Chromium against the page the host serves: items with their moves, and a sale
// from the ledger that moves stock, follows its entry's edit and goes with its deletion.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";

const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";
const ITEM = "أسمنت بورتلاند";

let browser: BrowserSession;
beforeAll(async () => {
  browser = await openBrowser();
});
afterAll(async () => {
  await browser.close();
});

interface StoredItem {
  id: string;
  name: string;
  m: { id: string; qi: number; qo: number; t: string }[];
}

/** The stock as a fresh handle reads it back from storage. */
async function storedStock(page: Page): Promise<StoredItem[]> {
  return page.evaluate(async () => {
    const store = window.__kvStore;
    store.flushAll();
    await new Promise((resolve) => setTimeout(resolve, 400));
    const handle = store.openKey<unknown>("acct.inv.v1", null);
    await handle.ready;
    return handle.value() as StoredItem[];
  });
}

async function openScreen(page: Page, id: string): Promise<void> {
  await page.locator(`[data-nav-link='${id}']`).first().click();
  await page.waitForSelector(`[data-screen='${id}']`);
}

async function stockBalance(page: Page): Promise<string> {
  await openScreen(page, "inv");
  const row = page.getByTestId("item-row").filter({ hasText: ITEM });
  return (await row.getByTestId("item-balance").textContent()) ?? "";
}

async function openLedger(page: Page): Promise<void> {
  await openScreen(page, "home");
  await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
  await page.waitForSelector("[data-screen='ledger'] [data-testid='ledger-name']");
}

const saleRow = (page: Page) => page.locator("[role='row']").filter({ hasText: ITEM });

describe("stock and the ledger", () => {
  it("an item with an opening quantity; a sale of 5 lowers it, an edit and a deletion follow", async () => {
    const page = await browser.newPage();
    await openApp(page);

    await openScreen(page, "inv");
    await page.getByTestId("item-name").fill(ITEM);
    await page.getByTestId("item-unit").fill("شيكارة");
    await page.getByTestId("item-opening").fill("٢٠");
    await page.getByRole("button", { name: "إضافة الصنف" }).click();
    await page.getByTestId("item-view").waitFor();
    await expect(page.getByTestId("move-row").textContent()).resolves.toContain("رصيد أول المدة");
    await page.getByRole("button", { name: "رجوع للأصناف" }).click();
    await expect(stockBalance(page)).resolves.toBe("20");

    // A sale from the ledger with the item picked: the description takes its name.
    await openLedger(page);
    await page.getByTestId("entry-item").selectOption({ label: ITEM });
    await expect(page.getByTestId("entry-text").inputValue()).resolves.toBe(ITEM);
    await page.getByTestId("entry-qty").fill("5");
    await page.getByTestId("entry-price").fill("10");
    await page.getByRole("button", { name: "إضافة الحركة" }).click();
    await saleRow(page).waitFor();
    await expect(stockBalance(page)).resolves.toBe("15");
    const [item] = await storedStock(page);
    expect(item?.m.at(-1)).toMatchObject({ qi: 0, qo: 5, t: `بيع ${ITEM}` });
    expect(item?.m.at(-1)?.id).toMatch(/^mv-e-/);

    // Editing the entry's quantity carries over to its move.
    await openLedger(page);
    await page
      .locator("[role='row']")
      .filter({ hasText: ITEM })
      .getByRole("button", { name: "تعديل" })
      .click();
    await page.getByTestId("edit-qo").fill("7");
    await page.getByRole("button", { name: "حفظ التعديل" }).click();
    await page.getByTestId("edit-entry").waitFor({ state: "detached" });
    await expect(stockBalance(page)).resolves.toBe("13");

    // Deleting the entry removes its move and only that.
    await openLedger(page);
    await page
      .locator("[role='row']")
      .filter({ hasText: ITEM })
      .getByRole("button", { name: "حذف" })
      .click();
    await page.getByTestId("delete-reason").fill("اتسجلت غلط");
    await page.getByTestId("delete-confirm").click();
    await page.getByTestId("delete-reason").waitFor({ state: "detached" });
    await expect(stockBalance(page)).resolves.toBe("20");
    const [after] = await storedStock(page);
    expect(after?.m.map((m) => m.t)).toEqual(["رصيد أول المدة"]);
  });

  it("deleting a move goes through the deletion flow with the stock audit record", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "inv");
    await page.getByTestId("item-row").filter({ hasText: ITEM }).click();
    await page.getByTestId("move-text").fill("صرف للموقع");
    await page.getByTestId("move-dir").selectOption("out");
    await page.getByTestId("move-qty").fill("3");
    await page.getByRole("button", { name: "تسجيل الحركة" }).click();
    await page.getByTestId("move-row").filter({ hasText: "صرف للموقع" }).waitFor();
    await page
      .getByTestId("move-row")
      .filter({ hasText: "صرف للموقع" })
      .getByRole("button", { name: "حذف" })
      .click();
    await page.getByTestId("delete-reason").fill("مكررة");
    await page.getByTestId("delete-confirm").click();
    await page
      .getByTestId("move-row")
      .filter({ hasText: "صرف للموقع" })
      .waitFor({ state: "detached" });
    const audits = await page.evaluate(async () => {
      const store = window.__kvStore;
      const handle = store.openKey<unknown>("acct.aud.v1", []);
      await handle.ready;
      return handle.value() as { kind: string; what: string }[];
    });
    expect(audits[0]).toMatchObject({ kind: "stock", what: `حركة مخزون: ${ITEM} صرف للموقع` });
  });
});
