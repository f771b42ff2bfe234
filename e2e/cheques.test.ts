// Cheques in real Chromium against the page the host serves: a cheque received from the demo
// customer waits on its ledger page without touching the balance, then is cleared into a box,
// which credits the customer and fills the box in one posting.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { readKey } from "./appPage";

const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

async function openScreen(page: Page, id: string, title: string): Promise<void> {
  const link = page.locator(`[data-nav-link='${id}']`).first();
  if (await link.isVisible()) {
    await link.click();
  } else {
    await page.keyboard.press("Control+k");
    await page.keyboard.type(title);
    await page.keyboard.press("Enter");
  }
  await page.waitForSelector(`[data-screen='${id}']`);
}

const lastBalance = async (page: Page) =>
  (await page.getByTestId("row-balance").allTextContents()).at(-1);

describe("cheques", () => {
  it("records a cheque, shows it waiting, then clears it into a box", async () => {
    const page = await browser.newPage();
    await openApp(page);

    // A box to clear into.
    await openScreen(page, "cash", "الخزينة والبنوك");
    await page.getByTestId("box-opening").fill("500");
    await page.getByTestId("create-box-button").click();
    await page.getByRole("button", { name: "تأكيد وإنشاء الحساب" }).click();
    await page.getByTestId("box-cards").waitFor();

    // A cheque of 5000 from the demo customer.
    await openScreen(page, "chq", "الشيكات");
    await page.getByTestId("cheque-save").click();
    await page.getByText("اختار العميل أو المورد واكتب مبلغ الشيك").first().waitFor();
    await page.getByTestId("cheque-party").getByTestId("party-list").selectOption("c-seed-1");
    await page.getByTestId("cheque-no").fill("123");
    await page.getByTestId("cheque-bank").fill("بنك مصر");
    await page.getByTestId("cheque-amount").fill("5000");
    await page.getByTestId("cheque-due").fill("25/12/2099");
    await page.getByTestId("cheque-save").click();
    await expect
      .poll(() => page.getByTestId("cheque-totals").textContent())
      .toContain("شيكات واردة معلّقة (لنا): 5,000 ج");
    await expect(page.getByTestId("cheque-list").textContent()).resolves.toContain(
      "وارد من " + DEMO,
    );

    // Waiting, it is on the ledger page for information and the balance is untouched.
    await openScreen(page, "home", "العملاء");
    await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
    await expect
      .poll(() => page.getByTestId("pending-cheques").textContent())
      .toContain("شيك مستلم رقم 123 - بنك مصر - استحقاق 25/12/2099");
    expect(await lastBalance(page)).toBe("1,100 ج عليه");

    // Cleared into the box.
    await openScreen(page, "chq", "الشيكات");
    await page.getByTestId("cheque-list").getByRole("button").first().click();
    await page.getByTestId("cheque-box").selectOption({ label: "الخزينة" });
    await page.getByTestId("cheque-clear").click();
    await page.getByText("تم تسجيل الشيك في الحساب").first().waitFor();
    await expect
      .poll(() => page.getByTestId("cheque-totals").textContent())
      .toContain("شيكات واردة معلّقة (لنا): 0");

    await openScreen(page, "home", "العملاء");
    await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
    await expect.poll(() => lastBalance(page)).toBe("3,900 ج له");
    await expect(page.getByTestId("pending-cheques").count()).resolves.toBe(0);

    const boxes = (await readKey(page, "acct.cash.v1")) as {
      e: { t: string; inn: number; out: number }[];
    }[];
    expect(boxes[0]!.e.map((e) => [e.t, e.inn, e.out])).toEqual([
      ["رصيد افتتاحي", 500, 0],
      ["تحصيل شيك رقم 123 - بنك مصر: " + DEMO, 5000, 0],
    ]);
    const cheques = (await readKey(page, "acct.chq.v1")) as { st: string }[];
    expect(cheques.map((c) => c.st)).toEqual(["c"]);
  });
});
