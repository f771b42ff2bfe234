// The cashier in real Chromium against the page the host serves: a sale by barcode and by tile
// paid in cash, its receipt, voiding it, a held cart across a reload, and the camera reader
// decoding printed labels shown to a stand-in camera.
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { widths as code128Widths } from "../app/stock/code128";
import { APP_URL, openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen, readKey, writeKeys } from "./appPage";

const SHOTS = "test-results/";

const opening = (id: string, qty: number) => [
  { id, d: "1/3/2026", t: "رصيد أول المدة", qi: qty, qo: 0 },
];
const ITEMS = [
  { id: "i-box", name: "علبة 5000", unit: "قطعة", sp: 30, m: opening("o1", 10) },
  { id: "i-carton", name: "كرتونة", unit: "قطعة", sp: 100, bc: "5000", m: opening("o2", 10) },
  { id: "i-sugar", name: "سكر أبيض", unit: "كيس", sp: 25, sec: "بقالة", m: opening("o3", 40) },
  { id: "i-label", name: "شاي العروسة", unit: "علبة", sp: 12, bc: "KV-2026", m: opening("o4", 5) },
  {
    id: "i-ean",
    name: "جبنة رومي",
    unit: "كيلو",
    sp: 180,
    bc: "5901234123457",
    m: opening("o5", 5),
  },
];
const BOX = { id: "k-till", name: "الخزينة", cur: "EGP", ty: "cash", e: [] };

interface StoredItem {
  id: string;
  sp?: number;
  m: { id: string; qi?: number; qo: number; t: string }[];
}
interface StoredSale {
  no: number;
  total: number;
  paid: number;
  void?: number;
}

let browser: BrowserSession;
beforeAll(async () => {
  browser = await openBrowser();
});
afterAll(async () => {
  await browser.close();
});

async function seeded(page: Page): Promise<void> {
  await openApp(page);
  await writeKeys(page, { "acct.inv.v1": ITEMS, "acct.cash.v1": [BOX] });
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
  await openScreen(page, "pos");
}

const cartNames = (page: Page) =>
  page.getByTestId("cart-line").evaluateAll((rows) =>
    rows.map((row) => {
      const qty = row.querySelector<HTMLInputElement>("[data-testid='cart-qty']")!.value;
      return `${row.textContent?.split("−")[0]?.trim()} × ${qty}`;
    }),
  );

const stockOf = async (page: Page, id: string) =>
  ((await readKey(page, "acct.inv.v1")) as StoredItem[]).find((i) => i.id === id)!;
const balanceOf = (item: StoredItem) => item.m.reduce((sum, m) => sum + (m.qi ?? 0) - m.qo, 0);

