// Steps that many browser tests share: opening a screen from the navigation, and writing and
// reading store keys through the test tree's store probe.
import type { Page } from "./browser";

export async function openScreen(page: Page, id: string): Promise<void> {
  await page.locator(`[data-nav-link='${id}']`).first().click();
  await page.waitForSelector(`[data-screen='${id}']`);
}

/** Stores each value under its key and waits until it is committed. */
export async function writeKeys(page: Page, values: Record<string, unknown>): Promise<void> {
  await page.evaluate(async (entries) => {
    const store = window.__kvStore;
    for (const [name, value] of Object.entries(entries)) {
      const handle = store.openKey<unknown>(name, []);
      await handle.ready;
      handle.set(value);
      await store.flushKey(name);
    }
  }, values);
}

/** A stored key as a fresh handle reads it back from storage, after every pending write. */
export async function readKey(page: Page, name: string): Promise<unknown> {
  return page.evaluate(async (key) => {
    const store = window.__kvStore;
    await store.flushAllCommitted();
    const handle = store.openKey<unknown>(key, null);
    await handle.ready;
    return handle.value();
  }, name);
}
