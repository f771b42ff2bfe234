import { describe, expect, it } from "vitest";
import { CHUNK_UNITS, planChunks } from "../core/store/chunks";
import { BUCKETS, type Book, bookMaps, isBook, toBook } from "./stampBook";
import {
  type MemberChange,
  type SyncMeta,
  appliedMeta,
  readMeta,
  trackChanges,
  trackStored,
} from "./sync/stamps";
import { post } from "../core/records/recordSet";
import { partiesSet } from "./access";
import { currentDocument } from "./backup";
import { freshMachine, seedAll } from "./fixture";
import { readStamps, syncSet } from "./syncMeta";

type Party = { readonly id: string; readonly name: string; readonly e: readonly { id: string }[] };

/** A small seeded generator (mulberry32). */
function random(seed: number) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { int: (n: number) => Math.floor(next() * n), next };
}

/** One random posting on the parties: add, edit, delete, or bring back a deleted record. */
function posting(rnd: ReturnType<typeof random>, parties: readonly Party[], gone: Party[]) {
  const at = rnd.int(Math.max(parties.length, 1));
  const p = parties[at];
  const pick = rnd.int(7);
  const replace = (q: Party) => parties.map((x, i) => (i === at ? q : x));
  if (!p || pick === 0) {
    const id = rnd.int(4) === 0 ? "__proto__" : "c-" + rnd.int(60);
    if (parties.some((x) => x.id === id)) return parties;
    return [...parties, { id, name: "n", e: [] }];
  }
  if (pick === 1) return replace({ ...p, name: "n" + rnd.int(5) });
  if (pick === 2) return replace({ ...p, e: [...p.e, { id: "e-" + rnd.int(400) }] });
  if (pick === 3 && p.e.length) return replace({ ...p, e: p.e.slice(1) });
  if (pick === 4) {
    gone.push(p);
    return parties.filter((_, i) => i !== at);
  }
  if (pick === 5 && gone.length) {
    const back = gone.splice(rnd.int(gone.length), 1)[0]!;
    if (parties.some((x) => x.id === back.id)) return parties;
    return [...parties, back];
  }
  return replace({ ...p });
}

const mapsOf = (m: SyncMeta) => ({
  stamps: { ...m.stamps },
  tomb: { ...m.tomb },
  rev: { ...m.rev },
  mod: m.mod,
  hi: m.hi,
});

