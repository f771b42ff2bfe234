// Two devices synchronising through the host's own relay: two homes used in turn by the test
// build of the host (one copy at a time, each with its own engine storage and its own stored
// sign-in), against one stand-in for Google's token endpoint and Drive on loopback. A device
// is taken offline by having its refresh token refused, so edits on both sides meet only in
// the merge.
import { spawn } from "node:child_process";
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { WebDriver } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  HOST,
  Home,
  WebKitDriver,
  closeHost,
  endSession,
  flush,
  hostsGone,
  killHosts,
  pageErrors,
  until,
} from "./driver";
import { FakeGoogle } from "./fakeGoogle";

class DeviceHome extends Home {
  constructor(private readonly extra: NodeJS.ProcessEnv) {
    super();
  }
  override get env(): NodeJS.ProcessEnv {
    return { ...super.env, ...this.extra };
  }
}

interface Party {
  readonly id: string;
  readonly name: string;
  readonly ph?: string;
  readonly e: readonly { readonly id: string; readonly t: string }[];
}
interface Item {
  readonly id: string;
  readonly name: string;
  readonly bc?: string;
  readonly sp?: number;
  readonly m: readonly { readonly id: string; readonly qo: number }[];
}
interface State {
  readonly parties: readonly Party[];
  readonly items: readonly Item[];
}

class Device {
  readonly home: DeviceHome;
  constructor(
    readonly refresh: string,
    google: FakeGoogle,
  ) {
    this.home = new DeviceHome({
      KELVORA_OAUTH_TOKEN_BASE: google.base,
      KELVORA_DRIVE_BASE: google.base,
      KELVORA_DRIVE_UPLOAD_BASE: google.base,
    });
    // The sign-in a real "signin" would have stored in the host data folder.
    const folder = join(this.home.dir, "config", "Kelvora");
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    const file = join(folder, "drive-token.json");
    writeFileSync(file, JSON.stringify({ email: "shop@example.com", refresh: refresh }));
    chmodSync(file, 0o600);
  }

  /** Starts the host on this home, lets the work drive its window, and closes it again. */
  async session(work: (page: WebDriver) => Promise<void>): Promise<void> {
    const webkit = await WebKitDriver.start(this.home);
    const page = await webkit.openHost();
    try {
      // The status poll finds the stored sign-in and switches synchronisation on.
      await until("synchronisation on", () =>
        page.executeScript<boolean>("return window.__kvSync.account().on;"),
      );
      expect(await probe(page, "setClient", "client-id.test", "client-secret")).toBe("");
      await work(page);
      await flush(page);
      expect(await pageErrors(page)).toEqual([]);
    } finally {
      await closeHost(page);
      await webkit.stop();
    }
  }
}

function probe<T = string>(page: WebDriver, name: string, ...args: unknown[]): Promise<T> {
  return page.executeScript<T>(
    `const [name, ...args] = arguments; return window.__kvSync[name](...args);`,
    name,
    ...args,
  );
}

