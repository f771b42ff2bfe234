// Every key has one owner, and the catalogue names it: the module that registers a key's
// record set is found in the sources, and its folder must be the catalogue's owner.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { STORE_KEYS } from "./core/store/catalogue";

const APP = dirname(new URL(import.meta.url).pathname);

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "testing" ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.(test|bench)\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const files = sources(APP).map((path) => ({ path, text: readFileSync(path, "utf8") }));

/** Every `const NAME = "…"` and `const NAME = ["…", …]` of the sources. */
function constants(): Map<string, string[]> {
  const found = new Map<string, string[]>();
  for (const { text } of files) {
    for (const m of text.matchAll(/const ([A-Z_][A-Z0-9_]*) = ("[^"]+"|\[[^\]]*\])/g)) {
      const values = [...m[2]!.matchAll(/"([^"]+)"/g)].map((v) => v[1]!);
      found.set(m[1]!, [...(found.get(m[1]!) ?? []), ...values]);
    }
  }
  return found;
}

/** Key → the folders (relative to app/) of the modules that register it. */
function registrations(): Map<string, string[]> {
  const named = constants();
  const byKey = new Map<string, string[]>();
  const add = (key: string, path: string) =>
    byKey.set(key, [...(byKey.get(key) ?? []), relative(APP, dirname(path))]);
  const resolve = (arg: string): string[] =>
    arg.startsWith('"') ? [arg.slice(1, -1)] : (named.get(arg) ?? []);
  for (const { path, text } of files) {
    for (const m of text.matchAll(
      /registerSharedKey(?:<[^(]*>)?\(\s*("[^"]+"|[A-Z_][A-Z0-9_]*)/g,
    )) {
      for (const key of resolve(m[1]!)) add(key, path);
    }
    for (const m of text.matchAll(
      /registerSharedSet\(\s*defineRecordSet[^(]*\(\{\s*keys: ([A-Z_][A-Z0-9_]*)\.map/g,
    )) {
      for (const key of resolve(m[1]!)) add(key, path);
    }
  }
  return byKey;
}

describe("record-set owners", () => {
  const byKey = registrations();

  it("finds the registrations it checks", () => {
    expect(byKey.get("acct.cash.v1")).toEqual(["money"]);
    expect(byKey.get("acct.slot2.v1")).toEqual(["accounts"]);
  });

  it("gives no key two owners", () => {
    const twice = [...byKey].filter(([, owners]) => owners.length > 1);
    expect(twice).toEqual([]);
  });

  it("names in the catalogue the folder of the module that registers each key", () => {
    const wrong = [...byKey]
      .filter(([key]) => Object.hasOwn(STORE_KEYS, key))
      .map(([key, owners]) => [key, STORE_KEYS[key as keyof typeof STORE_KEYS].owner, owners[0]])
      .filter(([, listed, registered]) => listed !== registered);
    expect(wrong).toEqual([]);
  });

  it("registers only keys the catalogue lists", () => {
    expect([...byKey.keys()].filter((key) => !Object.hasOwn(STORE_KEYS, key))).toEqual([]);
  });
});
