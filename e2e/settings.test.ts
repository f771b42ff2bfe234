// The settings screen and the exchange-rate screen in real Chromium against the page the host
// serves. The online rates come from a stand-in rate service on another loopback port, which
// the settings record points at.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { mkdirSync } from "node:fs";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { sourceTimeText } from "../app/accounts/ratesView";
import { APP_URL, openBrowser, type BrowserSession, type Page } from "./browser";

const FETCH_FAILED =
  "مقدرتش أجيب الأسعار دلوقتي (النت أو الموقع). الأسعار اللي عندك زي ما هي، وتقدر تكتبها بإيدك تحت.";
const SHOT_DIR = process.env.KV_SHOT_DIR;

// ---------------------------------------------------------------------------------------------
// Stand-in rate service: the first path segment chooses how it answers.

// 5 Nov 2025 12:00 UTC: the same calendar day in every time zone this runs in.
const SOURCE_TIME = 1762344000;
const SUCCESS_REPLY = {
  result: "success",
  time_last_update_unix: SOURCE_TIME,
  base_code: "USD",
  rates: { USD: 1, EGP: 50.45678, KWD: 0.307123, SAR: 3.750004, AED: 3.6725 },
};

type Answer = (response: ServerResponse) => void;

function json(status: number, body: string): Answer {
  return (response) => {
    response.writeHead(status, {
      "Content-Type": "application/json",
      "Access-Control-Allow-Origin": "*",
    });
    response.end(body);
  };
}

const hanging: ServerResponse[] = [];

const ANSWERS: Record<string, Answer> = {
  ok: json(200, JSON.stringify(SUCCESS_REPLY)),
  refused: json(200, JSON.stringify({ result: "error", "error-type": "quota-reached" })),
  down: json(500, JSON.stringify({ result: "error" })),
  broken: json(200, '{"result":"success","rates":{"EGP":50'),
  noegp: json(200, JSON.stringify({ ...SUCCESS_REPLY, rates: { USD: 1, EGP: 0, KWD: 0.3 } })),
  hang: (response) => {
    // Headers never come: only the page's own time limit ends the request.
    hanging.push(response);
  },
};

let server: Server;
let serviceBase = "";
const requests: string[] = [];

function answer(request: IncomingMessage, response: ServerResponse): void {
  const path = request.url ?? "";
  requests.push(`${request.method} ${path}`);
  const [, mode = "", ...rest] = path.split("/");
  const handler = ANSWERS[mode];
  if (!handler || rest.join("/") !== "v6/latest/USD") {
    json(404, "{}")(response);
    return;
  }
  handler(response);
}

beforeAll(async () => {
  server = createServer(answer);
  await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  serviceBase = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  for (const response of hanging) response.destroy();
  await new Promise((done) => server.close(done));
});

// ---------------------------------------------------------------------------------------------
// Page helpers

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
  requests.length = 0;
});
afterEach(async () => {
  await browser.close();
});

/**
 * Opens the app once, stores the given keys, and loads it again with them. The demo customer
 * is left out unless asked for, so no currency counts as used by default.
 */
async function openSeeded(local: Record<string, unknown>, page?: Page): Promise<Page> {
  const shown = page ?? (await browser.newPage());
  await shown.goto(APP_URL);
  await shown.evaluate(
    (l) => {
      for (const [k, v] of Object.entries(l)) localStorage.setItem(k, JSON.stringify(v));
    },
    { "acct.slot1.v1": [], ...local },
  );
  await shown.reload();
  await shown.waitForSelector("html[data-ready='1']");
  return shown;
}

async function openScreen(page: Page, id: string): Promise<void> {
  await page.locator(`[data-nav-link='${id}']`).click();
  await page.locator(`[data-screen='${id}']`).waitFor();
}

const settingsWith = (extra: Record<string, unknown>) => ({ m26: true, ...extra });

/** The history lines as "date figures". */
async function historyTexts(page: Page): Promise<string[]> {
  return page
    .getByTestId("rate-history")
    .locator("li")
    .evaluateAll((items) =>
      items.map((item) =>
        Array.from(item.children, (part) => part.textContent ?? "")
          .join(" ")
          .trim(),
      ),
    );
}

