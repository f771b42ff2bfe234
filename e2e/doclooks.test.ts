// Documents on paper in real Chromium against the page the host serves: the brand settings
// with a real logo, a stored invoice in its templates and languages, its PDF read back by
// poppler and zbar, and the treasury's reconciliation.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DocProbe } from "../app/testing/docProbe";
import { openScreen, readKey, writeKeys } from "./appPage";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";

declare global {
  interface Window {
    __kvDoc: DocProbe;
  }
}

const SHOTS = "test-results/";
const BRAND = "مخازن الأمل";
const dir = mkdtempSync(join(tmpdir(), "kelvora-doc-"));

let browser: BrowserSession;
beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  browser = await openBrowser();
});
afterAll(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

async function reload(page: Page): Promise<void> {
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
}

/**
 * A w × h PNG drawn in the page: red on the leading half, blue on the other, or, with
 * `noisy`, a transparent left half and random colours on the right (too large as PNG).
 */
function drawnPng(page: Page, w: number, h: number, noisy = false): Promise<string> {
  return page.evaluate(
    ([width, height, noise]) => {
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext("2d")!;
      if (noise) {
        const img = ctx.createImageData(width, height);
        for (let y = 0; y < height; y++) {
          for (let x = width / 2; x < width; x++) {
            const at = (y * width + x) * 4;
            for (let c = 0; c < 3; c++) img.data[at + c] = Math.floor(Math.random() * 256);
            img.data[at + 3] = 255;
          }
        }
        ctx.putImageData(img, 0, 0);
      } else {
        ctx.fillStyle = "#e01010";
        ctx.fillRect(0, 0, width / 2, height);
        ctx.fillStyle = "#1030e0";
        ctx.fillRect(width / 2, 0, width / 2, height);
      }
      return canvas.toDataURL("image/png");
    },
    [w, h, noisy] as const,
  );
}

/** Size and the colour at (x, y) of an image address, as the page decodes it. */
function imageFacts(page: Page, address: string, x: number, y: number) {
  return page.evaluate(
    async ([src, px, py]) => {
      const bitmap = await createImageBitmap(await (await fetch(src)).blob());
      const canvas = document.createElement("canvas");
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      const ctx = canvas.getContext("2d")!;
      ctx.drawImage(bitmap, 0, 0);
      const [r, g, b, a] = ctx.getImageData(px, py, 1, 1).data;
      return { width: bitmap.width, height: bitmap.height, rgba: [r, g, b, a] };
    },
    [address, x, y] as const,
  );
}

const storedBrand = (page: Page) =>
  page.evaluate(
    () => JSON.parse(localStorage.getItem("acct.brand.v1") ?? "{}") as Record<string, string>,
  );

describe("the brand identity in the settings", () => {
  it("a name, a logo fitted to 420 pixels and contact lines saved on their own", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await openScreen(page, "set");
    await expect(page.getByRole("heading", { name: "بيانات الشركة" }).count()).resolves.toBe(1);

    await page.getByTestId("brand-name-input").fill("  " + BRAND + "  ");
    let loaded = page.waitForEvent("load");
    await page.getByRole("button", { name: "حفظ الاسم" }).click();
    await page.getByText("تم تغيير اسم النسخة").waitFor();
    await loaded;
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "set");
    await expect(page.getByTestId("brand-name").textContent()).resolves.toBe(
      "هوية النسخة: " + BRAND,
    );
    // With a brand name the company's own section steps aside.
    await expect(page.getByRole("heading", { name: "بيانات الشركة" }).count()).resolves.toBe(0);

    const wide = await drawnPng(page, 3000, 1000);
    loaded = page.waitForEvent("load");
    await page.getByTestId("brand-logo-file").setInputFiles({
      name: "logo.png",
      mimeType: "image/png",
      buffer: Buffer.from(wide.split(",")[1]!, "base64"),
    });
    await page.getByText("تم تركيب اللوجو").waitFor();
    await loaded;
    await page.waitForSelector("html[data-ready='1']");
    const logo = (await storedBrand(page)).logo!;
    expect(logo.startsWith("data:image/png;base64,")).toBe(true);
    await expect(imageFacts(page, logo, 10, 10)).resolves.toMatchObject({
      width: 420,
      height: 140,
    });

    await openScreen(page, "set");
    await page.getByTestId("brand-logo").waitFor();
    await page.getByLabel("رقم الموبايل").fill("01012345678");
    await expect
      .poll(async () => (await storedBrand(page)).ph, { timeout: 5000 })
      .toBe("01012345678");
    await page.getByTestId("brand-section").screenshot({ path: SHOTS + "doclooks-brand.png" });
  });

  it("a logo too large as PNG becomes a JPEG whose clear parts are white", async () => {
    const page = await browser.newPage();
    await openApp(page);
    const noisy = await drawnPng(page, 800, 800, true);
    const result = await page.evaluate((src) => window.__kvDoc.logo(src), noisy);
    expect("logo" in result).toBe(true);
    const logo = (result as { logo: string }).logo;
    expect(logo.startsWith("data:image/jpeg;base64,")).toBe(true);
    const facts = await imageFacts(page, logo, 40, 200);
    expect(facts).toMatchObject({ width: 420, height: 420 });
    expect(Math.min(...facts.rgba.slice(0, 3).map(Number))).toBeGreaterThan(240);
  });
});

