// Dues and collection reminders in real Chromium against the page the host serves: an
// instalment plan for the demo customer, one instalment closed with posting into a box, and
// a late customer in the reminders queue with a WhatsApp link to the right number.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { readKey, writeKeys } from "./appPage";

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

function todayText(): string {
  const now = new Date();
  return `${now.getDate()}/${now.getMonth() + 1}/${now.getFullYear()}`;
}

describe("dues", () => {
  it("makes an instalment plan, shows it in the book and closes one into a box", async () => {
    const page = await browser.newPage();
    await openApp(page);

    await openScreen(page, "cash", "الخزينة والبنوك");
    await page.getByTestId("box-opening").fill("500");
    await page.getByTestId("create-box-button").click();
    await page.getByRole("button", { name: "تأكيد وإنشاء الحساب" }).click();
    await page.getByTestId("box-cards").waitFor();

    await openScreen(page, "due", "مواعيد التحصيل");
    await page.getByTestId("due-new").click();
    await page.getByTestId("due-party").getByTestId("party-list").selectOption("c-seed-1");
    await page.getByTestId("due-kind").selectOption("plan");
    await page.getByTestId("due-amount").fill("900");
    await page.getByTestId("due-date").fill(todayText());
    await page.getByTestId("due-count").fill("3");
    await expect
      .poll(() => page.getByTestId("due-preview").textContent())
      .toContain("3 قسط × 300ج");
    await page.getByTestId("due-save").click();
    await page.getByText("اتعمل جدول التقسيط: 3 قسط.").first().waitFor();

    const cards = page.getByTestId("due-card");
    await expect.poll(() => cards.count()).toBe(3);
    expect(await cards.first().textContent()).toContain("قسط 1 من 3");
    expect(await cards.first().getAttribute("data-state")).toBe("today");
    expect(await page.getByTestId("due-plans").textContent()).toContain("0 من 3 اتسددت");
    expect(await page.getByTestId("dues-bell").getAttribute("aria-label")).toBe("مواعيد مستحقة: 1");

    await cards.first().getByRole("button").first().click();
    await page.getByTestId("due-close").click();
    await page.getByTestId("due-close-box").selectOption({ label: "الخزينة" });
    await page.getByTestId("due-close-confirm").click();
    await page.getByText("تم تسجيله وترحيله لحساب العميل.").first().waitFor();
    await expect.poll(() => cards.count()).toBe(2);
    await page.getByTestId("dues-bell").waitFor({ state: "detached" });

    await openScreen(page, "home", "العملاء");
    await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
    await expect.poll(() => lastBalance(page)).toBe("800 ج عليه");

    const boxes = (await readKey(page, "acct.cash.v1")) as {
      e: { t: string; inn: number }[];
    }[];
    expect(boxes[0]!.e.map((e) => [e.t, e.inn])).toEqual([
      ["رصيد افتتاحي", 500],
      ["قبض من " + DEMO + ": تحصيل (من دفتر المواعيد)", 300],
    ]);
    const dues = (await readKey(page, "acct.due.v1")) as { st: string; posted?: boolean }[];
    expect(dues.map((d) => [d.st, d.posted])).toEqual([
      ["d", true],
      ["p", undefined],
      ["p", undefined],
    ]);
  });

  it("queues a late customer with a WhatsApp link to its number", async () => {
    const page = await browser.newPage();
    await openApp(page);
    const year = new Date().getFullYear() - 1;
    await writeKeys(page, {
      "acct.slot1.v1": [
        {
          id: "c-late",
          name: "سعاد محمود",
          cur: "EGP",
          ph: "01012345678",
          e: [{ id: "e-1", d: `1/3/${year}`, t: "فاتورة", db: 1100, cr: 0, qi: 0, qo: 0, p: 0 }],
        },
      ],
      "acct.set.v1": { ct: { def: 30, dok: true } },
    });
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");

    await openScreen(page, "coll", "تنبيهات التحصيل");
    await expect.poll(() => page.getByTestId("coll-count").textContent()).toBe("1 مستحق · 1 متأخر");
    const card = page.getByTestId("reminder-card");
    expect(await card.textContent()).toContain("سعاد محمود");
    const text = await card.getByTestId("reminder-text").inputValue();
    expect(text.split("\n")[1]).toMatch(
      /^المبلغ 1,100 ج متأخر عن موعد 31\/3\/\d{4} \(متأخر \d+ يوم\)/,
    );

    await card.getByTestId("reminder-wa").click();
    expect(await card.getByTestId("reminder-check").textContent()).toContain(
      "إلى: سعاد محمود · +201012345678",
    );
    const link = card.getByTestId("reminder-wa-link");
    expect(await link.getAttribute("href")).toBe(
      "https://wa.me/201012345678?text=" + encodeURIComponent(text),
    );
    await link.click();
    await card.getByText("اتبعتله تذكير النهاردة ✓").waitFor();
    const settings = (await readKey(page, "acct.set.v1")) as {
      ct: { lg: { c: string; k: string; tn: string }[] };
    };
    expect(settings.ct.lg.map((e) => [e.c, e.k, e.tn])).toEqual([["c-late", "wa", "s"]]);
  });
});
