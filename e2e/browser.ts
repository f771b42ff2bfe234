// Headless Chromium from Debian's package, driven by playwright-core.
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const APP_URL = "http://127.0.0.1:38417/index.html";

const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export interface BrowserSession {
  context: BrowserContext;
  newPage(): Promise<Page>;
  close(): Promise<void>;
}

// A persistent profile, so a test can close the browser and open the same storage again.
export async function openBrowser(profileDir?: string): Promise<BrowserSession> {
  const dir = profileDir ?? mkdtempSync(join(tmpdir(), "kelvora-chromium-"));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 1280, height: 800 },
  });
  return {
    context,
    newPage: () => context.newPage(),
    async close() {
      await context.close();
      if (!profileDir) rmSync(dir, { recursive: true, force: true });
    },
  };
}

export async function openApp(page: Page): Promise<void> {
  await page.goto(APP_URL);
  await page.waitForSelector("html[data-ready='1']");
}

export type { Browser, Page };