const DAY = "5/3/2026";

const INVOICE = {
  id: "doc-inv",
  kind: "inv",
  no: "ف-0001",
  d: DAY,
  pid: "p1",
  pn: "سامي",
  ph: "01012345678",
  cur: "EGP",
  lines: [
    { n: "أرز", q: 3, p: 40, id: "i1" },
    { n: "سكر", q: 2, p: 25.5, id: "i2" },
  ],
  disc: 20.01,
  vr: 14,
  paid: 50,
  note: "",
  total: 172.13,
  eids: ["e1", "e2"],
  box: "b1",
  ceid: "c1",
  bb: 0,
  ba: 122.13,
};

// A receipt whose box was deleted afterwards.
const RECEIPT = {
  id: "doc-rcpt",
  kind: "rcpt",
  no: "س-0001",
  d: DAY,
  pid: "p1",
  pn: "سامي",
  cur: "EGP",
  lines: [],
  disc: 0,
  vr: 0,
  paid: 0,
  note: "دفعة من الحساب",
  total: 40,
  eids: ["e3"],
  box: "b-gone",
  ceid: "c9",
  bb: 122.13,
  ba: 82.13,
};

const entry = (id: string, t: string, db: number, cr: number) => ({
  id,
  d: DAY,
  t,
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});

const SEED = {
  "acct.docs.v1": [INVOICE, RECEIPT],
  "acct.slot1.v1": [
    {
      id: "p1",
      name: "سامي",
      cur: "EGP",
      ph: "01012345678",
      e: [
        entry("e1", "فاتورة رقم ف-0001", 172.13, 0),
        entry("e2", "دفعة على فاتورة ف-0001", 0, 50),
        entry("e3", "سند قبض رقم س-0001", 0, 40),
      ],
    },
  ],
  "acct.cash.v1": [
    {
      id: "b1",
      name: "الخزينة",
      cur: "EGP",
      e: [
        { id: "c0", d: DAY, t: "رصيد افتتاحي", inn: 5000, out: 0 },
        { id: "c1", d: DAY, t: "دفعة فاتورة ف-0001 - سامي", inn: 50, out: 0 },
      ],
    },
  ],
  "acct.inv.v1": [
    { id: "i1", name: "أرز", unit: "", m: [{ id: "mv-doc-inv-0", d: DAY, t: "", qi: 0, qo: 3 }] },
    { id: "i2", name: "سكر", unit: "", m: [{ id: "mv-doc-inv-1", d: DAY, t: "", qi: 0, qo: 2 }] },
  ],
};

async function seeded(): Promise<Page> {
  const page = await browser.newPage();
  await openApp(page);
  const logo = await drawnPng(page, 420, 140);
  await writeKeys(page, SEED);
  await page.evaluate(
    ([name, image]) =>
      localStorage.setItem(
        "acct.brand.v1",
        JSON.stringify({ n: name, logo: image, ph: "0100 555 1234" }),
      ),
    [BRAND, logo] as const,
  );
  await reload(page);
  return page;
}

const paper = (page: Page) => page.getByTestId("doc-paper");

