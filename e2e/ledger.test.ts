// The customers, suppliers and ledger screens in real Chromium against the page the host
// serves, with the real keyed store (IndexedDB for the party slots).
import { mkdirSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen, readKey, writeKeys } from "./appPage";

const STORAGE_FULL = "مساحة التخزين على هذا الجهاز امتلأت. انسخ نسخة احتياطية أولا.";
const DEMO = "عميل تجريبي (احذفه واكتب عملاءك)";
const SHOTS = "build/screenshots";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

interface SeedParty {
  id: string;
  name: string;
  cur: string;
  k?: "s";
  e: unknown[];
}

async function start(): Promise<Page> {
  const page = await browser.newPage();
  await openApp(page);
  return page;
}

/** A screenshot once the start-up splash has gone. */
async function shoot(page: Page, name: string): Promise<void> {
  await page.getByTestId("splash").waitFor({ state: "detached" });
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

async function reload(page: Page): Promise<void> {
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
}

async function openParty(page: Page, name: string): Promise<void> {
  await page.getByTestId("party-row").filter({ hasText: name }).click();
  await page.waitForSelector("[data-screen='ledger'] [data-testid='ledger-name']");
}

const rowBalances = (page: Page) => page.getByTestId("row-balance").allTextContents();

function cellOf(page: Page, rowText: string, column: number) {
  return page
    .locator("[role='table'] [role='row']")
    .filter({ hasText: rowText })
    .locator("[role='cell']")
    .nth(column);
}

async function addEntry(
  page: Page,
  entry: { type?: string; text: string; qty?: string; price?: string; amount?: string },
) {
  if (entry.type) await page.getByTestId("entry-type").selectOption(entry.type);
  await page.getByTestId("entry-text").fill(entry.text);
  if (entry.qty !== undefined) await page.getByTestId("entry-qty").fill(entry.qty);
  if (entry.price !== undefined) await page.getByTestId("entry-price").fill(entry.price);
  if (entry.amount !== undefined) await page.getByTestId("entry-amount").fill(entry.amount);
  await page.getByRole("button", { name: "إضافة الحركة" }).click();
}

describe("the demo customer", () => {
  it("lists its balance and shows running balances 1000, 600 and 1100", async () => {
    const page = await start();
    await openScreen(page, "home");
    const row = page.getByTestId("party-row").filter({ hasText: DEMO });
    await expect(row.getByTestId("party-balance").textContent()).resolves.toBe("1,100 ج عليه");
    await expect(row.textContent()).resolves.toContain("3 حركة، حساب بالجنيه");
    await expect(page.getByTestId("customer-totals").textContent()).resolves.toMatch(
      /لنا عند العملاء1,100 ج.*علينا للعملاء0 ج.*الصافي لنا1,100 ج/,
    );
    await shoot(page, "customers");

    await openParty(page, DEMO);
    expect(await rowBalances(page)).toEqual(["1,000 ج عليه", "600 ج عليه", "1,100 ج عليه"]);
    const totals = await page.getByTestId("ledger-totals").textContent();
    expect(totals).toContain("إجمالي المدين1,500");
    expect(totals).toContain("إجمالي الدائن400");
    expect(totals).toContain("الرصيد الحالي1,100 ج عليه");
  });
});

describe("party details", () => {
  it("edits the demo customer's phone and an unusual SWIFT, which is noted and saved anyway", async () => {
    const page = await start();
    await openScreen(page, "home");
    await openParty(page, DEMO);
    const details = page.getByTestId("party-details");
    await expect(details.textContent()).resolves.toContain("حساب بالجنيه");
    const phoneRow = page.getByTestId("contact-row").filter({ hasText: "رقم الموبايل" });
    await expect(phoneRow.textContent()).resolves.toContain("غير مسجل");
    await expect(details.getByRole("link", { name: "واتساب" }).count()).resolves.toBe(0);

    await page.getByRole("button", { name: "تعديل بيانات الحساب والاتصال" }).click();
    const form = page.getByTestId("details-form");
    await form.getByLabel("رقم الموبايل", { exact: true }).fill(" 0100 123 4567 ");
    await form.getByLabel("كود السويفت (SWIFT/BIC)").fill("nbe12");
    await expect(form.textContent()).resolves.toContain(
      "كود السويفت عادة 8 أو 11 حرف/رقم. تأكد منه قبل أي تحويل. هيتحفظ زي ما كتبته.",
    );
    await page.getByRole("button", { name: "حفظ", exact: true }).click();
    await form.waitFor({ state: "detached" });
    await expect(phoneRow.textContent()).resolves.toContain("0100 123 4567");
    await expect(details.getByRole("link", { name: "واتساب" }).getAttribute("href")).resolves.toBe(
      "https://wa.me/201001234567",
    );

    await reload(page);
    const slot = (await readKey(page, "acct.slot1.v1")) as SeedParty[];
    expect(slot[0]).toMatchObject({ ph: "0100 123 4567", swift: "NBE12" });
    expect(slot[0]?.e).toHaveLength(3);
    await openScreen(page, "home");
    await openParty(page, DEMO);
    await expect(
      page.getByTestId("contact-row").filter({ hasText: "رقم الموبايل" }).textContent(),
    ).resolves.toContain("0100 123 4567");
    await expect(
      page.getByTestId("contact-row").filter({ hasText: "SWIFT" }).textContent(),
    ).resolves.toContain("NBE12");
  });
});

describe("ledger entries", () => {
  it("a sale of 5 × 10 posts a debit of 50; editing the price to 12 makes it 60", async () => {
    const page = await start();
    await openScreen(page, "home");
    await openParty(page, DEMO);
    await page.getByTestId("entry-qty").fill("٥");
    await page.getByTestId("entry-price").fill("10");
    await expect(page.getByTestId("entry-amount-line").textContent()).resolves.toBe(
      "الإجمالي (الكمية × السعر): 50 ج، يُسجّل مدين (عليه)",
    );
    await addEntry(page, { text: "أسمنت" });
    // debit column: م, التاريخ, البيان, وارد, صادر, السعر, مدين
    await expect(cellOf(page, "أسمنت", 6).textContent()).resolves.toBe("50");
    await expect(cellOf(page, "أسمنت", 4).textContent()).resolves.toBe("5");
    expect((await rowBalances(page)).at(-1)).toBe("1,150 ج عليه");
    // The form is fresh again.
    await expect(page.getByTestId("entry-text").inputValue()).resolves.toBe("");

    await page
      .locator("[role='row']")
      .filter({ hasText: "أسمنت" })
      .getByRole("button", { name: "تعديل" })
      .click();
    await page.getByTestId("edit-p").fill("12");
    await expect(page.getByTestId("edit-db").inputValue()).resolves.toBe("60");
    await page.getByRole("button", { name: "حفظ التعديل" }).click();
    await expect(cellOf(page, "أسمنت", 6).textContent()).resolves.toBe("60");
    expect((await rowBalances(page)).at(-1)).toBe("1,160 ج عليه");

    // What is stored is what is shown, after a reload too.
    await reload(page);
    const slot = (await readKey(page, "acct.slot1.v1")) as SeedParty[];
    const sale = slot[0]?.e.at(-1) as Record<string, unknown>;
    expect(sale).toMatchObject({ t: "أسمنت", db: 60, cr: 0, qo: 5, p: 12 });
    expect(typeof sale.ts).toBe("number");
  });

  it("deleting an entry asks for a reason, then leaves an audit record and an activity sentence", async () => {
    const page = await start();
    await openScreen(page, "home");
    await openParty(page, DEMO);
    await page
      .locator("[role='row']")
      .filter({ hasText: "دفعة تجريبية" })
      .getByRole("button", { name: "حذف" })
      .click();
    const confirm = page.getByTestId("delete-confirm");
    await page.getByTestId("delete-reason").fill("غل");
    await expect(confirm.isDisabled()).resolves.toBe(true);
    await page.getByTestId("delete-reason").fill("اتسجلت غلط");
    await confirm.click();
    await page.waitForSelector("[data-testid='delete-reason']", { state: "detached" });
    expect(await rowBalances(page)).toEqual(["1,000 ج عليه", "1,500 ج عليه"]);

    const audits = (await readKey(page, "acct.aud.v1")) as Record<string, unknown>[];
    expect(audits[0]).toMatchObject({
      kind: "ledger",
      what: `${DEMO}: دفعة تجريبية دائن 400 ج`,
      why: "اتسجلت غلط",
    });
    const activity = (await readKey(page, "acct.act.v1")) as { a: string }[];
    expect(activity.map((r) => r.a)).toContain(`حذف حركة من حساب ${DEMO}: دفعة تجريبية`);
  });

  it("a supplier's purchase of 1000 shows 1,000 ج له", async () => {
    const page = await start();
    await openScreen(page, "supp");
    await expect(page.getByTestId("party-empty").textContent()).resolves.toBe(
      "أضف أول مورد من الأسفل.",
    );
    await page.getByLabel("اسم المورد").fill("  مصنع الحديد ");
    await page.getByRole("button", { name: "إضافة المورد" }).click();
    await page.waitForSelector("[data-screen='ledger']");
    await expect(page.getByTestId("ledger-name").textContent()).resolves.toBe("مصنع الحديد");
    await expect(page.getByTestId("entry-type").inputValue()).resolves.toBe("buy");
    await addEntry(page, { text: "حديد تسليح", qty: "100", price: "10" });
    expect(await rowBalances(page)).toEqual(["1,000 ج له"]);
    await expect(page.getByTestId("ledger-totals").textContent()).resolves.toContain(
      "الرصيد الحالي1,000 ج له",
    );
    await openScreen(page, "supp");
    await expect(page.getByTestId("party-balance").textContent()).resolves.toBe("1,000 ج له");
  });
});

describe("a blocked party", () => {
  it("an override holds for its party only: after another party, it asks again", async () => {
    const page = await start();
    const blocked = (id: string, name: string) => ({
      id,
      name,
      cur: "EGP",
      e: [],
      blk: true,
      trust: "r",
      wlv: "r",
    });
    await writeKeys(page, {
      "acct.slot1.v1": [blocked("c-a", "تاجر محظور أ"), blocked("c-b", "تاجر محظور ب")],
    });
    await reload(page);
    await openScreen(page, "home");
    await openParty(page, "تاجر محظور أ");
    const override = page.getByRole("button", { name: "تجاوز الحظر لمرة (بصلاحية صاحب النشاط)" });
    await override.click();
    await page.getByTestId("entry-text").waitFor();

    // With few parties the ledger's chooser is a plain list.
    const choose = async (id: string, name: string) => {
      await page.getByTestId("party-list").selectOption(id);
      await expect.poll(() => page.getByTestId("ledger-name").textContent()).toBe(name);
    };
    await choose("c-b", "تاجر محظور ب");
    await override.waitFor();
    expect(await page.getByTestId("entry-text").count()).toBe(0);
    await choose("c-a", "تاجر محظور أ");
    await override.waitFor();
    expect(await page.getByTestId("entry-text").count()).toBe(0);
  });
});

describe("an edited entry", () => {
  it("keeps its description apart from its edit time: '… رقم 1' never reads as '11/1'", async () => {
    const page = await start();
    const ts = await page.evaluate(() => new Date(2026, 0, 1, 0, 0).getTime());
    await writeKeys(page, {
      "acct.slot1.v1": [
        {
          id: "c-t",
          name: "تاجر الأرقام",
          cur: "EGP",
          e: [
            { id: "e-t", d: "1/1", t: "فاتورة بضاعة رقم 1", db: 50, cr: 0, qi: 0, qo: 0, p: 0, ts },
          ],
        },
      ],
    });
    await reload(page);
    await openScreen(page, "home");
    await openParty(page, "تاجر الأرقام");
    // Where each text run is drawn: the time, written after the description, must stand
    // wholly to its left (right to left), with a visible gap, never inside its number run.
    const boxes = await page.evaluate(() => {
      const rects = (text: string) => {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (node.textContent === text) {
            const range = document.createRange();
            range.selectNodeContents(node);
            return [...range.getClientRects()].map((r) => ({ left: r.left, right: r.right }));
          }
        }
        return [];
      };
      return { text: rects("فاتورة بضاعة رقم 1"), time: rects("1/1 00:00") };
    });
    expect(boxes.text.length).toBeGreaterThan(0);
    expect(boxes.time.length).toBeGreaterThan(0);
    const textLeft = Math.min(...boxes.text.map((r) => r.left));
    const timeRight = Math.max(...boxes.time.map((r) => r.right));
    expect(textLeft - timeRight).toBeGreaterThanOrEqual(4);
    await shoot(page, "ledger-edited-entry");
  });
});

