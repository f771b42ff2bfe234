// Stock in real Chromium against the page the host serves: items with their moves, and a sale
// from the ledger that moves stock, follows its entry's edit and goes with its deletion.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen, readKey } from "./appPage";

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
  unit: string;
  sec?: string;
  bc?: string;
  m: { id: string; qi: number; qo: number; t: string }[];
}

/** The stock as a fresh handle reads it back from storage, once every write is committed. */
async function storedStock(page: Page): Promise<StoredItem[]> {
  return (await readKey(page, "acct.inv.v1")) as StoredItem[];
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
      // The audit record lands with the removal's posting; wait for that commit.
      await (window as { __kvFlush?: () => Promise<boolean> }).__kvFlush?.();
      const store = window.__kvStore;
      const handle = store.openKey<unknown>("acct.aud.v1", []);
      await handle.ready;
      return handle.value() as { kind: string; what: string }[];
    });
    expect(audits[0]).toMatchObject({ kind: "stock", what: `حركة مخزون: ${ITEM} صرف للموقع` });
  });
});

async function openItem(page: Page, name: string): Promise<void> {
  await openScreen(page, "inv");
  await page.getByTestId("item-row").filter({ hasText: name }).click();
  await page.getByTestId("item-view").waitFor();
}

async function toastText(page: Page): Promise<string> {
  const line = page.getByTestId("toast");
  await line.waitFor();
  return line.innerText();
}

