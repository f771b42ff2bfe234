// Starts the built host for the browser tests, with its own empty home so no user data is
// touched, and stops it afterwards. Runs inside scripts/isolated (own network and display).
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { TestProject } from "vitest/node";

export const HOST_ORIGIN = "http://127.0.0.1:38417";

async function waitForVersion(limitMs: number): Promise<string> {
  const deadline = Date.now() + limitMs;
  while (Date.now() < deadline) {
    try {
      const answer = await fetch(`${HOST_ORIGIN}/__ver`);
      if (answer.ok) return await answer.text();
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error("the host did not start serving");
}

let host: ChildProcess | undefined;
let home = "";

export async function setup(project: TestProject): Promise<void> {
  home = mkdtempSync(join(tmpdir(), "kelvora-e2e-"));
  const executable = resolve(process.env.KELVORA_HOST ?? "build-test/Kelvora");
  host = spawn(executable, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_DATA_HOME: join(home, "data"),
    },
    stdio: "ignore",
  });
  const version = await waitForVersion(15_000);
  project.provide("hostVersion", version);
}

export async function teardown(): Promise<void> {
  host?.kill("SIGKILL");
  if (home) rmSync(home, { recursive: true, force: true });
}

declare module "vitest" {
  export interface ProvidedContext {
    hostVersion: string;
  }
}
