// Backups in real Chromium against the page the host serves: a plain and an encrypted backup
// file saved (as downloads, there being no desktop host here), then restored onto a fresh
// profile, where the ledger entry, the company branding and the restore point are found.
import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen } from "./appPage";

const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";
const BRAND = { name: "مخزن النور", logo: "data:image/png;base64,iVBORw0KGgo=" };

let first: BrowserSession;
let second: BrowserSession;
beforeEach(async () => {
  first = await openBrowser();
  second = await openBrowser();
});
afterEach(async () => {
  await first.close();
  await second.close();
});

/** Adds an entry to the demo customer and stores a branding record. */
async function enterData(page: Page): Promise<void> {
  await openScreen(page, "home");
  await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
  await page.getByTestId("entry-type").selectOption("pay");
  await page.getByTestId("entry-text").fill("بضاعة الأحد");
  await page.getByTestId("entry-amount").fill("250");
  await page.getByRole("button", { name: "إضافة الحركة" }).click();
  await expect
    .poll(async () => (await page.getByTestId("row-balance").allTextContents()).at(-1))
    .toBe("850 ج عليه");
  await page.evaluate((brand) => {
    localStorage.setItem("acct.brand.v1", JSON.stringify(brand));
  }, BRAND);
}

async function saveBackup(page: Page, password?: string): Promise<{ name: string; text: string }> {
  await openScreen(page, "backup");
  if (password !== undefined) {
    await page.getByLabel("تشفير الملف بكلمة سر").check();
    await page.getByLabel("كلمة السر (6 حروف على الأقل)").fill(password);
  }
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "عمل نسخة احتياطية الآن" }).click();
  const file = await download;
  const path = await file.path();
  await expect(page.locator("[data-part='line']").textContent()).resolves.toBe(
    "تم عمل النسخة وحفظ الملف " +
      (password !== undefined ? "(مشفّر)" : "") +
      " وحفظ نسخة داخل البرنامج.",
  );
  await expect(page.locator("[data-part='points'] li").count()).resolves.toBe(1);
  return { name: file.suggestedFilename(), text: readFileSync(path, "utf8") };
}

async function restoreOnFreshProfile(page: Page, text: string, password?: string): Promise<void> {
  await openApp(page);
  await openScreen(page, "backup");
  await page.getByTestId("backup-file").setInputFiles({
    name: "backup.json",
    mimeType: "application/json",
    buffer: Buffer.from(text, "utf8"),
  });
  if (password !== undefined) {
    await page.getByLabel("اكتب كلمة السر").fill("wrong-pass");
    await page.getByRole("button", { name: "فتح", exact: true }).click();
    await expect(page.locator("[data-part='line']").textContent()).resolves.toBe(
      "كلمة السر غلط أو الملف تالف.",
    );
    await page.getByTestId("backup-file").setInputFiles({
      name: "backup.json",
      mimeType: "application/json",
      buffer: Buffer.from(text, "utf8"),
    });
    await page.getByLabel("اكتب كلمة السر").fill(password);
    await page.getByRole("button", { name: "فتح", exact: true }).click();
  }
  const preview = page.locator("[data-part='preview']");
  await expect(preview.textContent()).resolves.toContain("✓ بصمة السلامة سليمة، الملف ما اتعدّلش");
  await expect(preview.textContent()).resolves.toContain("1 حساب · 4 حركة");
  await page.getByRole("button", { name: "استبدال كل البيانات" }).click();
  // A finished restore opens the dashboard.
  await page.locator("[data-screen='dash']").waitFor();
}

async function expectRestored(page: Page): Promise<void> {
  await openScreen(page, "home");
  await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
  await expect
    .poll(async () => (await page.getByTestId("row-balance").allTextContents()).at(-1))
    .toBe("850 ج عليه");
  const brand = await page.evaluate(() => localStorage.getItem("acct.brand.v1"));
  expect(JSON.parse(brand ?? "null")).toEqual(BRAND);
  // The replace kept the state before it as a point to go back to.
  await openScreen(page, "backup");
  await expect(page.locator("[data-part='points'] li").textContent()).resolves.toContain(
    "تلقائي قبل الاسترجاع (للتراجع)",
  );
}

describe("backup and restore", () => {
  it("saves a plain backup and restores it onto an empty profile", async () => {
    const page = await first.newPage();
    await openApp(page);
    await enterData(page);
    const file = await saveBackup(page);
    expect(file.name).toMatch(/^Kelvora-backup-\d{4}-\d\d-\d\d\.json$/);
    expect(JSON.parse(file.text)).toMatchObject({ kelvora: "backup", fmt: 2, algo: "sha256" });

    const fresh = await second.newPage();
    await restoreOnFreshProfile(fresh, file.text);
    await expectRestored(fresh);
  });

  it("saves an encrypted backup and restores it only with its password", async () => {
    const page = await first.newPage();
    await openApp(page);
    await enterData(page);
    const file = await saveBackup(page, "abc123");
    expect(file.name).toMatch(/-enc\.json$/);
    expect(file.text).not.toContain("بضاعة الأحد");

    const fresh = await second.newPage();
    await restoreOnFreshProfile(fresh, file.text, "abc123");
    await expectRestored(fresh);
  });

  it("the administration tile tells the backup's age and makes one with a press", async () => {
    const page = await first.newPage();
    await openApp(page);
    await openScreen(page, "adm");
    await expect(page.getByTestId("adm-backup-status").textContent()).resolves.toBe(
      "لسه ما عملتش نسخة ملف. اعمل واحدة دلوقتي",
    );
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "اعمل نسخة احتياطية دلوقتي" }).click();
    await download;
    await page.waitForSelector("[data-screen='backup']");
    await openScreen(page, "adm");
    await expect(page.getByTestId("adm-backup-status").textContent()).resolves.toBe(
      "آخر نسخة ملف: النهاردة",
    );
  });
});