describe("the bucketed stamps", () => {
  it("stamp every seeded run of postings and merges exactly as the whole maps do", () => {
    for (let seed = 1; seed <= 300; seed++) {
      const rnd = random(seed);
      let meta = readMeta({});
      let stored: unknown = {};
      let parties: readonly Party[] = [];
      const gone: Party[] = [];
      for (let step = 0; step < 40; step++) {
        const now = 1000 + step * (rnd.int(3) === 0 ? 0 : 10);
        if (rnd.int(10) === 0) {
          // A merge written back: another device's later stamps and tombstones.
          const other = {
            tomb: { ["e-" + rnd.int(400)]: now + 5 },
            rev: { ["c-" + rnd.int(60)]: now + 3 },
            stamps: { ...meta.stamps, ["c-" + rnd.int(60)]: now + 4 },
            mod: now + 5,
          };
          const stampNow = rnd.int(2) === 0;
          meta = appliedMeta(meta, other, stampNow, now);
          stored = toBook(appliedMeta(readMeta(stored), other, stampNow, now), stored);
        } else {
          const after = posting(rnd, parties, gone);
          const changes: MemberChange[] = [{ member: "customers", before: parties, after }];
          parties = after;
          meta = trackChanges(meta, changes, now) ?? meta;
          stored = trackStored(stored, changes, now) ?? stored;
        }
        // The store keeps JSON text: what comes back after a reload must read the same.
        if (rnd.int(8) === 0) stored = JSON.parse(JSON.stringify(stored)) as unknown;
        expect(mapsOf(readMeta(stored)), `seed ${seed} step ${step}`).toEqual(mapsOf(meta));
      }
    }
  });

  it("copies only the buckets a posting's ids fall in, so the store rewrites a few chunks", () => {
    const stamps: Record<string, number> = {};
    for (let i = 0; i < 60_000; i++) stamps["e-" + i.toString(36) + "-x"] = 1_700_000_000_000 + i;
    const before = toBook({ mod: 5, tomb: { "e-old": 3 }, rev: {}, stamps });
    const first = planChunks(before, []);
    const party = { id: "c-1", name: "n", e: [] as { id: string }[] };
    const after = trackStored(
      before,
      [{ member: "customers", before: [party], after: [{ ...party, e: [{ id: "e-new" }] }] }],
      2_000_000_000_000,
    )!;
    const kept = after.filter((element, i) => element === before[i]).length;
    expect(kept).toBe(after.length - 2); // the head and the new entry's bucket
    const plan = planChunks(after, first.chunks);
    const total = first.chunks.reduce((n, c) => n + c.str.length, 0);
    const written = plan.changed.reduce((n, i) => n + plan.chunks[i]!.str.length, 0);
    // Bounded by the chunk size, whatever the size of the maps: at most two chunks, each
    // closed after the element that brings it to CHUNK_UNITS.
    const largest = Math.max(...after.map((e) => JSON.stringify(e).length));
    expect(plan.changed.length).toBeLessThanOrEqual(2);
    expect(written).toBeLessThanOrEqual(2 * (CHUNK_UNITS + largest + 2));
    expect(total).toBeGreaterThan(5 * CHUNK_UNITS);
    expect(readMeta(after).stamps["e-new"]).toBe(2_000_000_000_000);
  });

  it("reads a value stored in the older single-object shape, and turns it into buckets on the next posting", () => {
    const old = {
      mod: 40,
      tomb: { "e-9": 30, __proto__x: 1 },
      rev: { "c-2": 45 },
      stamps: { "c-1": 50 },
      dev: "kept member",
    };
    const stored = JSON.parse(JSON.stringify(old)) as unknown;
    const was = readMeta(stored);
    expect(mapsOf(was)).toEqual({ ...mapsOf(readMeta(old)), hi: 50 });
    expect(readStamps(stored)).toMatchObject({ dev: "kept member" });
    const changes: MemberChange[] = [
      { member: "customers", before: [], after: [{ id: "c-3", name: "n", e: [] }] },
    ];
    const next = trackStored(stored, changes, 10)!;
    expect(isBook(next)).toBe(true);
    expect(next.length).toBe(1 + 3 * BUCKETS);
    expect(mapsOf(readMeta(next))).toEqual(mapsOf(trackChanges(was, changes, 10)!));
    expect(readStamps(next)).toMatchObject({ dev: "kept member" });
    // The backup document takes its maps, record stamps included, from this record.
    expect(readStamps(next)).toMatchObject({
      tomb: { "e-9": 30 },
      rev: { "c-2": 45 },
      stamps: { "c-1": 50, "c-3": 51 },
    });
  });

  it("keeps an id such as __proto__ as a member and assembles whole maps once per value", () => {
    const book = toBook({ mod: 1, tomb: JSON.parse('{"__proto__": 7}') as object, rev: {} });
    expect(Object.hasOwn(bookMaps(book).tomb, "__proto__")).toBe(true);
    expect(bookMaps(book)).toBe(bookMaps(book));
    const again: Book = JSON.parse(JSON.stringify(book)) as Book;
    expect(readStamps(again).tomb["__proto__"]).toBe(7);
  });
});

describe("the bucketed stamps in the store", () => {
  it("are what a posting writes, and the backup document still carries whole maps", async () => {
    await freshMachine();
    await seedAll();
    const err = post(
      partiesSet.step(([a, b, c]) => [[{ ...a[0]!, name: "جديد" }], b, [{ ...c[0]!, e: [] }]]),
    );
    expect(err).toBe("");
    const stored = syncSet.get();
    expect(isBook(stored)).toBe(true);
    const meta = readMeta(stored);
    const doc = JSON.parse(currentDocument()) as Record<string, unknown>;
    expect(doc.stamps).toEqual({ ...meta.stamps });
    expect(doc.tomb).toEqual({ ...meta.tomb });
    expect(doc.mod).toBe(meta.mod);
    expect((doc.stamps as Record<string, number>)["c-1"]).toBe(meta.mod);
  });
});
