import { mkdirSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { APP_URL, openApp, openBrowser, type BrowserSession, type Page } from "./browser";

const PROBE = "kv.e2e.v1";
const ERROR_TOAST = 'حصل خطأ في البرنامج. افتح "مركز الفحص والصحة" من المزيد لتفاصيله.';

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

/**
 * Opens the app once, stores the given keys, and loads it again with them. With `clock` the
 * page's timers and clock are the test's to move forward, so time-guarded steps need no sleep.
 */
async function openSeeded(
  local: Record<string, unknown>,
  session: Record<string, string> = {},
  { clock = false } = {},
): Promise<Page> {
  const page = await browser.newPage();
  if (clock) await page.clock.install();
  await page.goto(APP_URL);
  await page.evaluate(
    ([l, s]) => {
      for (const [k, v] of Object.entries(l)) localStorage.setItem(k, JSON.stringify(v));
      for (const [k, v] of Object.entries(s)) sessionStorage.setItem(k, v);
    },
    [local, session] as const,
  );
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
  return page;
}

const shownScreen = (page: Page) => page.locator("[data-screen]").getAttribute("data-screen");

const back = (page: Page) => page.getByTestId("back");

// The back button is enabled by a 300 ms check, and back presses closer than 300 ms to the last
// one are ignored: the page's clock is moved past both.
const pastBackGuards = (page: Page) => page.clock.runFor(350);

async function pressBack(page: Page) {
  await pastBackGuards(page);
  await back(page).click();
}

/** Resolves once the page saw its next history pop. */
async function nextPop(page: Page) {
  await page.evaluate(() => {
    const popped = new Promise<void>((resolve) =>
      addEventListener("popstate", () => resolve(), { once: true }),
    );
    (window as unknown as { __kvPopped?: Promise<void> }).__kvPopped = popped;
  });
  return () =>
    page.evaluate(() => (window as unknown as { __kvPopped?: Promise<void> }).__kvPopped);
}

describe("the start screen", () => {
  it.each<[string, Record<string, unknown>, string, string]>([
    [
      "a treasury-only user lands on the treasury",
      { perms: ["tre"], screens: ["tre", "pos", "docs", "home"] },
      "tre",
      "الخزنة",
    ],
    [
      "a cashier lands on the cashier screen",
      { perms: ["pos"], screens: ["tre", "pos", "home"] },
      "pos",
      "الكاشير",
    ],
    [
      "no allowed screen of the fallback list gives More",
      { perms: ["asg"], screens: ["tre", "pos", "home"] },
      "more",
      "المزيد",
    ],
    ["without a user the dashboard shows, without a breadcrumb", { screens: ["home"] }, "dash", ""],
  ])("%s", async (_case, plan, screen, crumb) => {
    const page = await openSeeded({ [PROBE]: plan });
    expect(await shownScreen(page)).toBe(screen);
    if (crumb) expect(await page.getByTestId("breadcrumb").textContent()).toBe(crumb);
    else expect(await page.getByTestId("breadcrumb").count()).toBe(0);
    if (plan.perms) {
      // Administrators-only screens are not offered to a staff user.
      expect(await page.locator("[data-nav-link='hc']").count()).toBe(0);
    }
  });

  it("the real application starts on its first start-list screen, the dashboard", async () => {
    const page = await browser.newPage();
    await openApp(page);
    expect(await shownScreen(page)).toBe("dash");
    expect(await page.locator("[data-nav-link='hc']").textContent()).toBe("مركز الفحص والصحة");
    expect(await page.getByTestId("header-subtitle").textContent()).toBe("كلفورا · 1 عميل، 0 مورد");
  });
});

describe("the back stack", () => {
  it("back closes an item view, then returns to the previous screen", async () => {
    const page = await openSeeded({ [PROBE]: { screens: ["home", "wgh"] } }, {}, { clock: true });
    const start = await shownScreen(page);
    await page.locator("[data-nav-link='wgh']").click();
    expect(await shownScreen(page)).toBe("wgh");
    await page.getByRole("button", { name: "افتح العنصر" }).click();
    await page.getByTestId("probe-item").waitFor();
    await pressBack(page);
    await page.getByTestId("probe-item").waitFor({ state: "detached" });
    expect(await shownScreen(page)).toBe("wgh");
    await pastBackGuards(page);
    await page.keyboard.press("Alt+ArrowLeft");
    await page.waitForFunction((id) => document.querySelector(`[data-screen='${id}']`), start);
    await pastBackGuards(page);
    await expect.poll(() => back(page).isDisabled()).toBe(true);
  });

  it("a dialog closed by its own button consumes one history state; the next back goes to the previous screen", async () => {
    const page = await openSeeded({ [PROBE]: { screens: ["home", "wgh"] } }, {}, { clock: true });
    const start = await shownScreen(page);
    const states = await page.evaluate(() => history.length);
    await page.locator("[data-nav-link='wgh']").click();
    await page.getByRole("button", { name: "افتح نافذة" }).click();
    await page.getByTestId("probe-dialog").waitFor();
    expect(await page.evaluate(() => history.length)).toBe(states + 2);
    // The dialog gives its history state back: one pop, which must not leave the screen.
    const popped = await nextPop(page);
    await page.getByRole("button", { name: "تمام" }).click();
    await page.getByTestId("probe-dialog").waitFor({ state: "detached" });
    await popped();
    expect(await shownScreen(page)).toBe("wgh");
    await pressBack(page);
    await page.waitForFunction((id) => document.querySelector(`[data-screen='${id}']`), start);
    // Nothing stale is left: one more press finds the stack empty and changes nothing.
    await pastBackGuards(page);
    await expect.poll(() => back(page).isDisabled()).toBe(true);
    expect(await page.evaluate(() => history.state)).toBeNull();
  });
});

describe("Escape", () => {
  it("closes only the top-most of two open panels", async () => {
    const page = await openSeeded({ [PROBE]: { screens: ["home", "wgh"] } });
    await page.locator("[data-nav-link='wgh']").click();
    await page.getByRole("button", { name: "افتح العنصر" }).click();
    await page.getByTestId("probe-item").waitFor();
    // The drawer's backdrop covers the screen; the dialog opens over it from the screen's button.
    await page
      .getByRole("button", { name: "افتح نافذة" })
      .evaluate((b) => (b as HTMLElement).click());
    await page.getByTestId("probe-dialog").waitFor();
    await page.keyboard.press("Escape");
    await page.getByTestId("probe-dialog").waitFor({ state: "detached" });
    expect(await page.getByTestId("probe-item").isVisible()).toBe(true);
    await page.keyboard.press("Escape");
    await page.getByTestId("probe-item").waitFor({ state: "detached" });
    expect(await shownScreen(page)).toBe("wgh");
  });
});

describe("error capture", () => {
  it("a burst of twenty errors within four seconds leaves one record and the toast", async () => {
    const page = await openSeeded({ [PROBE]: {} });
    await page.evaluate(() => {
      setTimeout(() => {
        throw new Error("ResizeObserver loop completed with undelivered notifications.");
      }, 0);
      for (let i = 0; i < 20; i++)
        setTimeout(
          () => {
            throw new Error(`boom ${i}`);
          },
          50 + i * 150,
        );
    });
    const toastLine = page.getByTestId("toast");
    await toastLine.waitFor();
    expect(await toastLine.innerText()).toContain(ERROR_TOAST);
    // The burst is over once its last error is the last one recorded.
    await page.waitForFunction(() =>
      /^boom 19 @/.test(JSON.parse(localStorage.getItem("acct.lasterr.v1") ?? "{}").m ?? ""),
    );
    // The toast clears itself after its time.
    await toastLine.waitFor({ state: "detached" });
    const stored = await page.evaluate(() => ({
      errs: JSON.parse(localStorage.getItem("acct.errs.v1") ?? "null"),
      last: JSON.parse(localStorage.getItem("acct.lasterr.v1") ?? "null"),
    }));
    expect(stored.errs).toHaveLength(1);
    expect(stored.errs[0].m).toBe("boom 0");
    expect(stored.last.m).toMatch(/^boom 19 @/);
    await page.locator("[data-nav-link='hc']").click();
    await page.getByText("أخطاء حصلت في البرنامج (1)").waitFor();
    expect(await page.getByTestId("error-list").locator("li").count()).toBe(1);
  });

  it("a screen that fails to draw shows the recovery screen; رجوع brings the main screen back with data untouched", async () => {
    const settings = { vat: 14, company: { name: "شركة النور" } };
    const page = await openSeeded(
      { [PROBE]: { screens: ["home", "wgh"], throws: ["wgh"] }, "acct.set.v1": settings },
      { "kv.bk.go": "1" },
    );
    const start = await shownScreen(page);
    await page.locator("[data-nav-link='wgh']").click();
    const failure = page.getByTestId("render-failure");
    await failure.waitFor();
    expect(await failure.getByRole("heading").textContent()).toBe("حصلت مشكلة في الشاشة دي");
    expect(await failure.innerText()).toContain(
      "بياناتك سليمة ومتحفظة زي ما هي. دوس رجوع وكمّل شغل.",
    );
    expect(await failure.locator("pre").textContent()).toBe("probe screen wgh failed to draw");
    await failure.getByRole("button", { name: "رجوع" }).click();
    await page.waitForFunction((id) => document.querySelector(`[data-screen='${id}']`), start);
    const after = await page.evaluate(() => ({
      set: JSON.parse(localStorage.getItem("acct.set.v1") ?? "null"),
      tab: sessionStorage.getItem("kv.bk.go"),
      last: JSON.parse(localStorage.getItem("acct.lasterr.v1") ?? "null"),
    }));
    expect(after.set).toEqual(settings);
    expect(after.tab).toBeNull();
    expect(after.last.m).toMatch(/^render: /);
  });

  it("a screen that fails on every draw still leaves a way to the backup screen and its restore points", async () => {
    const page = await openSeeded({ [PROBE]: { screens: ["home", "wgh"], throws: ["wgh"] } });
    await page.locator("[data-nav-link='wgh']").click();
    const failure = page.getByTestId("render-failure");
    await failure.waitFor();
    await failure.getByTestId("render-failure-backup").click();
    await page.waitForSelector("[data-screen='backup']");
    await page.getByText(/نقاط الاسترجاع \(\d+\)/).waitFor();
  });
});

describe("the error section of the health screen", () => {
  it("lists the first 15 of the recorded errors and clears the list", async () => {
    const errs = Array.from({ length: 20 }, (_, i) => ({
      t: 1_700_000_000_000 - i * 60_000,
      m: `خطأ ${i + 1}`,
    }));
    const page = await openSeeded({ [PROBE]: {}, "acct.errs.v1": errs });
    await page.locator("[data-nav-link='hc']").click();
    await page.getByText("أخطاء حصلت في البرنامج (20)").waitFor();
    const rows = page.getByTestId("error-list").locator("li");
    expect(await rows.count()).toBe(15);
    expect(await rows.first().innerText()).toContain("خطأ 1");
    await page.getByRole("button", { name: "امسح سجل الأخطاء" }).click();
    await page.getByText("ما حصلش أي خطأ اتسجل.").waitFor();
    expect(await page.getByText("أخطاء حصلت في البرنامج (0)").count()).toBe(1);
    expect(await page.evaluate(() => localStorage.getItem("acct.errs.v1"))).toBe("[]");
  });
});

describe("inside the phone shell", () => {
  it("a back press at the root asks for a second one, which exits", async () => {
    await browser.context.addInitScript(() => {
      const w = window as unknown as { kelvorAndroid: unknown; exits: number };
      w.exits = 0;
      w.kelvorAndroid = { save: () => undefined, exit: () => w.exits++ };
    });
    const page = await browser.newPage();
    await openApp(page);
    const root = await shownScreen(page);
    const exits = () => page.evaluate(() => (window as unknown as { exits: number }).exits);
    await page.evaluate(() => history.back());
    await page.getByText("اضغط رجوع مرة تانية للخروج من البرنامج.").waitFor();
    expect(await exits()).toBe(0);
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => (window as unknown as { exits: number }).exits === 1);
    expect(await shownScreen(page)).toBe(root);
  });
});