async function runOnce(page: WebDriver): Promise<{ kind: string; message?: string }> {
  return page.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__kvSync.runOnce().then(done, (e) => done({ kind: "thrown", message: String(e) }));`,
  );
}

const state = (page: WebDriver) => probe<State>(page, "state");
const byName = (s: State, name: string) => s.parties.find((p) => p.name === name);

let google: FakeGoogle;
let a: Device;
let b: Device;

beforeAll(async () => {
  google = await FakeGoogle.start();
  a = new Device("refresh-a", google);
  b = new Device("refresh-b", google);
});

afterAll(async () => {
  await google?.stop();
  a?.home.remove();
  b?.home.remove();
});

// Seven starts of the host, one after another, each a few seconds to start and to close.
describe("two devices on one Drive", () => {
  it("keep edits made on both sides, a cleared field and a deletion", async () => {
    const ids = { p1: "", p2: "", p3: "", item: "", entry: "e-sync-1" };

    // A starts the books and uploads them.
    await a.session(async (page) => {
      for (const name of ["عميل أول", "عميل تاني", "عميل تالت"]) {
        expect(
          await page.executeScript("return window.__kvPost.addCustomer(arguments[0]);", name),
        ).toBe("");
      }
      let s = await state(page);
      ids.p1 = byName(s, "عميل أول")!.id;
      ids.p2 = byName(s, "عميل تاني")!.id;
      ids.p3 = byName(s, "عميل تالت")!.id;
      const entry = {
        id: ids.entry,
        d: "1/12/2026",
        t: "فاتورة قديمة",
        db: 100,
        cr: 0,
        qi: 0,
        qo: 0,
        p: 0,
        ts: Date.now(),
      };
      expect(
        await page.executeScript(
          "return window.__kvPost.postEntry(arguments[0], arguments[1]);",
          ids.p3,
          entry,
        ),
      ).toBe("");
      expect(await probe(page, "addItem", "صنف بباركود", "6221234567890")).toBe("");
      s = await state(page);
      ids.item = s.items.find((item) => item.name === "صنف بباركود")!.id;
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
    });
    expect(google.fileText()).toContain("6221234567890");

    // B takes them.
    await b.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      const s = await state(page);
      const names = s.parties.map((p) => p.name);
      for (const name of ["عميل أول", "عميل تاني", "عميل تالت"]) expect(names).toContain(name);
      expect(s.items.find((item) => item.id === ids.item)?.bc).toBe("6221234567890");
    });

    // Both edit while offline, with no run in between.
    google.setOnline(a.refresh, false);
    await a.session(async (page) => {
      expect(await probe(page, "rename", ids.p1, "عميل أول بعد التعديل")).toBe("");
      expect(await probe(page, "clearBarcode", ids.item)).toBe("");
      expect(await probe(page, "removeEntry", ids.p3, ids.entry)).toBe("");
    });
    google.setOnline(b.refresh, false);
    await b.session(async (page) => {
      expect(await probe(page, "setPhone", ids.p2, "01001234567")).toBe("");
      expect(await probe(page, "editEntry", ids.p3, ids.entry, "فاتورة بعد التصحيح")).toBe("");
    });

    // Back online: A uploads first, then B merges, then A takes B's side.
    google.setOnline(a.refresh, true);
    google.setOnline(b.refresh, true);
    await a.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
    });
    const seen: State[] = [];
    await b.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      seen.push(await state(page));
    });
    await a.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      seen.push(await state(page));
    });
    // And once more on B: the deleted entry stays gone after another round.
    await b.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      seen.push(await state(page));
    });

    for (const s of seen) {
      const p1 = s.parties.find((p) => p.id === ids.p1);
      const p2 = s.parties.find((p) => p.id === ids.p2);
      const p3 = s.parties.find((p) => p.id === ids.p3);
      expect(p1?.name).toBe("عميل أول بعد التعديل");
      expect(p2?.ph).toBe("01001234567");
      expect(p3?.e.map((entry) => entry.id)).not.toContain(ids.entry);
      const item = s.items.find((i) => i.id === ids.item);
      expect(item).toBeDefined();
      expect(item?.bc).toBeUndefined();
    }
    const file = google.fileText() ?? "";
    expect(file).not.toContain("6221234567890");
    expect(file).not.toContain("فاتورة بعد التصحيح");
    expect(file).toContain("عميل أول بعد التعديل");
  }, 420_000);

  it("A edits an item's price while B sells it; both survive", async () => {
    let itemId = "";
    await a.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      expect(await probe(page, "addItem", "صنف للسعر", "6229876543210")).toBe("");
      expect(
        await probe(
          page,
          "setPrice",
          (await state(page)).items.find((i) => i.name === "صنف للسعر")!.id,
          10,
        ),
      ).toBe("");
      itemId = (await state(page)).items.find((i) => i.name === "صنف للسعر")!.id;
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
    });
    await b.session(async (page) => {
      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      expect((await state(page)).items.find((i) => i.id === itemId)?.sp).toBe(10);
    });

    // Apart: A sets the price, B sells one piece afterwards.
    google.setOnline(a.refresh, false);
    await a.session(async (page) => {
      expect(await probe(page, "setPrice", itemId, 12)).toBe("");
    });
    google.setOnline(b.refresh, false);
    await b.session(async (page) => {
      expect(await probe(page, "sell", itemId, 1)).toBe("");
    });

    google.setOnline(a.refresh, true);
    google.setOnline(b.refresh, true);
    const seen: State[] = [];
    for (const device of [a, b, a]) {
      await device.session(async (page) => {
        expect(await runOnce(page)).toMatchObject({ kind: "ok" });
        seen.push(await state(page));
      });
    }
    for (const s of seen.slice(1)) {
      const item = s.items.find((i) => i.id === itemId);
      expect(item?.sp).toBe(12);
      expect(item?.m.map((move) => move.qo)).toEqual([1]);
    }
  }, 420_000);

  it("only one of two windows runs it; the screen and the indicator show a run and a refusal", async () => {
    const device = new Device("refresh-c", google);
    const webkit = await WebKitDriver.start(device.home);
    try {
      const page = await webkit.openHost();
      await until("synchronisation on", () =>
        page.executeScript<boolean>("return window.__kvSync.account().on;"),
      );
      expect(await probe(page, "setClient", "client-id.test", "client-secret")).toBe("");
      // The first window takes the runner's lock; a second copy of the host opens its window
      // in the same engine, where it waits in line.
      await until("this window to run the schedule", () => probe<boolean>(page, "runsSchedule"));
      const second = spawn(HOST, [], { env: device.home.env, stdio: "ignore" });
      expect(await new Promise((done) => second.on("exit", done))).toBe(0);
      const other = await until("the second window", () =>
        page.executeScript<string | undefined>("return window.__kvWindows.others[0];"),
      );
      expect(
        await page.executeAsyncScript(
          `const [to, done] = arguments; window.__kvWindows.ask(to, "runsSync").then(done);`,
          other,
        ),
      ).toBe(false);

      expect(await runOnce(page)).toMatchObject({ kind: "ok" });
      await page.executeScript("window.__kvShell.navigate('sync');");
      const shown = await until("the status line", async () => {
        const text = await page.executeScript<string>(
          "return document.querySelector('[data-testid=sync-screen]')?.innerText ?? '';",
        );
        return /متزامن \d\d:\d\d/.test(text) && text;
      });
      expect(shown).toContain("shop@example.com");
      expect(shown).toContain("إيقاف المزامنة وتسجيل الخروج");
      expect(
        await page.executeScript(
          "return document.querySelector('[data-testid=sync-indicator]')?.dataset.state;",
        ),
      ).toBe("ok");

      // Drive refuses: the run says why, and nothing is uploaded over the file.
      const uploads = google.uploads.length;
      google.failDrive(403);
      try {
        expect(await runOnce(page)).toEqual({
          kind: "error",
          message: "جوجل رفض الوصول للمساحة. اتأكد إن Google Drive API متفعل في المشروع.",
        });
      } finally {
        google.failDrive(0);
      }
      await until("the problem on the screen", () =>
        page.executeScript<boolean>(
          `return document.querySelector('[data-testid=sync-error]')?.textContent ===
             "جوجل رفض الوصول للمساحة. اتأكد إن Google Drive API متفعل في المشروع." &&
           document.querySelector('[data-testid=sync-screen]').innerText.includes("في مشكلة");`,
        ),
      );
      expect(google.uploads.length).toBe(uploads);
      expect(await pageErrors(page)).toEqual([]);
      // Both windows live in the first process, which outlives the driven window's close.
      await endSession(page);
    } finally {
      killHosts();
      await hostsGone();
      await webkit.stop();
      device.home.remove();
    }
  });
});
