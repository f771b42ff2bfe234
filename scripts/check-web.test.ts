// The served tree's check, run on a small tree like the one the build writes.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";

const SCRIPT = new URL("./check-web.mjs", import.meta.url).pathname;
let dir = "";

function tree(script: string): string {
  dir = mkdtempSync(join(tmpdir(), "kv-web-"));
  writeFileSync(
    join(dir, "index.html"),
    '<html lang="ar" dir="rtl"><script>window.kelvorStandalone = true</script><script src="./app.js"></script></html>',
  );
  writeFileSync(join(dir, "app.js"), 'const c={cid:"",sec:""};' + script);
  writeFileSync(join(dir, "app.css"), "");
  writeFileSync(join(dir, "font.woff"), "");
  mkdirSync(join(dir, "ocr"));
  writeFileSync(join(dir, "ocr", "zxing.min.js"), "");
  return dir;
}

function check(web: string): { ok: boolean; out: string } {
  const env = { ...process.env, KELVORA_OAUTH_CID: "", KELVORA_OAUTH_SEC: "" };
  try {
    return { ok: true, out: execFileSync("node", [SCRIPT, web], { env, encoding: "utf8" }) };
  } catch (error) {
    return { ok: false, out: String((error as { stderr?: string }).stderr) };
  }
}

afterEach(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("the web tree check", () => {
  it("passes a clean tree, and the host's own flush call", () => {
    expect(check(tree("window.__kvFlush=f;")).ok).toBe(true);
  });

  it.each(["__kvDoc", "__kvSync", "__kvStore", "__kvPost", "__kvShell", "__kvWindows"])(
    "refuses a tree that carries the probe %s",
    (name) => {
      const result = check(tree(`window.${name}=x;`));
      expect(result.ok).toBe(false);
      expect(result.out).toContain("holds test probe traces: " + name);
    },
  );
});