describe("keyboard shortcuts", () => {
  it("Ctrl+K and / focus the quick search; Alt+1 and Alt+2 open the first links", async () => {
    const page = await openSeeded({ [PROBE]: { screens: ["home", "wgh", "hr"] } });
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute("data-testid"));
    await page.keyboard.press("Control+k");
    expect(await focused()).toBe("quick-search");
    await page.keyboard.type("/");
    expect(await page.getByTestId("quick-search").inputValue()).toBe("/");
    await page.keyboard.press("Control+k");
    await page.keyboard.type("شؤون الموظفين");
    await page.keyboard.press("Enter");
    expect(await shownScreen(page)).toBe("hr");
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    const links = await page
      .locator("[data-nav-link]")
      .evaluateAll((all) => all.slice(0, 2).map((link) => link.getAttribute("data-nav-link")));
    await page.keyboard.press("Alt+2");
    expect(await shownScreen(page)).toBe(links[1]);
    await page.keyboard.press("Alt+1");
    expect(await shownScreen(page)).toBe(links[0]);
    await page.keyboard.press("/");
    expect(await focused()).toBe("quick-search");
  });
});

describe("the More screen", () => {
  it("stars a screen into the favourites and keeps it after a reload", async () => {
    const page = await openSeeded({ [PROBE]: { screens: ["home", "wgh"] } });
    await page.locator("[data-nav-link='more']").click();
    const more = page.getByTestId("more-screen");
    await more.getByText("اضغط النجمة ☆ على أي قسم عشان يظهر هنا فوق وتوصله بسرعة.").waitFor();
    await more.getByRole("button", { name: "ضيف مركز الفحص والصحة للمفضلة" }).click();
    const stored = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("acct.fav.v1") ?? "null"),
    );
    expect(stored).toEqual({ f: ["hc"], c: [] });
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await page.locator("[data-nav-link='more']").click();
    expect(await page.locator("[data-tile='hc']").count()).toBe(2);
  });
});

