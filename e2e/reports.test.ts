// The dashboard and the party reports in real Chromium against the page the host serves,
// with the parties in the real keyed store.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { writeKeys } from "./appPage";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

/** Today's date minus n days as day/month/year. */
function daysAgo(n: number): string {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - n);
  return `${day.getDate()}/${day.getMonth() + 1}/${day.getFullYear()}`;
}

const entry = (id: string, d: string, db: number, cr: number) => ({
  id,
  d,
  t: db ? "فاتورة" : "دفعة",
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});

// Owed 100 from forty days ago and 50 from ten days ago, and paid 120: 30 open, ten days old.
const RECENT = {
  id: "c-recent",
  name: "مصطفى الدمنهوري",
  cur: "EGP",
  e: [
    entry("e-1", daysAgo(40), 100, 0),
    entry("e-2", daysAgo(10), 50, 0),
    entry("e-3", daysAgo(5), 0, 120),
  ],
};
const LATE = {
  id: "c-late",
  name: "هشام البنا",
  cur: "EGP",
  e: [entry("e-4", daysAgo(70), 200, 0)],
};
const SUPPLIER = {
  id: "s-1",
  name: "مورد الأسمنت",
  cur: "EGP",
  k: "s",
  e: [entry("e-5", daysAgo(3), 0, 300)],
};

// Two sales invoices of today and a purchase: the period panel and the last documents.
const invoice = (no: string, kind: string, total: number, lines: object[]) => ({
  id: "doc-" + no,
  kind,
  no,
  d: daysAgo(0),
  pid: "c-recent",
  pn: "مصطفى الدمنهوري",
  cur: "EGP",
  lines,
  disc: 0,
  vr: 0,
  paid: 0,
  note: "",
  total,
  eids: [],
  bb: 0,
  ba: 0,
});
const DOCS = [
  invoice("ف-0001", "inv", 120, [{ n: "أرز", q: 3, p: 40 }]),
  invoice("ش-0001", "pinv", 500, [{ n: "سكر", q: 20, p: 25 }]),
  invoice("ف-0002", "inv", 90, [{ n: "شاي", q: 1, p: 90 }]),
];

async function seeded(): Promise<Page> {
  const page = await browser.newPage();
  await openApp(page);
  await writeKeys(page, {
    "acct.slot1.v1": [RECENT, LATE],
    "acct.slot2.v1": [SUPPLIER],
    "acct.docs.v1": DOCS,
  });
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
  return page;
}

const cells = (page: Page, selector: string) =>
  page
    .locator(selector)
    .evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll("td")].map((td) => td.textContent ?? "")),
    );

