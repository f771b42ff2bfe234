// The app in the product's own engine: Debian's WebKitWebDriver starts the test build of the
// host with its automation switch, and the session drives the host's own window (its real
// bridge, origin rules and asset server). The client only ever talks to the driver started
// here; it never looks for or fetches a driver of its own.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";

export const HOST = resolve(process.env.KELVORA_HOST ?? "build-test/Kelvora");
const DRIVER = process.env.KV_WEBKIT_DRIVER ?? "/usr/bin/WebKitWebDriver";
export const APP_URL = "http://127.0.0.1:38417/index.html";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Polls until `test` gives a truthy value; throws with `what` when the limit passes. */
export async function until<T>(what: string, test: () => Promise<T> | T, limitMs = 20_000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** A user's home: the host keeps its engine data, and the daily backups, below it. */
export class Home {
  readonly dir = mkdtempSync(join(tmpdir(), "kelvora-webkit-"));
  get env(): NodeJS.ProcessEnv {
    return {
      ...process.env,
      HOME: this.dir,
      XDG_CONFIG_HOME: join(this.dir, "config"),
      XDG_DATA_HOME: join(this.dir, "data"),
      XDG_CACHE_HOME: join(this.dir, "cache"),
      TZ: "UTC",
    };
  }
  remove(): void {
    try {
      rmSync(this.dir, { recursive: true, force: true, maxRetries: 10 });
    } catch {
      // An engine process that outlived a killed host may still write its shader cache; the
      // leftover temporary folder is harmless.
    }
  }
}

/** Process ids of running copies of the host executable (the suite runs in its own pid space). */
export function hostPids(): number[] {
  const pids: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readlinkSync(`/proc/${name}/exe`) === HOST) pids.push(Number(name));
    } catch {
      // gone, or not ours to read
    }
  }
  return pids;
}

function isZombie(pid: number): boolean {
  try {
    return readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]?.startsWith("Z") ?? true;
  } catch {
    return true;
  }
}

/** Waits until no copy of the host runs any more. */
export async function hostsGone(limitMs = 20_000): Promise<void> {
  await until("the host to end", () => hostPids().every(isZombie), limitMs);
}

let nextPort = 4450;

/** One WebKitWebDriver for one home; each session it opens is a fresh start of the host. */
export class WebKitDriver {
  private constructor(
    private readonly process: ChildProcess,
    private readonly url: string,
  ) {}

  static async start(home: Home): Promise<WebKitDriver> {
    const port = nextPort++;
    const child = spawn(DRIVER, [`--port=${port}`, "--host=127.0.0.1"], {
      env: home.env,
      stdio: ["ignore", "ignore", "inherit"],
    });
    const url = `http://127.0.0.1:${port}`;
    await until("WebKitWebDriver to listen", async () => {
      try {
        return (await fetch(`${url}/status`)).ok;
      } catch {
        return false;
      }
    });
    return new WebKitDriver(child, url);
  }

  /** Starts the host under automation and waits for the app to be ready in its window. */
  async openHost(): Promise<WebDriver> {
    const capabilities = new Capabilities({
      "webkitgtk:browserOptions": { binary: HOST, args: ["--automation"] },
    });
    const driver = WebDriver.createSession(new Executor(new HttpClient(this.url)), capabilities);
    await until("the app to be ready", async () => {
      try {
        return await driver.executeScript<boolean>(
          "return document.documentElement.dataset.ready === '1' && !!window.__kvPost && !!window.__kvShell",
        );
      } catch {
        return false;
      }
    });
    return driver;
  }

  async stop(): Promise<void> {
    this.process.kill("SIGTERM");
    await until(
      "WebKitWebDriver to end",
      () => this.process.exitCode !== null || this.process.signalCode !== null,
    );
  }
}

/** Ends a session; the driver takes the host down with it. */
export async function closeHost(driver: WebDriver): Promise<void> {
  await endSession(driver);
  await hostsGone();
}

/**
 * Ends a session. The window closes the way a user closes it and the host may end before the
 * driver has finished closing it; the driver then answers that the window is gone, which is
 * no failure: whether the host ended is seen from its processes.
 */
export async function endSession(driver: WebDriver): Promise<void> {
  try {
    await driver.quit();
  } catch (error) {
    if (!(error instanceof Error && error.name === "NoSuchWindowError")) throw error;
  }
}

/** Adds a customer the way the customers screen does and waits until it is committed. */
export async function addCustomer(driver: WebDriver, name: string): Promise<void> {
  const refusal = await driver.executeScript<string>(
    "return window.__kvPost.addCustomer(arguments[0]);",
    name,
  );
  if (refusal !== "") throw new Error(`adding ${name} was refused: ${refusal}`);
}

export async function flush(driver: WebDriver): Promise<void> {
  await driver.executeAsyncScript(
    "const done = arguments[arguments.length - 1]; window.__kvFlush().then(() => done(true), (e) => done(String(e)));",
  );
}

export async function customerNames(driver: WebDriver): Promise<string[]> {
  return driver.executeScript<string[]>(
    "return window.__kvPost.parties().flat().map((party) => party.name);",
  );
}

export async function pageErrors(driver: WebDriver): Promise<string[]> {
  return driver.executeScript<string[]>("return [...window.__kvPageErrors];");
}

/** Kills every copy of the host and the engine processes below it at once, as a crash would. */
export function killHosts(): void {
  const children = new Map<number, number[]>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const parent = Number(
        readFileSync(`/proc/${name}/stat`, "utf8").split(") ")[1]?.split(" ")[1],
      );
      children.set(parent, [...(children.get(parent) ?? []), Number(name)]);
    } catch {
      // gone meanwhile
    }
  }
  const doomed: number[] = [];
  const visit = (pid: number) => {
    doomed.push(pid);
    for (const child of children.get(pid) ?? []) visit(child);
  };
  for (const pid of hostPids()) visit(pid);
  for (const pid of doomed) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}
