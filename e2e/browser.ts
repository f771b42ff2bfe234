// Headless Chromium from Debian's package, driven by playwright-core.
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { afterAll } from "vitest";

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

const launchOptions = {
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: CHROMIUM_ARGS,
};

// One browser per test file, started on first use and closed after the file's last test.
let shared: Promise<Browser> | undefined;
afterAll(async () => {
  const browser = await shared;
  shared = undefined;
  await browser?.close();
});

// Without a profile folder: a fresh context of the file's shared browser, as empty as a new
// profile. With one: a browser of its own on that persistent profile, for a test that closes
// the browser and opens the same storage again.
export async function openBrowser(profileDir?: string): Promise<BrowserSession> {
  if (profileDir === undefined) {
    shared ??= chromium.launch(launchOptions);
    const context = await (await shared).newContext({ viewport: { width: 1280, height: 800 } });
    return { context, newPage: () => context.newPage(), close: () => context.close() };
  }
  const context = await chromium.launchPersistentContext(profileDir, {
    ...launchOptions,
    viewport: { width: 1280, height: 800 },
  });
  return { context, newPage: () => context.newPage(), close: () => context.close() };
}

export async function openApp(page: Page): Promise<void> {
  await page.goto(APP_URL);
  await page.waitForSelector("html[data-ready='1']");
}

export type { Browser, Page };
