// The treasury in real Chromium against the page the host serves: a box opened with its
// balance, a ledger payment received into it, the cash count, a pasted batch and the box's
// deletion through the deletion flow, with what the store keeps after a reload.
import { readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession } from "./browser";
import { openScreen, readKey } from "./appPage";

const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";
const FIXTURES = new URL("../app/readers/fixtures/", import.meta.url);
const SHOTS = "test-results/";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

interface StoredBox {
  name: string;
  e: { t: string; inn: number; out: number; le?: string; cat?: string }[];
}

describe("the treasury", () => {
  it("opens a box, takes a ledger payment into it, counts it, posts a pasted batch and deletes it", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "cash");
    await expect(page.getByText("ابدأ بخزنتك الأولى").count()).resolves.toBe(1);
    await page.getByTestId("box-opening").fill("500");
    await page.getByTestId("create-box-button").click();
    await expect(page.getByTestId("create-confirm-text").textContent()).resolves.toBe(
      "هيتم إنشاء «الخزينة» برصيد افتتاحي 500 ج بتاريخ النهارده. تقدر تعدّله أو تحذفه بعدين.",
    );
    await page.getByRole("button", { name: "تأكيد وإنشاء الحساب" }).click();
    await page.getByTestId("box-cards").waitFor();
    await expect(page.getByTestId("box-cards").textContent()).resolves.toContain("500 ج");

    // A payment from the demo customer received into the box.
    await openScreen(page, "home");
    await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
    await page.getByTestId("entry-type").selectOption("pay");
    await page.getByTestId("entry-text").fill("دفعة");
    await page.getByTestId("entry-amount").fill("300");
    await expect(page.getByText("استلمتها في حساب (اختياري)").count()).resolves.toBe(1);
    await page.getByTestId("entry-box").selectOption({ label: "الخزينة" });
    await page.getByRole("button", { name: "إضافة الحركة" }).click();
    await expect
      .poll(async () => (await page.getByTestId("row-balance").allTextContents()).at(-1))
      .toBe("800 ج عليه");

    await openScreen(page, "cash");
    await expect(page.getByTestId("today-moves").textContent()).resolves.toContain(
      "قبض من " + DEMO + ": دفعة",
    );
    const [box] = (await readKey(page, "acct.cash.v1")) as (StoredBox & { id: string })[];
    expect(box!.e.map((e) => [e.t, e.inn, e.out])).toEqual([
      ["رصيد افتتاحي", 500, 0],
      ["قبض من " + DEMO + ": دفعة", 300, 0],
    ]);
    expect(box!.e[1]!.le).toMatch(/^e-/);
    await page.getByTestId("count-" + box!.id).fill("750");
    await expect(page.getByTestId("count-result-" + box!.id).textContent()).resolves.toBe(
      "عجز 50 ج",
    );

    // A pasted batch of two outflows, posted at once.
    await page.getByTestId("tab-acc").click();
    await page.getByTestId("batch-paste").fill("نولون شحن 500\nعمال 1200");
    await page.getByTestId("batch-paste-add").click();
    await expect(page.getByTestId("batch-rows").locator("li").count()).resolves.toBe(2);
    await page.getByTestId("batch-post").click();
    await expect.poll(() => page.getByTestId("acc-balance").textContent()).toBe("-900 ج");

    // Deleting the box goes through the deletion prompt and leaves an audit record.
    await page.getByTestId("delete-box").click();
    await page.getByTestId("delete-reason").fill("حساب تجربة");
    await page.getByRole("button", { name: "تأكيد الحذف" }).click();
    await expect
      .poll(async () => ((await readKey(page, "acct.cash.v1")) as unknown[]).length)
      .toBe(0);
    const audit = (await readKey(page, "acct.aud.v1")) as { kind: string; what: string }[];
    expect(audit.at(-1)).toMatchObject({ kind: "cash", what: "حذف حساب خزينة الخزينة" });
  });

  it("imports a LibreOffice .xls twice, exports the sheet and imports that back, prints the movements", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "cash");
    await page.getByTestId("box-opening").fill("500");
    await page.getByTestId("create-box-button").click();
    await page.getByRole("button", { name: "تأكيد وإنشاء الحساب" }).click();
    await page.getByTestId("box-cards").waitFor();
    await page.getByTestId("tab-sh").click();
    const entries = async () => ((await readKey(page, "acct.cash.v1")) as StoredBox[])[0]!.e;
    const importFile = async (
      file: string | { name: string; mimeType: string; buffer: Buffer },
    ) => {
      await page
        .getByTestId("import-file")
        .setInputFiles(typeof file === "string" ? fileURLToPath(new URL(file, FIXTURES)) : file);
      const preview = page.getByTestId("import-preview");
      await preview.waitFor();
      const text = await preview.textContent();
      await page.getByTestId("import-add").click();
      await page.getByRole("button", { name: "تأكيد وإضافة" }).click();
      await preview.waitFor({ state: "detached" });
      return text;
    };

    await expect(importFile("bank.xls")).resolves.toContain("4 صف مفهوم، 4 جديد، 0 مكرر");
    await expect.poll(async () => (await entries()).length).toBe(5);
    expect((await entries()).slice(1).map((e) => [e.t, e.inn, e.out])).toEqual([
      ["إيداع نقدي", 1000.5, 0],
      ["رسوم & عمولة", 0, 15],
      ["تحويل من الخزينة", 250, 0],
      ["فوايد", 0.3, 0],
    ]);
    await expect(importFile("bank.xls")).resolves.toContain("4 صف مفهوم، 0 جديد، 4 مكرر");
    await page.screenshot({ path: SHOTS + "cash-sheet.png", fullPage: true });

    // The sheet's own workbook comes back as duplicates only.
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByTestId("sheet-excel").click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^كشف-الخزينة-\d{4}-\d{2}-\d{2}\.xls$/);
    const exported = await readFile((await download.path())!);
    await expect(
      importFile({
        name: download.suggestedFilename(),
        mimeType: "application/vnd.ms-excel",
        buffer: exported,
      }),
    ).resolves.toContain("5 صف مفهوم، 0 جديد، 5 مكرر");
    expect(await entries()).toHaveLength(5);

    // Printing marks the page for the duration of the print, then unmarks it.
    await page.getByTestId("tab-mov").click();
    await page.getByTestId("mov-period").selectOption("a");
    await page.evaluate(() => {
      window.print = () => {
        document.body.dataset.printed = document.documentElement.className;
      };
    });
    await page.getByTestId("mov-print").click();
    await expect
      .poll(() => page.locator("body").getAttribute("data-printed"))
      .toContain("pay-print");
    await expect
      .poll(() => page.evaluate(() => document.documentElement.classList.contains("pay-print")))
      .toBe(false);
    await expect(page.getByTestId("mov-heading").textContent()).resolves.toContain(
      "تقرير حركة الخزينةكل الفترات",
    );
    await page.screenshot({ path: SHOTS + "cash-movements.png", fullPage: true });
    await page.emulateMedia({ media: "print" });
    await page.screenshot({ path: SHOTS + "cash-movements-print.png", fullPage: true });
    await page.emulateMedia({ media: "screen" });

    await openScreen(page, "tre");
    await page.screenshot({ path: SHOTS + "cash-tre.png", fullPage: true });
    await openScreen(page, "exp");
    await page.getByTestId("expense-amount").fill("250");
    await page.getByRole("button", { name: "سجّل المصروف" }).click();
    await expect
      .poll(() => page.getByTestId("toast").allTextContents())
      .toContainEqual(expect.stringContaining("اتسجل مصروف 250 ج (مرتبات وعمال) من الخزينة."));
    await expect(page.getByTestId("expense-totals").textContent()).resolves.toContain("250");
    await page.screenshot({ path: SHOTS + "cash-exp.png", fullPage: true });
  });
});