// A settings change reaches localStorage once the posting's IndexedDB part has committed.
async function storedSettings(page: Page): Promise<Record<string, unknown>> {
  return page.evaluate(async () => {
    await (window as { __kvFlush?: () => Promise<boolean> }).__kvFlush?.();
    return JSON.parse(localStorage.getItem("acct.set.v1") ?? "{}") as Record<string, unknown>;
  });
}

async function shoot(page: Page, name: string): Promise<void> {
  if (!SHOT_DIR) return;
  mkdirSync(SHOT_DIR, { recursive: true });
  await page.getByTestId("splash").waitFor({ state: "detached" });
  await page.screenshot({ path: `${SHOT_DIR}/${name}.png`, fullPage: true });
}

const SEED_RATE = { d: "1/11/2025", EGP: 48.5, KWD: 0.31, x: { SAR: 3.7 } };
const SEED_LINE = "1/11/2025 48.5 ج، 0.31 د.ك ، 3.7 ر.س";
const SAR = { SAR: { n: "ريال سعودي", s: "ر.س" } };

async function openRates(mode: string, page?: Page): Promise<Page> {
  const shown = await openSeeded(
    {
      "acct.set.v1": settingsWith({ cur: SAR, rurl: `${serviceBase}/${mode}` }),
      "acct.rates.v1": [SEED_RATE],
    },
    page,
  );
  await openScreen(shown, "rates");
  return shown;
}

// ---------------------------------------------------------------------------------------------
// Exchange rates

describe("online rates", () => {
  it.each([
    ["the service refuses", "refused"],
    ["the service fails", "down"],
    ["the reply is not JSON", "broken"],
    ["the reply has no pound rate", "noegp"],
  ])("%s: the failure text shows and the stored rates stay", async (_case, mode) => {
    const page = await openRates(mode);
    expect(await historyTexts(page)).toEqual([SEED_LINE]);
    await page.getByRole("button", { name: "تحديث الأسعار" }).click();
    await expect.poll(() => page.getByTestId("online-error").textContent()).toBe(FETCH_FAILED);
    expect(requests).toEqual([`GET /${mode}/v6/latest/USD`]);
    expect(await page.getByTestId("online-preview").count()).toBe(0);
    expect(await page.getByRole("button", { name: "اعتمد الأسعار دي" }).count()).toBe(0);
    expect(await historyTexts(page)).toEqual([SEED_LINE]);
    // Nothing was written either: a fresh load shows the same single record.
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "rates");
    expect(await historyTexts(page)).toEqual([SEED_LINE]);
  });

  it("gives up after 15 seconds without an answer", async () => {
    const page = await browser.newPage();
    await page.clock.install();
    await openRates("hang", page);
    const update = page.getByRole("button", { name: /تحديث الأسعار|بجيب/ });
    await update.click();
    await expect.poll(() => update.textContent()).toBe("بجيب...");
    expect(await update.isDisabled()).toBe(true);
    await expect.poll(() => requests.length).toBe(1);
    await page.clock.fastForward(14_000);
    expect(await page.getByTestId("online-error").count()).toBe(0);
    await page.clock.fastForward(1_500);
    await expect.poll(() => page.getByTestId("online-error").textContent()).toBe(FETCH_FAILED);
    expect(await update.textContent()).toBe("تحديث الأسعار");
    expect(await historyTexts(page)).toEqual([SEED_LINE]);
  });

  it("shows the rates, stores nothing until confirmed, then appends one record", async () => {
    const page = await openRates("ok");
    await page.getByRole("button", { name: "تحديث الأسعار" }).click();
    const preview = page.getByTestId("online-preview");
    await preview.waitFor();
    const previewText = (await preview.textContent()) ?? "";
    expect(previewText).toContain("50.46");
    expect(previewText).toContain("0.3071");
    const when = new Date(SOURCE_TIME * 1000);
    const sourceDate = `${when.getDate()}/${when.getMonth() + 1}/${when.getFullYear()}`;
    // Browser and test run on the same machine, so they agree on the local time.
    expect(await page.getByTestId("reference-note").textContent()).toBe(
      `سعر مرجعي يومي، مش سعر بنك أو سوق. آخر تحديث عند المصدر: ${sourceTimeText(SOURCE_TIME)}.`,
    );
    // Seen, not yet confirmed: the history and the latest figures are as before.
    expect(await historyTexts(page)).toEqual([SEED_LINE]);
    expect(await page.getByTestId("latest-rates").textContent()).toContain("48.5");
    await shoot(page, "rates");

    await page.getByRole("button", { name: "اعتمد الأسعار دي" }).click();
    const stored = `${sourceDate} 50.4568 ج، 0.30712 د.ك ، 3.75 ر.س`;
    await expect.poll(() => historyTexts(page)).toEqual([stored, SEED_LINE]);
    expect(await page.getByTestId("latest-rates").textContent()).toContain("50.4568");
    expect(await preview.count()).toBe(0);

    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "rates");
    expect(await historyTexts(page)).toEqual([stored, SEED_LINE]);
  });
});

