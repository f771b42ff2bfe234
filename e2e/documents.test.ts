// Documents in real Chromium through the documents screen: the sales invoice issued into the
// ledger, the stock and the box, shown, closed by the back action, deleted through the
// deletion flow with every posting, and the next number; then an expense voucher from the
// treasury's vouchers tab.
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

interface Stored {
  id: string;
  name: string;
  e: { id: string; t: string; db?: number; cr?: number; inn?: number; out?: number }[];
  m?: { id: string; qi: number; qo: number }[];
}
interface StoredDoc {
  id: string;
  no: string;
  total: number;
  eids: string[];
}

const SAMI = { id: "c-sami", name: "سامي", cur: "EGP", e: [] };
const TILL = {
  id: "k-till",
  name: "الخزينة",
  cur: "EGP",
  ty: "cash",
  e: [{ id: "e-open", d: "1/3/2026", t: "رصيد افتتاحي", inn: 5000, out: 0 }],
};

async function start(): Promise<Page> {
  const page = await browser.newPage();
  await openApp(page);
  await writeKeys(page, { "acct.slot1.v1": [SAMI], "acct.cash.v1": [TILL] });
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
  return page;
}

const boxOf = async (page: Page) => ((await readKey(page, "acct.cash.v1")) as Stored[])[0]!;
const docsOf = async (page: Page) => (await readKey(page, "acct.docs.v1")) as StoredDoc[];

async function fillInvoice(page: Page): Promise<void> {
  await page.getByTestId("doc-party").selectOption({ label: "سامي" });
  await page.getByTestId("line-name").fill("أرز");
  await page.getByTestId("line-qty").fill("3");
  await page.getByTestId("line-price").fill("40");
  await page.getByTestId("doc-discount").fill("20.01");
  await page.getByTestId("doc-vat").selectOption({ label: "أضف 14%" });
  await page.getByTestId("doc-paid").fill("50");
  await page.getByTestId("doc-box").selectOption({ label: "الخزينة" });
}

describe("a sales invoice", () => {
  it("is issued, shown, closed by back, deleted with its postings, and its number is not reused", async () => {
    const page = await start();
    await openScreen(page, "docs");
    await expect(page.getByTestId("docs-chooser").textContent()).resolves.toBe(
      "اخترفاتورة بيع جديدةفاتورة شراء جديدةسند قبض جديدسند صرف جديدعرض سعرمرتجع مبيعاتمرتجع مشترياتالسجل",
    );
    await expect(page.getByTestId("doc-save").isDisabled()).resolves.toBe(true);
    await fillInvoice(page);
    await expect(page.getByTestId("doc-panel").innerText()).resolves.toMatch(
      /المجموع\s+120 ج\s+الخصم\s+20.01 ج\s+الضريبة 14%\s+14 ج\s+الإجمالي\s+113.99 ج\s+المتبقي\s+63.99 ج\s+رصيده بعد الفاتورة\s+63.99 ج عليه/,
    );
    await expect(page.getByTestId("doc-stock-hint").innerText()).resolves.toContain(
      "أرز: صنف جديد يتفتح تلقائيا ← -3",
    );
    await page.getByTestId("doc-save").click();
    await page.getByTestId("doc-view").waitFor();
    await expect(page.getByTestId("doc-view").innerText()).resolves.toContain("ف-0001");
    await expect(page.getByTestId("doc-delete").textContent()).resolves.toBe(
      "حذف فاتورة (يلغي القيد من الحساب)",
    );
    await expect(page.getByTestId("doc-convert").textContent()).resolves.toBe(
      "عمل مرتجع مبيعات على الفاتورة دي",
    );

    const [doc] = await docsOf(page);
    expect(doc).toMatchObject({ no: "ف-0001", total: 113.99 });
    const [sami] = (await readKey(page, "acct.slot1.v1")) as Stored[];
    expect(sami!.e.map((e) => [e.t, e.db, e.cr])).toEqual([
      ["فاتورة رقم ف-0001", 113.99, 0],
      ["دفعة على فاتورة ف-0001", 0, 50],
    ]);
    const [rice] = (await readKey(page, "acct.inv.v1")) as Stored[];
    expect(rice).toMatchObject({ name: "أرز", m: [{ id: "mv-" + doc!.id + "-0", qo: 3 }] });
    expect((await boxOf(page)).e.at(-1)).toMatchObject({
      t: "دفعة فاتورة ف-0001 - سامي",
      inn: 50,
    });

    // The shell's back action closes the shown document and leaves the editor, emptied.
    await page.goBack();
    await page.getByTestId("doc-form").waitFor();
    expect(await page.getByTestId("doc-view").count()).toBe(0);

    // Opened again from the register, then deleted through the deletion flow.
    await page.getByTestId("docs-mode-list").click();
    await page.getByText("ف-0001").first().click();
    await page.getByTestId("doc-delete").click();
    await expect(page.getByTestId("doc-delete-warning").textContent()).resolves.toContain(
      "هيتحذف من الحساب كمان.",
    );
    await page.getByTestId("delete-reason").fill("اتسجلت غلط");
    await page.getByTestId("delete-confirm").click();
    await expect.poll(async () => (await docsOf(page)).length).toBe(0);
    expect(((await readKey(page, "acct.slot1.v1")) as Stored[])[0]!.e).toEqual([]);
    expect(await readKey(page, "acct.inv.v1")).toEqual([]);
    expect((await boxOf(page)).e.map((e) => e.id)).toEqual(["e-open"]);

    await page.getByTestId("docs-mode-inv").click();
    await fillInvoice(page);
    await page.getByTestId("doc-save").click();
    await page.getByTestId("doc-view").waitFor();
    await expect.poll(async () => (await docsOf(page)).map((d) => d.no)).toEqual(["ف-0002"]);
  });
});