describe("a stored invoice on paper", () => {
  let page: Page;
  beforeAll(async () => {
    page = await seeded();
    // Tall enough that the whole paper is on screen for its pictures.
    await page.setViewportSize({ width: 1280, height: 1500 });
  });

  it("in English with the modern look: English labels, left to right, numbers on the far side", async () => {
    await page.evaluate(() => window.__kvDoc.show("doc-inv"));
    await page.getByTestId("doclang-en").click();
    await page.getByTestId("tpl-modern").click();
    await expect(paper(page).getAttribute("data-template")).resolves.toBe("modern");
    await expect(readKey(page, "acct.doctpl.v1")).resolves.toBe("modern");
    await expect(paper(page).getAttribute("dir")).resolves.toBe("ltr");
    await expect(page.getByTestId("doc-title").textContent()).resolves.toBe("Invoice");
    const text = (await paper(page).innerText()).replace(/\s+/g, " ");
    for (const part of [
      "No.: ف-0001",
      "Date: 5/3/2026",
      "Bill to",
      "Invoice total",
      "172.13 ج",
      "Owes us",
    ]) {
      expect(text).toContain(part);
    }
    await expect(page.getByTestId("doc-brand").textContent()).resolves.toBe(BRAND);
    await expect(page.getByTestId("doc-logo").count()).resolves.toBe(1);
    const align = await page.evaluate(() => {
      const cells = document.querySelectorAll("[data-testid='doc-lines'] tbody tr:first-child td");
      return [...cells].map((td) => getComputedStyle(td).textAlign);
    });
    expect(align.slice(1)).toEqual(["start", "end", "end", "end"]);
    const link = await page.getByTestId("doc-whatsapp").getAttribute("href");
    expect(link?.startsWith("https://wa.me/201012345678?text=")).toBe(true);
    expect(decodeURIComponent(link!.split("text=")[1]!).split("\n").slice(0, 2)).toEqual([
      BRAND,
      "Invoice No. ف-0001",
    ]);
    await paper(page).screenshot({ path: SHOTS + "doclooks-en-modern.png" });
  });

  it("in Arabic with each look; the stored choice survives a reload", async () => {
    await page.getByTestId("doclang-ar").click();
    await expect(paper(page).getAttribute("dir")).resolves.toBe("rtl");
    await expect(page.getByTestId("doc-title").textContent()).resolves.toBe("فاتورة");
    for (const key of ["classic", "formal", "compact", "elegant"]) {
      await page.getByTestId("tpl-" + key).click();
      await expect(paper(page).getAttribute("data-template")).resolves.toBe(key);
      await paper(page).screenshot({ path: `${SHOTS}doclooks-ar-${key}.png` });
    }
    const text = (await paper(page).innerText()).replace(/\s+/g, " ");
    for (const part of [
      "رقم: ف-0001",
      "السيد / السادة",
      "إجمالي الفاتورة",
      "الرصيد بعد الفاتورة",
      "البائع",
    ]) {
      expect(text).toContain(part);
    }
    await reload(page);
    await page.evaluate(() => window.__kvDoc.show("doc-inv"));
    await expect(paper(page).getAttribute("data-template")).resolves.toBe("elegant");
    await page.screenshot({ path: SHOTS + "doclooks-view.png", fullPage: true });
  });

  it("prints the paper alone: pickers and buttons hidden, no shadow, the receipt 80 mm wide", async () => {
    await page.getByTestId("tpl-compact").click();
    await page.emulateMedia({ media: "print" });
    try {
      await expect(page.getByTestId("doc-looks").isVisible()).resolves.toBe(false);
      await expect(page.getByTestId("doc-actions").isVisible()).resolves.toBe(false);
      const look = await paper(page).evaluate((el) => {
        const style = getComputedStyle(el);
        return { shadow: style.boxShadow, width: el.getBoundingClientRect().width };
      });
      expect(look.shadow).toBe("none");
      // 80 mm at 96 pixels to the inch.
      expect(Math.round(look.width)).toBe(302);
    } finally {
      await page.emulateMedia({ media: "screen" });
    }
  });

  it("the PDF opens in poppler, shows the logo, and its code reads back the reference text", async () => {
    const base64 = await page.evaluate(() => window.__kvDoc.pdf("doc-inv", "en"));
    const pdf = join(dir, "invoice.pdf");
    writeFileSync(pdf, Buffer.from(base64, "base64"));
    const info = execFileSync("pdfinfo", [pdf]).toString();
    expect(info).toMatch(/Pages:\s+1/);
    const png = join(dir, "page");
    execFileSync("pdftoppm", ["-r", "100", "-png", "-singlefile", pdf, png]);
    execFileSync("cp", [png + ".png", SHOTS + "doclooks-pdf.png"]);
    const code = execFileSync("zbarimg", ["-q", "--raw", png + ".png"])
      .toString()
      .trim();
    expect(code).toBe(`${BRAND} | #ف-0001 | 5/3/2026 | 172.13 EGP | سامي`);

    // Sharing in a plain browser hands the same PDF over as a download named after the invoice.
    const download = page.waitForEvent("download");
    await page.getByTestId("doc-share-pdf").click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^فاتورة-ف-0001-سامي-\d\d-\d\d-\d{4}\.pdf$/);
    const shared = join(dir, "shared.pdf");
    await file.saveAs(shared);
    expect(execFileSync("pdfinfo", [shared]).toString()).toMatch(/Pages:\s+1/);

    // The logo's red and blue halves are painted in the heading of the page.
    const ppm = execFileSync("pdftoppm", ["-r", "30", "-singlefile", pdf], { maxBuffer: 1 << 24 });
    const { width, pixels } = readPpm(ppm);
    let red = 0;
    let blue = 0;
    const top = Math.round((width * 1754) / 1240 / 6);
    for (let y = 0; y < top; y++) {
      for (let x = 0; x < width; x++) {
        const at = (y * width + x) * 3;
        const [r, g, b] = [pixels[at]!, pixels[at + 1]!, pixels[at + 2]!];
        if (r > 180 && g < 80 && b < 80) red++;
        if (b > 180 && r < 80 && g < 100) blue++;
      }
    }
    expect(red).toBeGreaterThan(20);
    expect(blue).toBeGreaterThan(20);
  });

  it("the register lists both with their status and opens one", async () => {
    await page.evaluate(() => window.__kvDoc.register());
    await expect(page.getByTestId("reg-row").count()).resolves.toBe(2);
    await expect(page.getByTestId("reg-row").first().innerText()).resolves.toContain("سند");
    await expect(page.getByTestId("reg-row").last().innerText()).resolves.toContain("جزئي");
    await page.getByTestId("reg-type").selectOption("part");
    await expect(page.getByTestId("reg-row").count()).resolves.toBe(1);
    await expect(page.getByTestId("reg-count").textContent()).resolves.toMatch(
      /^عدد المستندات: 1\./,
    );
    await page.getByTestId("doc-probe").screenshot({ path: SHOTS + "doclooks-register.png" });
    await page.getByTestId("reg-row").click();
    await expect(page.getByTestId("doc-title").textContent()).resolves.toBe("فاتورة");
    await page.evaluate(() => window.__kvDoc.hide());
  });

  it("the treasury's reconciliation finds the receipt whose box is gone", async () => {
    await openScreen(page, "cash");
    await page.getByTestId("tab-rec").click();
    await page.getByTestId("rec-issues").waitFor();
    const issues = await page.getByTestId("rec-issues").innerText();
    expect(issues).toContain("سند قبض س-0001");
    expect(issues).toContain("الخزنة مش موجودة");
    expect(issues).not.toContain("ف-0001");
    await expect(page.getByTestId("rec-مطابقة").textContent()).resolves.toBe("1");
    await page.getByTestId("reconcile").screenshot({ path: SHOTS + "doclooks-reconcile.png" });
  });
});

function readPpm(ppm: Buffer): { width: number; pixels: Buffer } {
  // Header: "P6", width, height, maximum value, each followed by one white-space byte.
  const fields: string[] = [];
  let at = 0;
  let field = "";
  while (fields.length < 4) {
    const ch = String.fromCharCode(ppm[at++]!);
    if (/\s/.test(ch)) {
      if (field) fields.push(field);
      field = "";
    } else field += ch;
  }
  return { width: Number(fields[1]), pixels: ppm.subarray(at) };
}