describe("manual rates", () => {
  it("fills empty fields from the latest record and clears the form", async () => {
    const page = await openRates("ok");
    const save = page.getByRole("button", { name: "حفظ السعر" });
    const egp = page.getByLabel("جنيه مقابل 1 دولار");
    expect(await save.isDisabled()).toBe(true);
    await egp.fill("0");
    expect(await save.isDisabled()).toBe(true);
    await page.getByLabel("التاريخ").fill(" 7/11/2025 ");
    await egp.fill("٥١٫٢");
    expect(await save.isDisabled()).toBe(false);
    await save.click();
    await expect
      .poll(() => historyTexts(page))
      .toEqual(["7/11/2025 51.2 ج، 0.31 د.ك ، 3.7 ر.س", SEED_LINE]);
    expect(await egp.inputValue()).toBe("");
    expect(await save.isDisabled()).toBe(true);

    await page.getByLabel("ريال سعودي مقابل 1 دولار").fill("3.76");
    await save.click();
    await expect
      .poll(async () => (await historyTexts(page))[0])
      .toBe("بدون تاريخ 51.2 ج، 0.31 د.ك ، 3.76 ر.س");
  });

  it("says so when there are no rates yet", async () => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({}) });
    await openScreen(page, "rates");
    expect(await page.getByTestId("no-rates").textContent()).toBe("لا توجد أسعار بعد.");
    expect(await page.getByTestId("latest-rates").count()).toBe(0);
  });
});

// ---------------------------------------------------------------------------------------------
// Settings

