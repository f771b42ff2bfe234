import { describe, expect, it } from "vitest";
import { buildDocument, type DocumentSources } from "./document";
import { SETTINGS_NAME, SLOT_NAMES } from "./keys";

type Store = Record<string, unknown>;

function party(id: string, entries: number) {
  return {
    id,
    name: "عميل " + id,
    cur: "EGP",
    e: Array.from({ length: entries }, (_, i) => ({
      id: `${id}-${i}`,
      d: "5/3/2026",
      t: "بيع",
      db: i,
      cr: 0,
    })),
  };
}

function seeded(): Store {
  return {
    [SLOT_NAMES[0]]: [party("a", 3), party("b", 2)],
    [SLOT_NAMES[1]]: [party("c", 1)],
    [SLOT_NAMES[2]]: [],
    "acct.inv.v1": [{ id: "i1", n: "صنف", m: [] }],
    "acct.deals.v1": [{ id: "d1", t: "صفقة" }],
    [SETTINGS_NAME]: { co: "محل" },
  };
}

/** Sources over a store; each call gives a new reader, so nothing of an earlier build is reused. */
function sources(store: () => Store, stamps: DocumentSources["stamps"]): DocumentSources {
  return {
    read: (name) => store()[name],
    settings: (stored) => ({ ...(stored as object), normalised: true }),
    stamps,
  };
}

describe("the backup document rebuilt from its cached parts", () => {
  it("equals a fresh build after each kind of change, and is the same text when nothing changed", () => {
    let store = seeded();
    let stamps = { tomb: { x: 1 } as Record<string, number>, mod: 5 };
    const cached: DocumentSources = {
      read: (name) => store[name],
      settings: (stored) => ({ ...(stored as object), normalised: true }),
      get stamps() {
        return stamps;
      },
    };
    const first = buildDocument(cached);
    expect(JSON.parse(first)).toMatchObject({ v: 7, tomb: { x: 1 }, mod: 5 });
    expect(buildDocument(cached)).toBe(first);

    const changes: ((s: Store) => Store)[] = [
      // one party of the second slot gains an entry
      (s) => ({ ...s, [SLOT_NAMES[1]]: [party("c", 2)] }),
      // a party moves to the empty third slot
      (s) => ({ ...s, [SLOT_NAMES[0]]: [party("a", 3)], [SLOT_NAMES[2]]: [party("b", 2)] }),
      // a deal is normalised again from a new record
      (s) => ({ ...s, "acct.deals.v1": [{ id: "d1", t: "صفقة 2" }] }),
      (s) => ({ ...s, [SETTINGS_NAME]: { co: "محل جديد" } }),
      (s) => ({ ...s, [SLOT_NAMES[0]]: [], [SLOT_NAMES[1]]: [], [SLOT_NAMES[2]]: [] }),
    ];
    for (const change of changes) {
      store = change(store);
      const fresh = buildDocument(sources(() => store, stamps));
      expect(buildDocument(cached)).toBe(fresh);
    }
    stamps = { tomb: { x: 1, y: 9 }, mod: 9 };
    expect(buildDocument(cached)).toBe(buildDocument(sources(() => store, stamps)));
    expect(JSON.parse(buildDocument(cached)).customers).toEqual([]);
  });
});