describe("stock screens", () => {
  it("a move edited on screen keeps its id and takes the new quantity and direction", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openItem(page, ITEM);
    await page.getByTestId("move-text").fill("توريد من المصنع");
    await page.getByTestId("move-qty").fill("4");
    await page.getByRole("button", { name: "تسجيل الحركة" }).click();
    await page.getByTestId("move-row").filter({ hasText: "توريد من المصنع" }).waitFor();
    const before = (await storedStock(page)).find((i) => i.name === ITEM)!;
    const added = before.m.at(-1)!;
    expect(added).toMatchObject({ qi: 4, qo: 0 });

    await page.getByTestId("move-desc").filter({ hasText: "توريد من المصنع" }).click();
    await page.getByTestId("move-edit-text").fill("صرف للمصنع");
    await page.getByTestId("move-edit-qty").fill("6");
    await page.getByTestId("move-edit-dir").selectOption("out");
    await page.getByTestId("move-edit").getByRole("button", { name: "حفظ" }).click();
    await page.getByTestId("move-row").filter({ hasText: "صرف للمصنع" }).waitFor();
    const after = (await storedStock(page)).find((i) => i.name === ITEM)!;
    expect(after.m.at(-1)).toMatchObject({ id: added.id, t: "صرف للمصنع", qi: 0, qo: 6 });
    await page.getByRole("button", { name: "رجوع للأصناف" }).click();
    await expect(stockBalance(page)).resolves.toBe("14");
  });

  it("a printed label reads back with a barcode reader", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openItem(page, ITEM);
    await page.getByTestId("quick-price").fill("55");
    await page.getByTestId("quick-bc").fill("KV-20261");
    await page.getByTestId("quick-bc").press("Enter");
    await expect
      .poll(async () => (await storedStock(page)).find((i) => i.name === ITEM)?.bc)
      .toBe("KV-20261");

    await page.locator("[data-stock-tab='labels']").click();
    await page.getByTestId("label-count").first().fill("2");
    await page.getByTestId("label-price").selectOption("1");
    await page.evaluate(() => {
      window.print = () => {
        document.body.dataset.printed = document.title;
      };
    });
    await page.getByRole("button", { name: "اطبع 2 ملصق" }).click();
    await expect(page.evaluate(() => document.body.dataset.printed)).resolves.toBe(
      "ملصقات الباركود",
    );

    // On paper only the sheet is left: the form is off it.
    await page.emulateMedia({ media: "print" });
    expect(await page.getByRole("button", { name: "اطبع 2 ملصق" }).isVisible()).toBe(false);
    const labels = page.getByTestId("label");
    await expect(labels.count()).resolves.toBe(2);
    await expect(labels.first().innerText()).resolves.toMatch(
      /أسمنت بورتلاند[\s\S]*KV-20261[\s\S]*55/,
    );
    mkdirSync("test-results", { recursive: true });
    // Pictures of the settled page: a colour transition still running after the switch to
    // print media would leave the bars too faint to read.
    await page
      .getByTestId("label-sheet")
      .screenshot({ path: "test-results/stock-label-sheet.png", animations: "disabled" });
    await labels
      .first()
      .screenshot({ path: "test-results/stock-label.png", animations: "disabled" });
    const read = execFileSync("zbarimg", ["-q", "--raw", "test-results/stock-label.png"]);
    expect(read.toString().trim()).toBe("KV-20261");
  });

  it("the open request of the quick search opens a warehouse, an item and a section", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "inv");
    const [item] = await storedStock(page);
    const send = (detail: object) =>
      page.evaluate((d) => window.dispatchEvent(new CustomEvent("kv-open", { detail: d })), detail);

    await send({ t: "wh", id: "main" });
    await page.getByTestId("wh-view").waitFor();
    await expect(page.getByTestId("wh-item").first().innerText()).resolves.toContain(ITEM);

    await send({ t: "item", id: item!.id });
    await page.getByTestId("item-view").waitFor();
    await expect(page.getByTestId("item-view").locator("h2").first().innerText()).resolves.toBe(
      ITEM,
    );

    await send({ t: "sec", n: "مكسرات" });
    await page.getByTestId("section-view").waitFor();
    await expect(page.getByTestId("section-view").innerText()).resolves.toContain("لوز مقشر");
  });

  it("a ready-made business kind's sections name a new item and give it its section", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "set");
    await page.getByTestId("secx-group").selectOption("fv");
    await page.getByRole("button", { name: "إضافة الأقسام" }).click();
    await expect(toastText(page)).resolves.toContain(
      "اتضافت أقسام: فواكه وخضروات. أقسامك الحالية فضلت زي ما هي.",
    );
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem("acct.secx.v1")!));
    expect((saved as { name: string }[]).map((s) => s.name)).toEqual(
      expect.arrayContaining(["مكسرات", "فواكه", "خضروات"]),
    );

    await openScreen(page, "inv");
    await page.getByTestId("item-name").fill("برتق");
    // The name that starts with the typed text comes before one that only contains it.
    const options = page.getByTestId("name-suggestions").getByRole("option");
    await expect(options.allInnerTexts()).resolves.toEqual([
      expect.stringMatching(/^برتقال\s+فواكه$/),
      expect.stringMatching(/^عصير برتقال\s+مشروبات$/),
    ]);
    await options.first().click();
    await expect(page.getByTestId("item-name").inputValue()).resolves.toBe("برتقال");
    await expect(page.getByTestId("item-sec").inputValue()).resolves.toBe("فواكه");
    await page.getByRole("button", { name: "إضافة الصنف" }).click();
    await page.getByTestId("item-view").waitFor();
    const orange = (await storedStock(page)).find((i) => i.name === "برتقال");
    expect(orange).toMatchObject({ unit: "كيلو", sec: "فواكه", m: [] });

    // Typing a name that is already an item says so and offers to open it.
    await page.getByRole("button", { name: "رجوع للأصناف" }).click();
    await page.getByTestId("item-name").fill("برتقال");
    await expect(page.getByTestId("item-exists").innerText()).resolves.toContain(
      "الصنف ده موجود بالفعل. افتحه من فوق وسجّل عليه حركة بدل ما تكرره.",
    );
  });

  it("every tab of the stock screen shows its title", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "inv");
    mkdirSync("test-results", { recursive: true });
    for (const [tab, title] of [
      ["ov", "ملخص المخزون"],
      ["items", "الأصناف"],
      ["wh", "المخازن"],
      ["moves", "تقرير حركة المخزون"],
      ["count", "اقتراح شراء"],
      ["labels", "ملصقات الباركود"],
    ]) {
      await page.locator(`[data-stock-tab='${tab}']`).click();
      await page.getByRole("heading", { name: title, exact: false }).first().waitFor();
      await page.screenshot({ path: `test-results/stock-${tab}.png`, fullPage: true });
    }
  });

  it("a storekeeper without the deletion permission sees the moves but no editor", async () => {
    const page = await browser.newPage();
    await openApp(page);
    // The test build makes a staff user holding only the stock permission current.
    await page.evaluate(() =>
      localStorage.setItem("kv.e2e.v1", JSON.stringify({ perms: ["inv"] })),
    );
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    try {
      await openItem(page, ITEM);
      await page.getByTestId("move-label").first().waitFor();
      await expect(page.getByTestId("move-row").count()).resolves.toBeGreaterThan(0);
      await expect(page.getByTestId("move-desc").count()).resolves.toBe(0);
      await expect(page.getByTestId("move-table").getByRole("button").count()).resolves.toBe(0);
    } finally {
      await page.evaluate(() => localStorage.removeItem("kv.e2e.v1"));
    }
  });
});