describe("currency management", () => {
  it.each([
    ["a code with a digit", "S4R", "ريال", "كود العملة حروف إنجليزي من 2 إلى 5 مثل SAR"],
    ["a code of six letters", "SARIAL", "ريال", "كود العملة حروف إنجليزي من 2 إلى 5 مثل SAR"],
    ["a built-in code in lower case", " usd ", "دولار تاني", "العملة موجودة بالفعل"],
    ["a code the user already has", "sar", "ريال", "العملة موجودة بالفعل"],
    ["a blank name", "AED", "   ", "اكتب اسم العملة"],
  ])("refuses %s with its message", async (_case, code, name, message) => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({ cur: SAR }) });
    await openScreen(page, "set");
    await page.getByLabel("كود العملة (مثال SAR)").fill(code);
    await page.getByLabel("الاسم (مثال ريال سعودي)").fill(name);
    await page.getByRole("button", { name: "إضافة عملة" }).click();
    await expect.poll(() => page.getByTestId("flash").textContent()).toBe(message);
    expect((await storedSettings(page)).cur).toEqual(SAR);
    expect(await page.locator("[data-currency]").count()).toBe(4);
    // Messages leave after 2.5 seconds.
    await page.getByTestId("flash").waitFor({ state: "detached", timeout: 4000 });
  });

  it("adds a currency under its upper-case code, symbol defaulting to the code", async () => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({}) });
    await openScreen(page, "set");
    await page.getByLabel("كود العملة (مثال SAR)").fill(" aed ");
    await page.getByLabel("الاسم (مثال ريال سعودي)").fill(" درهم ");
    await page.getByRole("button", { name: "إضافة عملة" }).click();
    await expect
      .poll(() => page.getByTestId("flash").textContent())
      .toBe("تمت إضافة العملة. سجّل سعرها من صفحة أسعار الصرف.");
    expect((await storedSettings(page)).cur).toEqual({ AED: { n: "درهم", s: "AED" } });
    expect(await page.locator("[data-currency]").allTextContents()).toEqual([
      "USDدولار — $",
      "EGPجنيه — ج",
      "KWDدينار — د.ك",
      "AEDدرهم — AEDحذف",
    ]);
    expect(await page.getByLabel("كود العملة (مثال SAR)").inputValue()).toBe("");
    // Added currencies can be removed while no account uses them, through the deletion prompt.
    await page.locator("[data-currency='AED']").getByRole("button", { name: "حذف" }).click();
    await page.getByTestId("delete-reason").fill("اتضافت غلط");
    await page.getByTestId("delete-confirm").click();
    await expect.poll(async () => (await storedSettings(page)).cur).toEqual({});
    const audit = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("acct.aud.v1") ?? "[]"),
    );
    expect(audit[0]).toMatchObject({ why: "اتضافت غلط" });
  });

  it("marks used currencies and keeps a used one from deletion", async () => {
    const page = await openSeeded({
      "acct.set.v1": settingsWith({ cur: { ...SAR, AED: { n: "درهم", s: "د.إ" } } }),
      "acct.slot1.v1": [{ id: "c-1", name: "أحمد", cur: "SAR", e: [] }],
      "acct.cash.v1": [{ id: "b-1", n: "الخزنة", cur: "KWD", e: [] }],
    });
    await openScreen(page, "set");
    expect(await page.locator("[data-currency='SAR']").textContent()).toBe(
      "SARريال سعودي — ر.س — مستخدمةمستخدمة في حسابات",
    );
    expect(await page.locator("[data-currency='KWD']").textContent()).toBe(
      "KWDدينار — د.ك — مستخدمة",
    );
    expect(
      await page.locator("[data-currency='SAR']").getByRole("button", { name: "حذف" }).count(),
    ).toBe(0);
    expect(
      await page.locator("[data-currency='AED']").getByRole("button", { name: "حذف" }).count(),
    ).toBe(1);
  });

  it("shows a renamed currency everywhere at once", async () => {
    const page = await openSeeded({
      "acct.set.v1": settingsWith({ cur: SAR, bc: "SAR" }),
      "acct.rates.v1": [SEED_RATE],
    });
    await openScreen(page, "set");
    const base = page.getByLabel("العملة الأساسية (إجماليات لوحة المتابعة والتقارير)");
    expect(await base.locator("option:checked").textContent()).toBe("ريال سعودي ر.س");

    await page.getByLabel("اسم SAR").fill("ريال");
    await page.getByLabel("رمز SAR").fill("SR");
    await page.getByLabel("رمز EGP").fill("جم");
    // The same drawing shows the new names in the list and in the base-currency choices.
    expect(await base.locator("option:checked").textContent()).toBe("ريال SR");
    expect(await base.locator("option[value='EGP']").textContent()).toBe("جنيه جم");
    expect(await page.locator("[data-currency='EGP']").textContent()).toBe("EGPجنيه — جم");
    // A renamed built-in is listed once.
    expect(await page.locator("[data-currency]").count()).toBe(4);
    expect((await storedSettings(page)).cur).toEqual({
      SAR: { n: "ريال", s: "SR" },
      EGP: { n: "جنيه", s: "جم" },
    });
    await shoot(page, "settings");

    await openScreen(page, "rates");
    expect(await page.getByLabel("ريال مقابل 1 دولار").count()).toBe(1);
    // The history keeps its fixed pound label and shows the user currency's new symbol.
    expect(await historyTexts(page)).toEqual(["1/11/2025 48.5 ج، 0.31 د.ك ، 3.7 SR"]);

    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "rates");
    expect(await page.getByLabel("ريال مقابل 1 دولار").count()).toBe(1);
  });

  it.each([
    ["USD", "العملة الأساسية: الدولار"],
    ["KWD", "تأكد إنك مسجل سعر دينار مقابل الدولار في أسعار الصرف"],
  ])("choosing %s as base currency says %s", async (code, message) => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({}) });
    await openScreen(page, "set");
    await page.getByLabel("العملة الأساسية (إجماليات لوحة المتابعة والتقارير)").selectOption(code);
    await expect.poll(() => page.getByTestId("flash").textContent()).toBe(message);
    expect((await storedSettings(page)).bc).toBe(code);
  });
});

