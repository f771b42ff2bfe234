// Users, roles, the login gate, the delete PIN and the recycle bin in real Chromium against
// the page the host serves, with the real keyed store.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { APP_URL, openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen } from "./appPage";

const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";
/** Set before load, the test build leaves the login gate to the test. */
const GATE_PROBE = "kv.e2e.gate.v1";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

async function openDemo(page: Page): Promise<void> {
  await openScreen(page, "home");
  await page.getByTestId("party-row").filter({ hasText: DEMO }).click();
  await page.waitForSelector("[data-screen='ledger'] [data-testid='ledger-name']");
}

async function confirmDeletion(page: Page, reason: string): Promise<void> {
  await page.getByTestId("delete-reason").fill(reason);
  await page.getByTestId("delete-confirm").click();
  await page.waitForSelector("[data-testid='delete-reason']", { state: "detached" });
}

/** A page whose gate is the real one, on an empty profile. */
async function gatedPage(): Promise<Page> {
  const page = await browser.newPage();
  await page.goto(APP_URL);
  await page.evaluate((key) => {
    localStorage.setItem(key, "1");
    localStorage.removeItem("acct.lockskip.v1");
  }, GATE_PROBE);
  await page.reload();
  await page.getByTestId("gate").waitFor();
  return page;
}

async function logIn(page: Page, user: string, password: string): Promise<void> {
  await page.getByTestId("login-user").fill(user);
  await page.getByTestId("login-pass").fill(password);
  await page.getByRole("button", { name: "دخول", exact: true }).click();
}

async function logOut(page: Page): Promise<void> {
  await openScreen(page, "more");
  await page.getByTestId("more-screen").getByRole("button", { name: "تسجيل خروج" }).click();
  await page.getByRole("heading", { name: "تسجيل الدخول" }).waitFor();
}

describe("the recycle bin", () => {
  it("brings a deleted customer back with every entry and the same balance", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openDemo(page);
    const totals = await page.getByTestId("ledger-totals").textContent();
    const balances = await page.getByTestId("row-balance").allTextContents();
    expect(balances).toHaveLength(3);

    await page.getByRole("button", { name: "حذف هذا العميل" }).click();
    await confirmDeletion(page, "عميل مكرر");
    await openScreen(page, "home");
    await expect(page.getByTestId("party-row").filter({ hasText: DEMO }).count()).resolves.toBe(0);

    await openScreen(page, "bin");
    const card = page.getByTestId("bin-card");
    await expect(card.count()).resolves.toBe(1);
    await expect(card.getByTestId("bin-label").textContent()).resolves.toBe(
      `حساب: ${DEMO} (3 حركة)`,
    );
    await expect(card.textContent()).resolves.toContain("السبب: عميل مكرر");
    await expect(card.textContent()).resolves.toContain("باقي 90 يوم قبل المسح النهائي");
    await card.getByRole("button", { name: "استرجاع" }).click();
    await page.getByText("السلة فاضية. أي حاجة تمسحها هتلاقيها هنا.").waitFor();

    // Kept across a reload, with the same entries and balance.
    await page.evaluate(() => window.__kvStore.flushAllCommitted());
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openDemo(page);
    await expect(page.getByTestId("ledger-totals").textContent()).resolves.toBe(totals);
    await expect(page.getByTestId("row-balance").allTextContents()).resolves.toEqual(balances);
    await openScreen(page, "act");
    await page.getByText(`استرجاع من سلة المحذوفات: حساب: ${DEMO} (3 حركة)`).first().waitFor();
  });
});

describe("the delete PIN", () => {
  it("asks once for two deletions within the unlock time, and refuses a wrong PIN", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "set");
    const section = page.getByTestId("pin-section");
    await section.getByTestId("pin-new").fill("4821");
    await section.getByTestId("pin-again").fill("4821");
    await section.getByRole("button", { name: "تفعيل الرقم السري" }).click();
    await expect(section.getByTestId("pin-section-message").textContent()).resolves.toBe(
      "اتفعّل الرقم السري. من دلوقتي أي حذف أو مسح بيطلبه.",
    );

    await openDemo(page);
    const deleteRow = (text: string) =>
      page
        .locator("[role='row']")
        .filter({ hasText: text })
        .first()
        .getByRole("button", { name: "حذف" });
    await deleteRow("دفعة تجريبية").click();
    await page.getByTestId("delete-reason").fill("اتسجلت غلط");
    await page.getByTestId("delete-confirm").click();
    const dialog = page.getByRole("dialog", { name: "الرقم السري للحذف" });
    await dialog.getByTestId("pin-input").fill("1111");
    await dialog.getByTestId("pin-confirm").click();
    await expect(dialog.getByTestId("pin-message").textContent()).resolves.toBe("الرقم السري غلط.");
    await dialog.getByTestId("pin-input").fill("4821");
    await dialog.getByTestId("pin-input").press("Enter");
    await page.waitForSelector("[data-testid='delete-reason']", { state: "detached" });
    await expect(page.getByTestId("row-balance").count()).resolves.toBe(2);

    await deleteRow("فاتورة تجريبية").click();
    await confirmDeletion(page, "اتسجلت غلط");
    await expect(page.getByTestId("row-balance").count()).resolves.toBe(1);
    await expect(page.getByTestId("pin-input").count()).resolves.toBe(0);
  });
});

