import { beforeAll, describe, expect, it } from "vitest";
import { reopenRecordSets } from "../core/records/recordSet";
import { FIND_SHOWN, runFind } from "../core/search/find";
import { storageGuard } from "../core/store";
import { freshStoreEnv } from "../core/store/test-env";
import { matchKey } from "../core/values";
import { postEntry } from "./ledgerPostings";
import { allParties, updateParty } from "./parties";
import { partiesSet, slotChange } from "./partiesSet";
import type { Entry, Party } from "./records";
import { warmEntryTexts } from "./searchGroups";

function entry(id: string, t: string, db: number): Entry {
  return { id, d: "5/3/2026", t, db, cr: 0, qi: 0, qo: 0, p: 0 };
}

function party(i: number, entries: number): Party {
  return {
    id: "c-" + i,
    name: i % 2 ? "تاجر أسمنت " + i : "عميل " + i,
    cur: "EGP",
    e: Array.from({ length: entries }, (_, j) =>
      entry(`e-${i}-${j}`, j % 3 ? "فاتورة بيع حديد" : "دفعة نقدية", 100 + i * 7 + j),
    ),
  };
}

/** The entries a plain scan of every field of every entry finds, newest first. */
function freshScan(q: string) {
  const key = matchKey(q);
  const found: string[] = [];
  for (const p of allParties(partiesSet.get())) {
    for (const e of p.e) {
      const fields = [p.name, e.t, e.d, e.db, e.cr].map((field) => matchKey(String(field)));
      if (fields.some((field) => field.includes(key))) found.push(p.id + ":" + e.id);
    }
  }
  return { count: found.length, keys: found.slice(-FIND_SHOWN).reverse() };
}

function indexed(q: string) {
  const group = runFind(q, () => true).find((g) => g.group.id === "entries");
  return { count: group?.count ?? 0, keys: group?.rows.map((row) => row.key) ?? [] };
}

const QUERIES = ["اسمنت", "حديد", "دفعه", "عميل 4", "1", "مرتجع", "107"];

beforeAll(async () => {
  freshStoreEnv();
  reopenRecordSets();
  await partiesSet.whenReady;
  const refused = partiesSet.apply(() => [
    Array.from({ length: 12 }, (_, i) => party(i, 20)),
    [party(20, 3)],
    [],
  ]);
  if (refused) throw new Error(refused);
  await warmEntryTexts();
});

describe("the entries search over its kept texts", () => {
  it("finds what a fresh scan finds, after every kind of posting", () => {
    const postings: (() => string)[] = [
      () => "",
      () => postEntry("c-3", entry("n-1", "مرتجع حديد", 55)),
      () =>
        partiesSet.apply(
          slotChange((slots) =>
            updateParty(
              slots,
              "c-4",
              (p) => ({ ...p, e: p.e.map((e, j) => (j === 2 ? { ...e, t: "مرتجع" } : e)) }),
              storageGuard,
            ),
          ),
        ),
      () =>
        partiesSet.apply(
          slotChange((slots) =>
            updateParty(slots, "c-5", (p) => ({ ...p, e: p.e.slice(5) }), storageGuard),
          ),
        ),
      // A rename moves every entry of the party in or out of a name match.
      () =>
        partiesSet.apply(
          slotChange((slots) =>
            updateParty(slots, "c-2", (p) => ({ ...p, name: "تاجر أسمنت جديد" }), storageGuard),
          ),
        ),
    ];
    for (const posting of postings) {
      expect(posting()).toBe("");
      for (const q of QUERIES) expect(indexed(q), q).toEqual(freshScan(q));
    }
  });
});