describe("a full slot", () => {
  it("refuses to add a customer with the storage-full text and writes nothing", async () => {
    const page = await start();
    // 201 suppliers whose ledgers together estimate above the storage limit of the store.
    await page.evaluate(async () => {
      const suppliers = Array.from({ length: 201 }, (_, i) => ({
        id: `c-full-${i}`,
        name: `مورد ${i}`,
        cur: "EGP",
        k: "s",
        e: new Array<number>(18_200).fill(0),
      }));
      const store = window.__kvStore;
      const handle = store.openKey<unknown>("acct.slot2.v1", []);
      await handle.ready;
      handle.set(suppliers);
      await store.flushKey("acct.slot2.v1");
      if (store.sizeEstimate(suppliers) <= store.storageLimit()) throw new Error("seed too small");
    });
    await reload(page);
    await openScreen(page, "home");
    await page.getByLabel("اسم العميل").fill("عميل جديد");
    await page.getByRole("button", { name: "إضافة العميل" }).click();
    await expect(page.getByTestId("toast").textContent()).resolves.toContain(STORAGE_FULL);
    // Nothing posted: still on the list, the typed name kept, one customer.
    await expect(page.locator("[data-screen]").getAttribute("data-screen")).resolves.toBe("home");
    await expect(page.getByLabel("اسم العميل").inputValue()).resolves.toBe("عميل جديد");
    await expect(page.getByTestId("party-row").count()).resolves.toBe(1);
    await reload(page);
    // Read back in the page: the stored ids of each slot, null for a slot never written.
    const stored = await page.evaluate(async () => {
      const store = window.__kvStore;
      const ids: (string[] | null)[] = [];
      for (const name of ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"]) {
        const handle = store.openKey<{ id: string }[] | null>(name, null);
        await handle.ready;
        ids.push(handle.value()?.map((p) => p.id) ?? null);
      }
      return ids;
    });
    expect(stored[0]).toBeNull();
    expect(stored[1]).toHaveLength(201);
    expect(stored[2]).toBeNull();
    await openScreen(page, "home");
    await expect(page.getByTestId("party-row").count()).resolves.toBe(1);
  });
});