describe("the cashier", () => {
  it("sells by barcode and tile for cash, prints the receipt and voids the sale", async () => {
    const page = await browser.newPage();
    await seeded(page);

    // "5000" is in one item's name and is another item's barcode: Enter takes the barcode's.
    await page.getByTestId("pos-search").fill("5000");
    await expect(page.getByTestId("pos-count").textContent()).resolves.toBe("2 نتيجة");
    await page.getByTestId("pos-search").press("Enter");
    await expect.poll(() => cartNames(page)).toEqual(["كرتونة × 1"]);
    await expect(page.getByTestId("pos-search").inputValue()).resolves.toBe("");

    // Paid 120 on a total of 100 (no VAT for this sale): 100 is what the sale records.
    await page.getByTestId("pos-vat").selectOption({ label: "بدون ضريبة" });
    await expect(page.getByTestId("pos-total").textContent()).resolves.toBe("100 ج");
    await page.getByTestId("pos-paid").fill("120");
    await expect(page.getByTestId("pos-change").textContent()).resolves.toBe("الباقي للعميل: 20 ج");
    await page.getByTestId("pos-complete").click();
    const totals = page.getByTestId("receipt-totals");
    await expect(totals.textContent()).resolves.toBe("الإجمالي100 جالمدفوع100 ج");
    const [sale] = (await readKey(page, "acct.pos.log.v1")) as StoredSale[];
    expect(sale).toMatchObject({ no: 1, total: 100, paid: 100 });
    const [box] = (await readKey(page, "acct.cash.v1")) as { e: { inn: number; t: string }[] }[];
    expect(box!.e.map((e) => [e.t, e.inn])).toEqual([["كاشير - بيع نقدي", 100]]);
    expect(balanceOf(await stockOf(page, "i-carton"))).toBe(9);

    // The 80 mm receipt as paper would show it.
    mkdirSync(SHOTS, { recursive: true });
    await page.getByTestId("receipt-qr").waitFor();
    // The shell's warning line floats over the page; the paper does not carry it.
    await page.getByTestId("receipt-sheet").screenshot({
      path: SHOTS + "pos-receipt-80mm.png",
      style: "[data-testid='toast'] { display: none !important; }",
    });
    expect(await page.getByTestId("receipt-sheet").getAttribute("data-layout")).toBe("r");
    const width = await page
      .getByTestId("receipt-sheet")
      .evaluate((sheet) => sheet.getBoundingClientRect().width);
    expect(Math.round(width)).toBe(302); // 80 mm at 96 px per inch

    // Voiding: the deletion prompt, then stock and box as before; the number stays taken.
    await page.getByRole("button", { name: "رجوع للكاشير" }).click();
    await page.getByTestId("day-sale").getByRole("button", { name: "إلغاء البيع" }).click();
    await expect(
      page.getByText("سعر الصنف اللي اتغير مع البيعة دي مش هيرجع").count(),
    ).resolves.toBe(1);
    await page.getByTestId("delete-reason").fill("اتسجلت غلط");
    await page.getByRole("button", { name: "تأكيد الحذف" }).click();
    await page.getByText("اتلغى البيع رقم 1.").waitFor();
    await expect.poll(async () => balanceOf(await stockOf(page, "i-carton"))).toBe(10);
    const [after] = (await readKey(page, "acct.cash.v1")) as { e: unknown[] }[];
    expect(after!.e).toEqual([]);
    await expect(page.getByTestId("day-sums").count()).resolves.toBe(0);
    await expect(page.getByTestId("day-sale").textContent()).resolves.toContain("ملغي");

    // The next sale takes number 2, from a tile this time.
    await page.getByTestId("pos-tile").filter({ hasText: "سكر أبيض" }).click();
    await page.getByTestId("pos-complete").click();
    await page.getByTestId("receipt").waitFor();
    const log = (await readKey(page, "acct.pos.log.v1")) as StoredSale[];
    expect(log.map((s) => [s.no, !!s.void])).toEqual([
      [2, false],
      [1, true],
    ]);
    await page.close();
  });

  it("keeps a held cart across a reload and resumes it", async () => {
    const page = await browser.newPage();
    await seeded(page);
    await page.getByTestId("pos-tile").filter({ hasText: "سكر أبيض" }).click();
    await page.getByTestId("pos-tile").filter({ hasText: "سكر أبيض" }).click();
    await page.getByTestId("pos-disc").fill("5");
    await page.getByRole("button", { name: "تعليق" }).click();
    await page.getByTestId("held-cart").waitFor();
    await expect(page.getByTestId("cart-line").count()).resolves.toBe(0);

    await page.evaluate(() => window.__kvStore.flushAllCommitted());
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "pos");
    await page.getByTestId("held-cart").getByRole("button", { name: "استكمال" }).click();
    await expect.poll(() => cartNames(page)).toEqual(["سكر أبيض × 2"]);
    await expect(page.getByTestId("pos-disc").inputValue()).resolves.toBe("5");
    await expect(page.getByTestId("held-cart").count()).resolves.toBe(0);
    await page.close();
  });

  it("shows the start failure where no camera can start", async () => {
    const page = await browser.newPage();
    await seeded(page);
    await page.getByTestId("pos-camera").click();
    await page
      .getByTestId("camera-failed")
      .getByText("تعذر تشغيل الكاميرا. اسمح للبرنامج باستخدام الكاميرا، أو اكتب الباركود يدويا.", {
        exact: true,
      })
      .waitFor();
    await page.close();
  });
});

// ---- The camera reader on printed labels ----