describe("general settings", () => {
  it.each([
    [
      "ضريبة القيمة المضافة % (الكاشير)",
      "حفظ نسبة الضريبة",
      "101",
      "اكتب نسبة من 0 إلى 100",
      "vat",
      12,
    ],
    ["ضريبة القيمة المضافة % (الكاشير)", "حفظ نسبة الضريبة", "٥", "تم حفظ نسبة الضريبة", "vat", 5],
    [
      "حد التأخير بالأيام (للتنبيه في لوحة المتابعة)",
      "حفظ",
      "0.4",
      "اكتب عدد أيام من 1 إلى 365",
      "od",
      20,
    ],
    ["حد التأخير بالأيام (للتنبيه في لوحة المتابعة)", "حفظ", "44.6", "تم الحفظ", "od", 45],
  ])("%s ← %s: %s", async (label, action, typed, message, field, stored) => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({ vat: 12, od: 20 }) });
    await openScreen(page, "set");
    await page.getByLabel(label).fill(typed);
    await page.getByRole("button", { name: action, exact: true }).click();
    await expect.poll(() => page.getByTestId("flash").textContent()).toBe(message);
    expect((await storedSettings(page))[field]).toBe(stored);
  });

  it("saves company data on its own once typing pauses", async () => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({}) });
    await openScreen(page, "set");
    await page.getByLabel("اسم الشركة").fill("شركة الأمل");
    await page.getByLabel("التليفون").fill("01001234567");
    await expect
      .poll(async () => (await storedSettings(page)).co)
      .toEqual({ name: "شركة الأمل", phone: "01001234567", addr: "", tax: "", note: "" });
    // The brand section asks for a tax number too; this one is the company's.
    const company = page.locator("[data-section='company']");
    await company.getByLabel("الرقم الضريبي / السجل التجاري").fill("123-456");
    await page.getByRole("button", { name: "حفظ بيانات الشركة" }).click();
    await expect.poll(() => page.getByTestId("flash").textContent()).toBe("تم حفظ بيانات الشركة");
    expect((await storedSettings(page)).co).toMatchObject({ tax: "123-456" });
  });

  it("switches direct posting of photographed invoices", async () => {
    const page = await openSeeded({ "acct.set.v1": settingsWith({}) });
    await openScreen(page, "set");
    const toggle = page.getByRole("switch", { name: "تنزيل الفواتير المصورة مباشرة" });
    expect(await toggle.textContent()).toBe("شغال");
    await toggle.click();
    expect(await toggle.textContent()).toBe("متوقف (دايمًا مراجعة)");
    expect((await storedSettings(page)).dp).toBe(false);
  });
});

describe("data integrity check", () => {
  it("reports sound data with the size, then names a damaged chunk", async () => {
    const page = await openSeeded({
      "acct.set.v1": settingsWith({}),
      "acct.rates.v1": [SEED_RATE],
    });
    await openScreen(page, "set");
    expect(await page.getByTestId("data-size").textContent()).toMatch(/^\d+ (كيلو|ميجا)$/);
    const check = page.getByRole("button", { name: "فحص سلامة البيانات" });
    await check.click();
    await expect
      .poll(() => page.getByTestId("verify-result").textContent())
      .toMatch(
        /^البيانات سليمة: [1-9]\d* ملف و[1-9]\d* جزء اتفحصوا، والمساحة المستخدمة \d+\.\d ميجا\.$/,
      );

    // A chunk changed behind the application's back no longer matches its hash.
    await page.evaluate(
      () =>
        new Promise<void>((done, fail) => {
          const open = indexedDB.open("kelvor", 1);
          open.onerror = () => fail(new Error("open failed"));
          open.onsuccess = () => {
            const tx = open.result.transaction("r", "readwrite");
            tx.objectStore("r").put('[{"d":"","EGP":1,"KWD":0}]', "acct.rates.v1:0");
            tx.oncomplete = () => {
              open.result.close();
              done();
            };
          };
        }),
    );
    await check.click();
    await expect
      .poll(() => page.getByTestId("verify-result").textContent())
      .toBe(
        "فيه 1 جزء تالف أو ناقص: acct.rates.v1:0. اعمل نسخة احتياطية واستعد من النسخة الأخيرة.",
      );
  });
});