describe("the dashboard and the party reports", () => {
  it("opens on the dashboard with the net position, the late debts and the ageing report", async () => {
    const page = await seeded();
    await page.waitForSelector("[data-screen='dash'] [data-testid='dashboard']");
    // 230 owed to us, 300 owed to the supplier, no cash: -70 in pounds, no rate needed.
    expect(await page.getByTestId("dash-net").textContent()).toBe("-70 ج");
    expect(await page.getByTestId("dash-missing-rates").count()).toBe(0);
    const alerts = await page.getByTestId("dash-alerts").textContent();
    expect(alerts).toContain("متأخرات عملاء أكتر من 30 يوم");
    expect(alerts).toContain("200 ج عند 1 عميل");
    expect(await page.getByTestId("dash-top-customers").textContent()).toContain(
      "متأخر أكتر من 30 يوم: 200 ج",
    );
    // This month's sales, the best sellers and the newest document first.
    expect(await page.getByTestId("dash-sales").textContent()).toBe("210 ج");
    expect(await page.getByTestId("dash-top-items").textContent()).toMatch(/أرز.*120 ج.*شاي.*90 ج/);
    const recent = await page.getByTestId("dash-recent").locator("li").allTextContents();
    expect(recent).toHaveLength(3);
    expect(recent[0]).toContain("ف-0002");
    expect(recent[1]).toContain("ش-0001");
    expect(recent[2]).toContain("ف-0001");
    if (process.env.KELVORA_SHOTS) {
      await page.screenshot({ path: process.env.KELVORA_SHOTS + "/dashboard.png", fullPage: true });
    }

    await page.locator("[data-nav-link='rep']").first().click();
    await page.getByTestId("report-kind-age").click();
    await expect(page.getByTestId("report-title").textContent()).resolves.toBe("أعمار الديون");
    const rows = await cells(page, "[data-testid='report-section']:first-of-type tbody tr");
    expect(rows).toEqual([
      ["مصطفى الدمنهوري", "جنيه", "30", "-", "-", "-", "30", "-", "30"],
      ["هشام البنا", "جنيه", "-", "-", "200", "-", "200", "-", "200"],
    ]);

    // Printing hands the page to the browser's print.
    await page.evaluate(() => {
      window.print = () => document.documentElement.setAttribute("data-printed", "1");
    });
    await page.getByTestId("report-print").click();
    await page.waitForSelector("html[data-printed='1']");
  });

  it("keeps the tiles the user chooses, in the user's order, across a reload", async () => {
    const page = await seeded();
    await page.waitForSelector("[data-screen='dash'] [data-testid='dashboard']");
    const tiles = () => page.getByTestId("dash-tile").allTextContents();
    expect(await tiles()).toEqual([
      "فاتورة بيع",
      "فاتورة شراء",
      "سند قبض",
      "سند صرف",
      "الكاشير",
      "العملاء",
      "المخزن",
      "بحث",
    ]);
    await page.getByTestId("tile-choose").click();
    await page.getByRole("button", { name: "+ الخزينة" }).click();
    await page.getByRole("button", { name: "طلّع الخزينة فوق" }).click();
    await page.getByRole("button", { name: "طلّع الخزينة فوق" }).click();
    await page.getByRole("button", { name: "شيل فاتورة شراء" }).click();
    await page.getByTestId("tile-done").click();
    const chosen = [
      "فاتورة بيع",
      "سند قبض",
      "سند صرف",
      "الكاشير",
      "العملاء",
      "الخزينة",
      "المخزن",
      "بحث",
    ];
    expect(await tiles()).toEqual(chosen);
    await page.reload();
    await page.waitForSelector("[data-screen='dash'] [data-testid='dashboard']");
    expect(await tiles()).toEqual(chosen);
    const stored = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("kv-prefs-v1") ?? "{}"),
    );
    expect(stored.tl.filter((label: string) => chosen.includes(label))).toEqual(chosen);
  });

  it("masks every money figure for a user who may not see the parties", async () => {
    const page = await seeded();
    await page.evaluate(() =>
      localStorage.setItem("kv.e2e.v1", JSON.stringify({ perms: ["rep"] })),
    );
    await page.reload();
    await page.waitForSelector("[data-screen='dash'] [data-testid='dashboard']");
    expect(await page.getByTestId("dash-net").textContent()).toBe("••••");
    expect(await page.getByTestId("dash-currencies").textContent()).not.toMatch(/\d/);
    expect(await page.getByTestId("dash-sales").textContent()).toBe("••••");
  });

  it("shows the lateness badge and the ageing summary on the customer list", async () => {
    const page = await seeded();
    await page.locator("[data-nav-link='home']").first().click();
    await page.waitForSelector("[data-screen='home']");
    expect(await page.getByTestId("late-badge").textContent()).toBe("متأخر أكتر من 60 يوم");
    const summary = await page.getByTestId("ageing-summary").textContent();
    expect(summary).toContain("أعمار الديون (2 عميل عليه رصيد)");
  });

  it("the receivables screen shows each customer's open amount by age with its oldest item", async () => {
    const page = await seeded();
    await page.locator("[data-nav-link='rcv']").first().click();
    await page.waitForSelector("[data-testid='receivables']");
    expect(await page.getByTestId("receivables-total").textContent()).toBe("230 ج");
    const rows = await cells(page, "[data-testid='report-row']");
    expect(rows).toEqual([
      ["هشام البنا", "-", "-", "-", "200", "200", "70 يوم"],
      ["مصطفى الدمنهوري", "-", "30", "-", "-", "30", "10 يوم"],
    ]);
  });
});
