// Test data over every key the backup document carries, and a dump of everything stored.
import { vi } from "vitest";
import { activityHandle, auditHandle, resetActivityLog } from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { blobPut, flushAll, rawGet, rawKeys, rawSet } from "../core/store";
import { freshStoreEnv } from "../core/store/test-env";
import { partiesSet, setOf, storesReady } from "./access";
import { DOC_KEYS, PREFS_NAME } from "./keys";

/** A fresh, empty machine: new database and localStorage, every handle reopened. */
export async function freshMachine(): Promise<void> {
  // The store's spies wrap the database's own functions; a second layer would call itself.
  vi.restoreAllMocks();
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  await storesReady();
}

import type { Party } from "../accounts/records";

export const PARTIES: Party[] = [
  {
    id: "c-1",
    name: "محمد",
    cur: "EGP",
    e: [{ id: "e-1", d: "1/1/2026", t: "فاتورة", db: 100, cr: 0, qi: 0, qo: 0, p: 0 }],
  },
  { id: "c-2", name: "مورد", cur: "EGP", k: "s", e: [] },
  {
    id: "c-3",
    name: "سعيد",
    cur: "USD",
    e: [{ id: "e-2", d: "2/1/2026", t: "دفعة", db: 0, cr: 50, qi: 0, qo: 0, p: 0 }],
  },
];

/** One sample value per document member, keyed by store key. */
export function sampleValues(): Map<string, unknown> {
  const values = new Map<string, unknown>();
  for (const key of DOC_KEYS) {
    const rule = key.rule.kind;
    if (!key.name) continue;
    if (rule === "set" || rule === "ifArray")
      values.set(key.name, [{ id: key.k + "-1", t: 7, n: "سجل " + key.k }]);
    else if (rule === "deals")
      values.set(key.name, [
        { id: "dl-1", no: "1", ship: "", cust: "", sup: "", costs: [], lines: [] },
      ]);
    else if (rule === "small")
      values.set(key.name, key.rule.shape === "array" ? [key.k] : { a: key.k });
    else if (rule === "usg") values.set(key.name, { t: 5, d: { "1/1/2026": 3 } });
    else if (rule === "hr") values.set(key.name, { emps: [{ id: "emp-1" }], att: {} });
    else if (rule === "pl") values.set(key.name, { lists: [{ id: "pl-1" }], px: {} });
    else if (rule === "mkc") values.set(key.name, { reps: [{ id: "rp-1" }], sales: [], pays: [] });
    else if (rule === "secx") values.set(key.name, ["أقسام"]);
    else if (rule === "brand")
      values.set(key.name, { name: "الشركة", logo: "data:image/png;base64,AAAA" });
    else if (rule === "urs") values.set(key.name, [{ id: "u-1", name: "أحمد" }]);
    else if (rule === "act")
      values.set(key.name, [
        { id: "ac-1", t: 1000, uid: "", a: "أول جملة", un: "" },
        { id: "ac-2", t: 2000, uid: "", a: "تاني جملة", un: "" },
      ]);
    else if (rule === "arch") values.set(key.name, [{ id: "ar-1", y: 2024 }]);
    else if (rule === "lay")
      values.set(key.name, { bar: ["home", "cash"], tl: ["x"], theme: "dark" });
    else if (rule === "settings")
      values.set(key.name, { bc: "USD", m26: true, co: { name: "الشركة" } });
  }
  return values;
}

export const ARCH_TEXT = '[{"id":"e-old","d":"1/1/2024","db":5}]';

/** Stores the sample data: owners for record sets, handles for the log, raw text otherwise. */
export async function seedAll(): Promise<void> {
  for (const [name, value] of sampleValues()) {
    if (name === "acct.act.v1") activityHandle().set(value as never);
    else if (name === "acct.aud.v1") auditHandle().set(value as never);
    else if (name === PREFS_NAME) rawSet(name, JSON.stringify(value));
    else {
      const set = setOf(name);
      if (set) {
        await set.whenReady;
        const err = set.apply(() => value);
        if (err) throw new Error(name + ": " + err);
      } else rawSet(name, JSON.stringify(value));
    }
  }
  const err = partiesSet.apply(() => [[PARTIES[0]!], [PARTIES[1]!], [PARTIES[2]!]]);
  if (err) throw new Error(err);
  if (!(await blobPut("acct.arch.b.ar-1", ARCH_TEXT))) throw new Error("blob ");
  await flushAll();
}

/** Every localStorage item and every database record, as text. */
export async function dumpStore(): Promise<Record<string, string>> {
  await flushAll();
  const out: Record<string, string> = {};
  for (const key of rawKeys()) out["ls:" + key] = rawGet(key) ?? "";
  const records = await new Promise<[string, unknown][]>((resolve, reject) => {
    const open = indexedDB.open("kelvor", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("r");
    open.onsuccess = () => {
      const db = open.result;
      const store = db.transaction("r", "readonly").objectStore("r");
      const keys = store.getAllKeys();
      const values = store.getAll();
      values.onsuccess = () => {
        db.close();
        resolve((keys.result as string[]).map((k, i) => [k, values.result[i]]));
      };
      values.onerror = () => reject(values.error);
    };
    open.onerror = () => reject(open.error);
  });
  for (const [key, value] of records) {
    out["idb:" + key] = JSON.stringify(value);
  }
  return out;
}
