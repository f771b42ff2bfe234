import { execFileSync } from "node:child_process";
import { beforeEach, describe, expect, it } from "vitest";
import { currentFullDocument } from "./backup";
import { checkBeforeRestore, previewLines } from "./check";
import { dumpStore, freshMachine, seedAll } from "./fixture";
import { T } from "./texts";
import { countsOf, cyrb53, fingerprint, fromBase64, makeBackupFile, toBase64 } from "./wrapper";

// An independent decrypt: PBKDF2-SHA-256 and AES-GCM from Python's cryptography package.
const PYTHON_DECRYPT = `
import base64, json, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
from cryptography.hazmat.primitives import hashes
wrapper = json.loads(sys.stdin.read())
enc = wrapper["enc"]
kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=base64.b64decode(enc["salt"]), iterations=200000)
key = kdf.derive(sys.argv[1].encode("utf-8"))
plain = AESGCM(key).decrypt(base64.b64decode(enc["iv"]), base64.b64decode(enc["ct"]), None)
sys.stdout.buffer.write(plain)
`;

function pythonDecrypt(file: string, password: string): string {
  return execFileSync("python3", ["-c", PYTHON_DECRYPT, password], { input: file }).toString(
    "utf8",
  );
}

beforeEach(async () => {
  await freshMachine();
});

async function fullText(): Promise<string> {
  await seedAll();
  const full = await currentFullDocument();
  if (!full.ok) throw new Error(full.why);
  return full.text;
}

describe("encrypted file", () => {
  it("refuses a short password, and decrypts elsewhere with the right one", async () => {
    const full = await fullText();
    const counts = countsOf(JSON.parse(full))!;
    expect(await makeBackupFile(full, counts, { password: "abc12" })).toEqual({
      ok: false,
      err: "short",
    });
    const made = await makeBackupFile(full, counts, { password: "abc123", now: 5 });
    if (!made.ok) throw new Error(made.err);
    const wrapper = JSON.parse(made.text);
    expect(Object.keys(wrapper)).toEqual([
      "kelvora",
      "fmt",
      "ts",
      "app",
      "counts",
      "algo",
      "sum",
      "size",
      "enc",
    ]);
    expect(fromBase64(wrapper.enc.salt)).toHaveLength(16);
    expect(fromBase64(wrapper.enc.iv)).toHaveLength(12);
    expect(made.text).not.toContain("محمد");
    expect(pythonDecrypt(made.text, "abc123")).toBe(full);
    expect(wrapper.sum).toBe(await fingerprint(full));
    expect(wrapper.size).toBe(full.length);
  });

  it("asks for the password, refuses a wrong one, previews with the right one", async () => {
    const full = await fullText();
    const made = await makeBackupFile(full, countsOf(JSON.parse(full))!, {
      password: "abc123",
      now: Date.UTC(2026, 0, 5, 10, 0),
    });
    if (!made.ok) throw new Error(made.err);
    const stored = await dumpStore();
    expect(await checkBeforeRestore(made.text, T.sourceFile)).toEqual({ kind: "password" });
    expect(await checkBeforeRestore(made.text, T.sourceFile, "abc124")).toEqual({
      kind: "refused",
      text: T.wrongPassword,
    });
    expect(await dumpStore()).toEqual(stored);
    const good = await checkBeforeRestore(made.text, T.sourceFile, "abc123");
    if (good.kind !== "preview") throw new Error(good.kind);
    expect(good.preview.inner).toBe(full);
    const lines = previewLines(good.preview, false);
    expect(lines[1]).toBe(T.sumOk + " · مشفّر");
    expect(lines[2]).toBe("3 حساب · 2 حركة · 1 صنف · 1 فاتورة");
    expect(lines[3]).toMatch(/^المصدر: ملف · اتعمل \d\d\/01\/2026 \d\d:\d\d$/);
  });
});

describe("fingerprint line", () => {
  const cases: [string, (sum: string) => unknown, string][] = [
    ["a sum compared and equal", (sum) => sum, T.sumOk],
    ["no sum at all", () => undefined, T.sumNone],
    ["a sum of an unknown kind", () => "md5:abc", T.sumNone],
  ];
  it.each(cases)("%s", async (_name, sumOf, line) => {
    const full = await fullText();
    const made = await makeBackupFile(full, countsOf(JSON.parse(full))!);
    if (!made.ok) throw new Error(made.err);
    const wrapper = JSON.parse(made.text);
    const sum = sumOf(wrapper.sum);
    const text = JSON.stringify({ ...wrapper, sum });
    const checked = await checkBeforeRestore(text, T.sourcePasted);
    if (checked.kind !== "preview") throw new Error(checked.kind);
    expect(previewLines(checked.preview, true).slice(1, 2)).toEqual([line]);
    expect(previewLines(checked.preview, true).at(-1)).toBe(T.syncOnNote);
  });

  it("is sha256 of the UTF-8 bytes, and cyrb53 matches its published values", async () => {
    expect(await fingerprint("abc")).toBe(
      "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    );
    expect(cyrb53("a")).toBe(7929297801672961);
    expect(cyrb53("b")).toBe(8684336938537663);
  });

  it("Base64 of more than one chunk decodes to the same bytes", () => {
    const bytes = new Uint8Array(100_000).map((_, i) => (i * 7) % 256);
    const text = toBase64(bytes);
    expect(Buffer.from(text, "base64").equals(Buffer.from(bytes))).toBe(true);
    expect(fromBase64(text)).toEqual(bytes);
  });
});