describe("the data table", () => {
  it("draws only the rows in view of 10,000 and scrolls to the last one", async () => {
    // A stand-in screen: the probe only fills ids that no real screen has registered.
    const page = await openSeeded({ [PROBE]: { screens: ["wgh"], table: 10_000 } });
    await page.locator("[data-nav-link='wgh']").click();
    const body = page.getByTestId("table-body");
    await body.waitFor();
    const drawn = () => body.locator("[role='row']").count();
    expect(await drawn()).toBeLessThan(40);
    expect(await page.locator("[role='table']").getAttribute("aria-rowcount")).toBe("10001");
    await body.evaluate((element) => {
      element.scrollTop = element.scrollHeight;
    });
    await page.getByText("صف 10000", { exact: true }).waitFor();
    expect(await drawn()).toBeLessThan(40);
    await body.evaluate((element) => {
      element.scrollTop = 200_000;
    });
    await page.getByText("صف 5001", { exact: true }).waitFor();
  });
});

describe("the layout at desktop and phone width", () => {
  // Each picture is kept for a person to look at; what it is taken for is asserted with it.
  it("main screen, dialog, More screen and health at 1280×800, and the app at phone width", async () => {
    mkdirSync("test-results", { recursive: true });
    const page = await openSeeded({
      [PROBE]: {
        screens: [
          "dash",
          "home",
          "cash",
          "wgh",
          "docs",
          "inv",
          "wh",
          "csg",
          "supp",
          "rates",
          "bin",
          "aud",
          "act",
          "set",
          "usr",
          "backup",
        ],
      },
      "acct.fav.v1": { f: ["hc", "H:log"], c: [] },
    });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByTestId("splash").waitFor({ state: "detached" });
    // Desktop: the start screen with the side navigation, no bottom tab bar.
    expect(await shownScreen(page)).toBe("dash");
    expect(await page.locator("nav[aria-label='الأقسام']").isVisible()).toBe(true);
    expect(await page.locator("nav[aria-label='التبويبات']").isVisible()).toBe(false);
    await page.screenshot({ path: "test-results/shell-main.png" });

    // The dialog lives on a stand-in screen and sits above it.
    await page.locator("[data-nav-link='wgh']").click();
    await page.getByRole("button", { name: "افتح نافذة" }).click();
    const dialog = page.getByRole("dialog", { name: "نافذة تجربة" });
    expect(await dialog.isVisible()).toBe(true);
    expect(await dialog.getByTestId("probe-dialog").textContent()).toBe("محتوى النافذة");
    await page.screenshot({ path: "test-results/shell-dialog.png" });
    await page.getByRole("button", { name: "تمام" }).click();
    await dialog.waitFor({ state: "detached" });

    // The More screen opens with the starred screen and hub among the favourites.
    await page.locator("[data-nav-link='more']").click();
    const favourites = page.locator("section[aria-labelledby='fav-title']");
    expect(await favourites.locator("[data-tile='hc']").count()).toBe(1);
    expect(await favourites.getByText("مركز الفحص والصحة").count()).toBeGreaterThan(0);
    await page.screenshot({ path: "test-results/shell-more.png", fullPage: true });

    // An uncaught error is captured and listed on the health screen.
    await page.evaluate(() =>
      setTimeout(() => {
        throw new Error("Cannot read properties of undefined (reading 'e')");
      }, 0),
    );
    await page.locator("[data-nav-link='hc']").click();
    await page.getByTestId("error-list").waitFor();
    expect(await page.getByTestId("error-list").textContent()).toContain(
      "Cannot read properties of undefined (reading 'e')",
    );
    await page.screenshot({ path: "test-results/shell-health.png" });

    const fresh = await openBrowser();
    const real = await fresh.newPage();
    await real.setViewportSize({ width: 1280, height: 800 });
    await openApp(real);
    await real.getByTestId("splash").waitFor({ state: "detached" });
    expect(await shownScreen(real)).toBe("dash");
    await real.screenshot({ path: "test-results/shell-real.png" });
    // Phone width: the tab bar replaces the side navigation and nothing runs off the side.
    await real.setViewportSize({ width: 390, height: 800 });
    await real.screenshot({ path: "test-results/shell-phone.png" });
    expect(await real.locator("nav[aria-label='التبويبات']").isVisible()).toBe(true);
    expect(await real.locator("nav[aria-label='الأقسام']").isVisible()).toBe(false);
    expect(
      await real.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
    ).toBe(true);
    await fresh.close();
  });
});
