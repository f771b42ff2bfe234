import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { APP_URL, openBrowser, type BrowserSession, type Page } from "./browser";

const PROBE = "kv.e2e.v1";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

async function loadWithPlan(page: Page, plan: Record<string, unknown>): Promise<void> {
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [
    PROBE,
    JSON.stringify(plan),
  ] as const);
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
}

describe("the activity screen", () => {
  it("shows the login and the logout of a user, chained, after a reload", async () => {
    const page = await browser.newPage();
    await page.goto(APP_URL);
    await page.waitForSelector("html[data-ready='1']");

    // A staff user is current: the main screen writes the login, the More screen's
    // logout button writes the logout.
    await loadWithPlan(page, { perms: ["parties"] });
    await page.locator("[data-nav-link='more']").first().click();
    await page.getByTestId("more-screen").getByRole("button", { name: "تسجيل خروج" }).click();
    // The log is a large key, written after a short delay: wait until it is committed.
    await page.evaluate(() => (window as { __kvFlush?: () => Promise<boolean> }).__kvFlush?.());

    // Without a user every screen is allowed, the administrators-only log included.
    await loadWithPlan(page, {});
    await page.locator("[data-nav-link='act']").click();
    const screen = page.getByTestId("activity-screen");
    await screen.getByTestId("chain-status").waitFor();
    expect(await screen.getByTestId("chain-status").textContent()).toBe(
      "السجل سليم: 2 عملية متسلسلة ومفيش أي تعديل أو نقص.",
    );
    const rows = screen.getByTestId("log-row");
    expect(await rows.count()).toBe(2);
    expect(await rows.nth(0).textContent()).toContain("تسجيل خروج");
    expect(await rows.nth(0).textContent()).toContain("موظف تجربة · دخول وخروج");
    expect(await rows.nth(1).textContent()).toContain("تسجيل دخول");
    expect(await screen.getByTestId("activity-result").textContent()).toBe("النتيجة (2)");
    // Read only: a record carries no control at all.
    expect(await rows.locator("button, input, a").count()).toBe(0);

    // A category without records leaves the empty text.
    await screen.getByRole("button", { name: "حذف", exact: true }).click();
    await screen.getByText("مفيش عمليات بالشكل ده.").waitFor();

    // The audit screen is empty until something is deleted.
    await page.locator("[data-nav-link='aud']").click();
    await page.getByTestId("audit-screen").getByText("مفيش حاجة اتحذفت لسه.").waitFor();
  });

  it("runs a deletion through the prompt: a reason, then the audit record, removal and sentence together", async () => {
    const page = await browser.newPage();
    await page.goto(APP_URL);
    await page.waitForSelector("html[data-ready='1']");
    await page.evaluate(() =>
      localStorage.setItem("kv.e2e.items.v1", JSON.stringify(["فاتورة 1", "فاتورة 2"])),
    );
    await loadWithPlan(page, { deletion: "asg" });
    await page.locator("[data-nav-link='asg']").click();
    const dialog = page.getByRole("dialog");
    const reason = dialog.getByTestId("delete-reason");
    const confirm = dialog.getByTestId("delete-confirm");

    // Cancelling leaves everything as it was.
    await page.getByRole("button", { name: "احذف فاتورة 1" }).click();
    expect(await dialog.getByRole("heading").textContent()).toBe("تأكيد الحذف");
    expect(await dialog.getByText("سبب حذف العنصر (إجباري)").count()).toBe(1);
    expect(await reason.getAttribute("placeholder")).toBe("مثال: اتسجلت غلط / مكررة / رجوع بضاعة");
    expect(await reason.getAttribute("maxlength")).toBe("200");
    expect(await reason.evaluate((el) => el === document.activeElement)).toBe(true);
    await dialog.getByRole("button", { name: "إلغاء" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(await page.getByTestId("probe-outcome").textContent()).toBe("not done");
    expect(await page.evaluate(() => localStorage.getItem("acct.aud.v1"))).toBeNull();

    // Two characters (spaces aside) keep the confirm button disabled; three enable it.
    await page.getByRole("button", { name: "احذف فاتورة 1" }).click();
    for (const [typed, enabled] of [
      ["اه", false],
      ["  اه   ", false],
      ["  مكررة  ", true],
    ] as const) {
      await reason.fill(typed);
      expect(await confirm.isEnabled()).toBe(enabled);
    }
    await confirm.click();
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("probe-outcome").getByText("done", { exact: true }).waitFor();
    expect(await page.getByTestId("probe-items").textContent()).not.toContain("فاتورة 1");
    await page.evaluate(() => (window as { __kvFlush?: () => Promise<boolean> }).__kvFlush?.());
    // The audit record, with the trimmed reason, landed with the removal.
    const newest = await page.evaluate(() => {
      const audits = JSON.parse(localStorage.getItem("acct.aud.v1") ?? "[]") as unknown[];
      return audits[0];
    });
    expect(newest).toMatchObject({ why: "مكررة", what: "عنصر تجربة فاتورة 1" });

    // After a reload both records are there.
    await loadWithPlan(page, { deletion: "asg" });
    await page.locator("[data-nav-link='act']").click();
    const screen = page.getByTestId("activity-screen");
    await screen.getByTestId("chain-status").waitFor();
    const rows = screen.getByTestId("log-row");
    expect(await rows.count()).toBe(2);
    const texts = await rows.allTextContents();
    expect(texts.some((t) => t.startsWith("حذف عنصر تجربة: فاتورة 1"))).toBe(true);
    expect(texts.some((t) => t.startsWith("عنصر تجربة فاتورة 1السبب: مكررة"))).toBe(true);
    expect(await screen.getByTestId("activity-counters").textContent()).toBe(
      "2كل العمليات2حذف0دخول وخروج",
    );

    await page.locator("[data-nav-link='aud']").click();
    const cards = page.getByTestId("audit-screen").getByTestId("audit-card");
    expect(await cards.count()).toBe(1);
    // What, the kind label and the local time (no user was logged in), then the reason.
    expect(await cards.first().textContent()).toMatch(
      /^عنصر تجربة فاتورة 1مستند · [^·]+السبب: مكررة$/,
    );
  });
});