describe("the treasury's vouchers tab", () => {
  it("offers only the voucher modes and pays an expense without an account out of a box", async () => {
    const page = await start();
    await openScreen(page, "cash");
    await page.getByTestId("tab-vch").click();
    await expect(page.getByTestId("docs-chooser").textContent()).resolves.toBe(
      "اخترسند قبض جديدسند صرف جديدالسجل",
    );
    await page.getByTestId("docs-mode-pay").click();
    await page.getByTestId("doc-recipient").fill("إيجار المحل");
    await page.getByTestId("doc-amount").fill("750");
    await expect(page.getByTestId("doc-save").isDisabled()).resolves.toBe(true);
    await page.getByTestId("doc-box").selectOption({ label: "الخزينة" });
    await page.getByTestId("doc-save").click();
    await page.getByTestId("doc-view").waitFor();
    await expect
      .poll(async () => (await boxOf(page)).e.at(-1))
      .toMatchObject({ t: "سند صرف ص-0001 - إيجار المحل", out: 750 });
    expect(await docsOf(page)).toMatchObject([{ no: "ص-0001", eids: [] }]);
  });

  it("is the treasury clerk's, with reconciliation, and the overview opens it in each mode", async () => {
    const page = await start();
    // The test build makes a staff user holding only the treasury permission current.
    await page.evaluate(() =>
      localStorage.setItem("kv.e2e.v1", JSON.stringify({ perms: ["tre"] })),
    );
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "tre");
    const tabs = page.getByTestId("treasury").getByRole("tablist").first();
    await expect(tabs.getByRole("tab").allTextContents()).resolves.toEqual([
      "نظرة عامة",
      "كشف الخزينة",
      "السندات",
      "الحركات",
      "مطابقة",
    ]);
    await expect(page.getByTestId("docs-chooser").textContent()).resolves.toBe(
      "اخترسند قبض جديدسند صرف جديدالسجل",
    );

    for (const [button, caption, mode] of [
      ["ov-pay", "+ سند صرففلوس خارجة لمورد أو مصروف", "pay"],
      ["ov-rcpt", "+ سند قبضفلوس داخلة من عميل", "rcpt"],
    ] as const) {
      await page.getByTestId("tab-ov").click();
      await expect(page.getByTestId(button).textContent()).resolves.toBe(caption);
      await page.getByTestId(button).click();
      await expect(page.getByTestId("tab-vch").getAttribute("aria-selected")).resolves.toBe("true");
      await expect(
        page.getByTestId("docs-mode-" + mode).getAttribute("aria-selected"),
      ).resolves.toBe("true");
    }
  });
});
