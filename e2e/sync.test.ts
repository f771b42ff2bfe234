// The synchronisation screen in a plain browser: without the host's relay the page offers no
// synchronisation, says where it works, and shows no connection indicator. Synchronisation
// itself, through the host's relay, is tried in the host's own window (the WebKit suite).
import { afterAll, beforeAll, expect, it } from "vitest";
import { openScreen } from "./appPage";
import { openApp, openBrowser, type BrowserSession } from "./browser";

let browser: BrowserSession;
beforeAll(async () => {
  browser = await openBrowser();
});
afterAll(async () => {
  await browser.close();
});

it("without a relay the screen points to the installed apps and the header has no indicator", async () => {
  const page = await browser.newPage();
  await openApp(page);
  await openScreen(page, "sync");
  const screen = page.getByTestId("sync-screen");
  await expect.poll(() => screen.innerText()).toContain("متاحة في التطبيقات المثبتة");
  expect(await screen.innerText()).toContain(
    "المزامنة شغالة في تطبيق الموبايل وبرنامج الكمبيوتر. الصفحة دي (النسخة على الويب) ما بتدعمهاش. استخدم النسخة الاحتياطية والدمج.",
  );
  expect(
    await page.getByRole("button", { name: "تسجيل الدخول بجوجل وتفعيل المزامنة" }).count(),
  ).toBe(0);
  expect(await page.getByTestId("sync-indicator").count()).toBe(0);
});