const EAN_L = [
  "0001101",
  "0011001",
  "0010011",
  "0111101",
  "0100011",
  "0110001",
  "0101111",
  "0111011",
  "0110111",
  "0001011",
];
const EAN_G = EAN_L.map((l) =>
  [...l]
    .map((b) => (b === "1" ? "0" : "1"))
    .reverse()
    .join(""),
);
const EAN_R = EAN_L.map((l) => [...l].map((b) => (b === "1" ? "0" : "1")).join(""));
const EAN_PARITY = [
  "LLLLLL",
  "LLGLGG",
  "LLGGLG",
  "LLGGGL",
  "LGLLGG",
  "LGGLLG",
  "LGGGLL",
  "LGLGLG",
  "LGLGGL",
  "LGGLGL",
];

/** EAN-13 modules, "1" for a bar. */
function ean13Modules(code: string): string {
  const d = [...code].map(Number);
  const parity = EAN_PARITY[d[0]!]!;
  const left = d
    .slice(1, 7)
    .map((x, i) => (parity[i] === "L" ? EAN_L : EAN_G)[x])
    .join("");
  const right = d
    .slice(7)
    .map((x) => EAN_R[x])
    .join("");
  return "101" + left + "01010" + right + "101";
}

/** Code 128 modules from the app's own label encoder. */
function code128Modules(text: string): string {
  return code128Widths(text)!
    .map((w, i) => (i % 2 === 0 ? "1" : "0").repeat(w))
    .join("");
}

/** One still frame for the stand-in camera: the bars, black on white, in the middle. */
function labelVideo(modules: string, name: string): string {
  const W = 640;
  const H = 480;
  const unit = Math.floor((W - 80) / modules.length);
  const x0 = Math.floor((W - unit * modules.length) / 2);
  const y = new Uint8Array(W * H).fill(235);
  for (let row = 140; row < 340; row++) {
    for (let m = 0; m < modules.length; m++) {
      if (modules[m] !== "1") continue;
      y.fill(16, row * W + x0 + m * unit, row * W + x0 + (m + 1) * unit);
    }
  }
  const chroma = new Uint8Array((W / 2) * (H / 2) * 2).fill(128);
  const path = join(tmpdir(), `kv-${process.pid}-${name}.y4m`);
  const header = Buffer.from(`YUV4MPEG2 W${W} H${H} F10:1 Ip A1:1 C420jpeg\nFRAME\n`);
  writeFileSync(path, Buffer.concat([header, y, chroma]));
  return path;
}

describe("the camera barcode reader", () => {
  it.each<[string, string, string, boolean]>([
    ["a Code 128 label, scanning on", code128Modules("KV-2026"), "شاي العروسة", true],
    ["an EAN-13, one scan", ean13Modules("5901234123457"), "جبنة رومي", false],
  ])("reads %s into the cart", async (kind, modules, name, continuous) => {
    const video = labelVideo(modules, kind.replace(/\W+/g, "-"));
    const camera = await chromium.launch({
      executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
      headless: true,
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--use-fake-ui-for-media-stream",
        "--use-fake-device-for-media-stream",
        `--use-file-for-fake-video-capture=${video}`,
      ],
    });
    try {
      const context = await camera.newContext({ viewport: { width: 1280, height: 800 } });
      await context.grantPermissions(["camera"], { origin: new URL(APP_URL).origin });
      const page = await context.newPage();
      await openApp(page);
      await writeKeys(page, { "acct.pos.cfg.v1": { cont: continuous } });
      await seeded(page);
      await page.getByTestId("pos-camera").click();
      await expect(page.getByTestId("camera-caption").textContent()).resolves.toBe(
        continuous
          ? "وجّه الكاميرا على الباركود. كل صنف بيتضاف لوحده."
          : "وجّه الكاميرا على الباركود",
      );
      if (continuous) {
        await page
          .getByTestId("camera-status")
          .filter({ hasText: "✓ " + name })
          .waitFor();
        await page.getByRole("button", { name: "إغلاق الكاميرا" }).click();
      }
      // One scan closes the reader by itself and adds the item once. Scanning on, the label
      // held in view is read again; how often depends on the machine's speed, so the repeat
      // rule itself is checked with a clock of its own in the reader's unit tests.
      await page.getByTestId("barcode-reader").waitFor({ state: "detached" });
      const cart = await cartNames(page);
      if (continuous) expect(cart).toEqual([expect.stringMatching(new RegExp(`^${name} × \\d+$`))]);
      else expect(cart).toEqual([name + " × 1"]);
    } finally {
      await camera.close();
    }
  });
});
