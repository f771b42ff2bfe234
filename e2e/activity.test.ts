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
    // The log is a large key: give its 150 ms write time to land.
    await page.waitForTimeout(800);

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
});