describe("a long ledger", () => {
  it("draws 2,000 entries as only the rows in view, with the right last balance", async () => {
    const page = await start();
    const entries = Array.from({ length: 2000 }, (_, i) => ({
      id: `e-long-${i}`,
      d: `${(i % 28) + 1}/${(Math.floor(i / 28) % 12) + 1}/2025`,
      t: i % 3 === 2 ? `دفعة نقدية رقم ${i + 1}` : `فاتورة بيع رقم ${i + 1}`,
      db: i % 3 === 2 ? 0 : 125.5,
      cr: i % 3 === 2 ? 200 : 0,
      qi: 0,
      qo: i % 3 === 2 ? 0 : 5,
      p: i % 3 === 2 ? 0 : 25.1,
    }));
    const parties: SeedParty[] = [
      { id: "c-long", name: "شركة الأمل للتوريدات", cur: "EGP", e: entries },
      ...["مكتبة النور", "أحمد الصاوي", "مؤسسة الفجر", "سامي عبد الله", "ورشة الحرية"].map(
        (name, i) => ({
          id: `c-${i}`,
          name,
          cur: "EGP",
          e: [
            {
              id: `e-${i}`,
              d: "1/3/2026",
              t: "رصيد",
              db: 100 * (i + 1),
              cr: 0,
              qi: 0,
              qo: 0,
              p: 0,
            },
          ],
        }),
      ),
    ];
    await writeKeys(page, { "acct.slot1.v1": parties });
    await reload(page);
    await openScreen(page, "home");
    // How fast it draws is measured in bench/, not asserted here.
    await page.getByTestId("party-row").filter({ hasText: "شركة الأمل" }).click();
    await page.getByTestId("row-balance").first().waitFor();
    // Virtualised: a screenful of rows, not two thousand.
    expect(await page.getByTestId("row-balance").count()).toBeLessThan(40);
    await expect(page.locator("[role='table']").getAttribute("aria-rowcount")).resolves.toBe(
      "2001",
    );
    // Σ over 1334 sales of 125.5 and 666 payments of 200.
    const expected = "34,217 ج عليه";
    await expect(page.getByTestId("ledger-totals").textContent()).resolves.toContain(expected);
    await shoot(page, "ledger-2000");
    await page.getByTestId("table-body").evaluate((el) => (el.scrollTop = el.scrollHeight));
    await expect
      .poll(async () => (await rowBalances(page)).at(-1), { timeout: 3000 })
      .toBe(expected);
  });
});