describe("the login gate", () => {
  it("sets up an administrator, gives staff only their screens, and locks after five failures", async () => {
    const page = await gatedPage();
    await expect(page.locator("h1").textContent()).resolves.toBe(
      "أهلاً بيك. اعمل حساب المدير لحماية بياناتك",
    );
    await page.getByTestId("setup-user").fill("owner");
    await page.getByTestId("setup-pass").fill("12");
    await page.getByTestId("setup-again").fill("12");
    await page.getByRole("button", { name: "تفعيل القفل" }).click();
    await expect(page.getByTestId("gate-message").textContent()).resolves.toBe(
      "الباسورد لازم يكون 4 حروف أو أرقام على الأقل.",
    );
    await page.getByTestId("setup-pass").fill("owner-pass");
    await page.getByTestId("setup-again").fill("owner-pass");
    await page.getByRole("button", { name: "تفعيل القفل" }).click();
    const code = await page.getByTestId("recovery-code").textContent();
    expect(code).toMatch(/^[A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4}$/);
    // Nothing is stored until the code was noted.
    await expect(page.evaluate(() => localStorage.getItem("acct.users.v1"))).resolves.toBeNull();
    await page.getByRole("button", { name: "حفظت الكود" }).click();
    await page.waitForSelector("html[data-ready='1']");

    // The administrator adds a staff user who may only see the customers.
    await openScreen(page, "usr");
    await page.getByRole("button", { name: "+ إضافة موظف" }).click();
    const form = page.getByTestId("new-staff");
    await form.getByTestId("staff-name").fill("سيد");
    await form.getByTestId("staff-user").fill("sayed");
    await form.getByTestId("staff-pass").fill("sayed-pass");
    await form.getByLabel(/^الكاشير/).uncheck();
    await form.getByLabel(/^العملاء والموردين/).check();
    await form.getByRole("button", { name: "حفظ الموظف" }).click();
    await expect(page.getByTestId("users-message").textContent()).resolves.toBe("تمت إضافة سيد");
    await expect(page.getByTestId("user-row").allTextContents()).resolves.toEqual([
      "المديرownerمدير",
      "سيدsayedموظف",
    ]);
    const adminLinks = await page
      .locator("[data-nav-link]")
      .evaluateAll((links) => links.map((l) => l.getAttribute("data-nav-link")));
    expect(adminLinks).toEqual(expect.arrayContaining(["usr", "set", "cash", "home", "bin"]));
    await logOut(page);

    // Five wrong passwords lock the gate.
    for (let i = 0; i < 4; i++) {
      await logIn(page, "sayed", "wrong");
      await expect(page.getByTestId("gate-message").textContent()).resolves.toBe(
        "اليوزر أو الباسورد غلط، أو الحساب متوقف.",
      );
    }
    await logIn(page, "sayed", "wrong");
    const locked = page.getByTestId("gate-message").filter({ hasText: "محاولات كتير غلط" });
    await expect(locked.textContent()).resolves.toMatch(
      /^محاولات كتير غلط\. استنى 30 ثانية\. \((30|29)\)$/,
    );
    await expect(
      page.getByRole("button", { name: "دخول", exact: true }).isDisabled(),
    ).resolves.toBe(true);

    // A new page load starts the count afresh; the staff user sees only the customers.
    await page.reload();
    await logIn(page, " SAYED ", "sayed-pass");
    await page.waitForSelector("html[data-ready='1']");
    const staffLinks = await page
      .locator("[data-nav-link]")
      .evaluateAll((links) => links.map((l) => l.getAttribute("data-nav-link")));
    expect(staffLinks).toContain("home");
    for (const id of ["usr", "set", "cash", "bin", "act"]) expect(staffLinks).not.toContain(id);
    await openDemo(page);
    await expect(page.getByRole("button", { name: /حذف/ }).count()).resolves.toBe(0);
    await expect(page.getByText("حذف العميل", { exact: true }).count()).resolves.toBe(0);

    // The old recovery code works once, and the new one replaces it.
    await logOut(page);
    await page.getByRole("button", { name: "نسيت الباسورد؟" }).click();
    await page.getByTestId("forgot-code").fill(code!.toLowerCase().replace(/-/g, " "));
    await page.getByTestId("forgot-pass").fill("new-pass");
    await page.getByTestId("forgot-again").fill("new-pass");
    await page.getByRole("button", { name: "تغيير الباسورد بالكود" }).click();
    const fresh = await page.getByTestId("recovery-code").textContent();
    expect(fresh).not.toBe(code);
    await page.getByRole("button", { name: "حفظت الكود" }).click();
    await page.waitForSelector("html[data-ready='1']");
    await logOut(page);
    await logIn(page, "owner", "new-pass");
    await page.waitForSelector("[data-nav-link='usr']");
  });

  it("a damaged user list with the skip flag set offers only the wipe page", async () => {
    const page = await browser.newPage();
    await page.goto(APP_URL);
    await page.evaluate(() => {
      localStorage.setItem("acct.users.v1", '[{"id":"u-1",');
      localStorage.setItem("acct.lockskip.v1", "1");
    });
    await page.reload();
    await page.getByTestId("gate").waitFor();
    await expect(page.getByRole("alert").textContent()).resolves.toContain(
      "قائمة المستخدمين على الجهاز ده تالفة",
    );
    await expect(page.locator("[data-nav-link]").count()).resolves.toBe(0);
    await expect(page.getByTestId("gate").getByRole("button").allTextContents()).resolves.toEqual([
      "صفحة مسح البيانات",
    ]);
    await page.getByRole("button", { name: "صفحة مسح البيانات" }).click();
    const wipe = page.getByRole("button", { name: "مسح البيانات وبدء من جديد" });
    await expect(wipe.isDisabled()).resolves.toBe(true);
    await page.getByTestId("wipe-word").fill(" مسح ");
    await expect(wipe.isDisabled()).resolves.toBe(false);
    // The list is still as it was: nothing was written over it.
    await expect(page.evaluate(() => localStorage.getItem("acct.users.v1"))).resolves.toBe(
      '[{"id":"u-1",',
    );
  });
});
