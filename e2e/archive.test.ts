// The ledger archive in real Chromium against the page the host serves: the oldest year moves
// into the blob store behind a carried-balance line, the balance stays to the piastre, the
// archived entries can be read back, a backup made meanwhile carries the archive, and undo
// puts every entry back in its place.
import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openApp, openBrowser, type BrowserSession, type Page } from "./browser";
import { openScreen, readKey, writeKeys } from "./appPage";

let browser: BrowserSession;
beforeEach(async () => {
  browser = await openBrowser();
});
afterEach(async () => {
  await browser.close();
});

const OLD = new Date().getFullYear() - 5;
const RECENT = new Date().getFullYear() - 1;
const entry = (id: string, d: string, db: number, cr: number) => ({
  id,
  d,
  t: db ? "فاتورة " + id : "دفعة " + id,
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});
const PARTY = {
  id: "c-old",
  name: "حسن القديم",
  cur: "EGP",
  e: [
    entry("e-1", `3/2/${OLD}`, 100.1, 0),
    entry("e-2", `9/9/${OLD}`, 0, 40.05),
    entry("e-3", `1/6/${RECENT}`, 70, 0),
  ],
};

type Party = typeof PARTY;
const partyOf = async (page: Page): Promise<Party> =>
  ((await readKey(page, "acct.slot1.v1")) as Party[])[0]!;
const balance = (party: Party) =>
  Math.round(party.e.reduce((sum, e) => sum + e.db - e.cr, 0) * 100);

/** The result line once it says something other than `before`. */
async function result(page: Page, before = ""): Promise<string> {
  const line = page.locator("[data-part='archive-result']");
  await expect
    .poll(async () => ((await line.count()) ? await line.textContent() : before))
    .not.toBe(before);
  return (await line.textContent()) ?? "";
}

describe("the ledger archive", () => {
  it("archives the oldest year with the same balance, shows it, backs it up and undoes it", async () => {
    const page = await browser.newPage();
    await openApp(page);
    await writeKeys(page, { "acct.slot1.v1": [PARTY] });
    await page.reload();
    await page.waitForSelector("html[data-ready='1']");
    await openScreen(page, "backup");

    const archive = page.locator("[data-part='archive']");
    await archive.getByRole("button", { name: `${OLD} · 2 حركة · 1 حساب` }).click();
    await expect(archive.locator("[data-part='archive-confirm']").textContent()).resolves.toContain(
      "مدين / دائن (مجموع): 100.1 / 40.05",
    );
    await archive.getByLabel(/فاهم إن حركات السنة دي/).check();
    // The browser cannot confirm that the downloaded backup was kept, so the user is asked.
    const download = page.waitForEvent("download");
    await archive.getByRole("button", { name: `أرشف سنة ${OLD} دلوقتي` }).click();
    await download;
    await page.getByRole("button", { name: "أيوه، الملف اتحفظ، كمّل الأرشفة" }).click();
    const archivedText = await result(page);
    expect(archivedText).toBe(
      `تمت أرشفة 2 حركة سنة ${OLD}. الأرصدة زي ما هي، وتقدر تتراجع من تحت.`,
    );

    const archived = await partyOf(page);
    expect(archived.e.map((e) => e.id)).toEqual([expect.stringMatching(/^e-arch-/), "e-3"]);
    expect(archived.e[0]!.t).toBe(`رصيد مرحّل ${OLD} (2 حركة في الأرشيف)`);
    expect(balance(archived)).toBe(balance(PARTY));

    await archive.getByRole("button", { name: "عرض الحركات" }).click();
    await page.locator("[data-part='archive-view'] select").selectOption("c-old");
    await expect(page.locator("[data-part='archive-view']").textContent()).resolves.toContain(
      "2 حركة · مدين 100.1 · دائن 40.05",
    );
    await page.getByRole("button", { name: "اقفل" }).click();

    // A backup made while the archive exists carries it, so a restore brings the years back.
    const saved = page.waitForEvent("download");
    await page.getByRole("button", { name: "عمل نسخة احتياطية الآن" }).click();
    const wrapper = JSON.parse(readFileSync(await (await saved).path(), "utf8")) as {
      data: string;
    };
    const file = JSON.parse(wrapper.data) as {
      customersA?: unknown;
      archd?: Record<string, Record<string, { e: unknown[] }>>;
    };
    expect(file.customersA).toBeDefined();
    const blocks = Object.values(file.archd ?? {});
    expect(blocks).toHaveLength(1);
    expect(blocks[0]!["c-old"]!.e).toHaveLength(2);

    await archive.getByRole("button", { name: "تراجع" }).click();
    expect(await result(page, archivedText)).toBe(`اتعمل تراجع: رجعت 2 حركة من ${OLD} إلى ${OLD}.`);
    const back = await partyOf(page);
    expect(back.e.map((e) => e.id)).toEqual(["e-1", "e-2", "e-3"]);
    expect(balance(back)).toBe(balance(PARTY));
    await expect(archive.locator("[data-part='archive-blocks']").count()).resolves.toBe(0);
  });
});