describe("the party picker", () => {
  it("searches beyond six parties, counts the rest and takes the only match on Enter", async () => {
    const page = await start();
    const parties = Array.from({ length: 12 }, (_, i) => ({
      id: `c-p${i}`,
      name: `تاجر ${i + 1}`,
      cur: "EGP",
      e: [],
      ...(i === 10 ? { trust: "r" } : {}),
    }));
    await writeKeys(page, { "acct.slot1.v1": parties });
    await reload(page);
    await openScreen(page, "home");
    await openParty(page, "تاجر 2");
    const search = page.getByPlaceholder("اكتب أول حروف الاسم أو رقم الموبايل");
    await search.fill("تاجر");
    await expect(page.getByRole("listbox").getByRole("option").count()).resolves.toBe(8);
    await expect(page.getByRole("listbox").textContent()).resolves.toContain(
      "فيه 4 كمان. اكتب أكتر عشان تضيّق.",
    );
    await search.fill("تاجر 1");
    // "تاجر 1", "10", "11", "12": Enter takes nothing while several match.
    await search.press("Enter");
    await expect(page.getByTestId("ledger-name").textContent()).resolves.toBe("تاجر 2");
    await search.fill("تاجر 11");
    await expect(page.getByRole("listbox").getByRole("option").textContent()).resolves.toContain(
      "⚠ تاجر 11",
    );
    await expect(page.getByRole("listbox").getByRole("option").textContent()).resolves.toContain(
      "صفر",
    );
    await search.press("Enter");
    await expect(page.getByTestId("ledger-name").textContent()).resolves.toBe("تاجر 11");
  });
});
