import { mkdirSync, writeFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { APP_URL, openBrowser, type BrowserSession, type Page } from "./browser";

const PROBE = "kv.e2e.v1";
const DEMO = "c-seed-1";
/** Where the saved PDF is kept for a look at its pages. */
const PDF_OUT = process.env.STATEMENT_PDF_OUT ?? "/tmp/kelvora-e2e/statement.pdf";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

async function openStatement(local: Record<string, unknown> = {}): Promise<Page> {
  const page = await browser.newPage();
  await page.goto(APP_URL);
  await page.evaluate(
    (values) => {
      for (const [k, v] of Object.entries(values)) localStorage.setItem(k, JSON.stringify(v));
    },
    { [PROBE]: { screens: ["asg"], party: DEMO }, ...local },
  );
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
  await page.locator("[data-nav-link='asg']").click();
  await page.getByTestId("probe-stmt").click();
  await page.waitForSelector("[data-screen='stmt'] [data-testid='stmt-table']");
  return page;
}

const tableRows = (page: Page) =>
  page
    .locator("[data-testid='stmt-table'] tbody tr")
    .evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll("td")].map((td) => td.textContent ?? "")),
    );

describe("the account statement", () => {
  it("shows the demo customer's entries with running balances and the ageing", async () => {
    const page = await openStatement();
    expect(await page.getByTestId("breadcrumb").textContent()).toBe("كشف الحساب");
    const rows = await tableRows(page);
    expect(rows.map((r) => [r[0], r[2], r[3], r[4], r[8]])).toEqual([
      ["1", "فاتورة تجريبية", "1,000", "-", "1,000"],
      ["2", "دفعة تجريبية", "-", "400", "600"],
      ["3", "فاتورة تجريبية", "500", "-", "1,100"],
    ]);
    expect(await page.getByTestId("stmt-final").textContent()).toBe("1,100 عليه (مدين)");
    expect(await page.getByTestId("stmt-chart").count()).toBe(1);
    expect(await page.getByTestId("stmt-ageing").textContent()).toContain(
      "أعمار الدين (حتى اليوم)",
    );
  });

  it("saves the statement as a PDF", async () => {
    const page = await openStatement();
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "مشاركة كشف الحساب PDF (واتساب وغيره)" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(
      /^كشف-عميل تجريبي \(احذفه واكتب عملاءك\)-\d{4}-\d{2}-\d{2}\.pdf$/,
    );
    const bytes = await file.createReadStream().then(async (stream) => {
      const parts: Buffer[] = [];
      for await (const part of stream) parts.push(part as Buffer);
      return Buffer.concat(parts);
    });
    expect(bytes.subarray(0, 5).toString("latin1")).toBe("%PDF-");
    expect(bytes.toString("latin1")).toContain("/MediaBox[0 0 595 842]");
    mkdirSync(PDF_OUT.replace(/\/[^/]*$/, ""), { recursive: true });
    writeFileSync(PDF_OUT, bytes);
  });

  it("moves an earlier entry into the opening balance and shows an empty period's balance", async () => {
    const page = await openStatement();
    const year = new Date().getFullYear();
    await page.getByTestId("stmt-from").fill(`2/1/${year}`);
    const rows = await tableRows(page);
    expect(rows[0]!.slice(2)).toEqual(["رصيد أول الفترة", "", "1,000"]);
    expect(rows.slice(1).map((r) => r[2])).toEqual(["دفعة تجريبية", "فاتورة تجريبية"]);
    await page.getByTestId("stmt-from").fill(`1/1/${year + 1}`);
    expect(await page.getByTestId("stmt-final").textContent()).toBe("1,100 عليه (مدين)");
    expect(await page.getByTestId("stmt-chart").count()).toBe(0);
  });

  it("prints the statement only: no header, side navigation, tab bar or toast", async () => {
    const page = await openStatement();
    // A toast is up while the print starts.
    await page.getByRole("button", { name: "نسخ الكشف كنص (واتساب)" }).click();
    await page.getByTestId("toast").waitFor();
    const frame = {
      header: page.getByTestId("breadcrumb"),
      sideNav: page.locator("nav[aria-label='الأقسام']"),
      tabBar: page.locator("nav[aria-label='التبويبات']"),
      toast: page.getByTestId("toast"),
      actions: page.getByRole("button", { name: "طباعة / حفظ PDF" }),
    };
    const visible = async () => {
      const seen: string[] = [];
      for (const [name, locator] of Object.entries(frame)) {
        if (await locator.isVisible()) seen.push(name);
      }
      return seen;
    };
    // The wide window shows the side navigation, the narrow one the tab bar.
    for (const width of [1280, 420]) {
      await page.setViewportSize({ width, height: 800 });
      await page.emulateMedia({ media: "screen" });
      expect(await visible()).toEqual(
        width > 800
          ? ["header", "sideNav", "toast", "actions"]
          : ["header", "tabBar", "toast", "actions"],
      );
      await page.emulateMedia({ media: "print" });
      expect(await visible()).toEqual([]);
      expect(await page.locator("[data-print='stmt']").isVisible()).toBe(true);
      await expect(page.getByTestId("stmt-table").textContent()).resolves.toContain(
        "فاتورة تجريبية",
      );
    }
    // Chromium's own print to PDF, kept for a look at the paper.
    await page.setViewportSize({ width: 1280, height: 800 });
    const pdf = await page.pdf({ format: "A4", printBackground: true });
    expect(Buffer.from(pdf).subarray(0, 5).toString("latin1")).toBe("%PDF-");
    mkdirSync(PDF_OUT.replace(/\/[^/]*$/, ""), { recursive: true });
    writeFileSync(PDF_OUT.replace(/\.pdf$/, "-print.pdf"), pdf);
  });
});
