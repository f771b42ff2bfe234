// The synchronisation merge of a big shop: 2,000 parties with 75 entries each and 3,000 stock
// items with moves, against another device's copy where a few hundred records changed. Prints
// figures; asserts nothing. KV_BENCH_PARTIES sets a smaller shop.
import { performance } from "node:perf_hooks";
import { contentKey, fullKey } from "../app/safety/sync/canonical";
import { mergeSnapshots } from "../app/safety/sync/merge";
import { readSyncFile, syncFileText } from "../app/safety/sync/snapshot";
import { readMeta, trackChanges } from "../app/safety/sync/stamps";
import { type Snapshot, emptySnapshot } from "../app/safety/syncReader";

const PARTIES = Number(process.env.KV_BENCH_PARTIES ?? 2000);
const ENTRIES = 75;
const ITEMS = 3000;

type Rec = Record<string, unknown>;

function shop(): Snapshot {
  const stamps: Record<string, number> = {};
  const t0 = 1_700_000_000_000;
  const customers = Array.from({ length: PARTIES }, (_, p) => {
    const id = "c-" + p.toString(36);
    stamps[id] = t0 + p;
    const e = Array.from({ length: ENTRIES }, (_, i) => {
      const eid = "e-" + p.toString(36) + "-" + i.toString(36);
      stamps[eid] = t0 + p * ENTRIES + i;
      return {
        id: eid,
        d: 1 + (i % 28) + "/" + (1 + (i % 12)) + "/2026",
        t: "فاتورة رقم " + i,
        db: i * 10,
        cr: 0,
      };
    });
    return { id, name: "عميل " + p, cur: "EGP", ph: "0100" + p, e };
  });
  const inv = Array.from({ length: ITEMS }, (_, n) => {
    const id = "i-" + n.toString(36);
    stamps[id] = t0 + n;
    const m = Array.from({ length: 5 }, (_, k) => {
      const mid = "mv-" + n.toString(36) + "-" + k;
      stamps[mid] = t0 + n + k;
      return { id: mid, d: "1/1/2026", qi: k, qo: 0 };
    });
    return { id, n: "صنف " + n, p: n, m };
  });
  return { ...emptySnapshot(), customers, inv, stamps, rev: {}, tomb: {}, mod: t0 + 10_000_000 };
}

/** The other device: every 10th party renamed, an entry added to every 20th, 100 deletions. */
function otherDevice(local: Snapshot): Snapshot {
  const later = local.mod + 1000;
  const stamps: Record<string, number> = { ...local.stamps };
  const tomb: Record<string, number> = {};
  const customers = (local.customers as Rec[]).map((party, p) => {
    let next = party;
    if (p % 10 === 0) {
      next = { ...next, name: "اسم جديد " + p };
      stamps[party.id as string] = later;
    }
    if (p % 20 === 0) {
      const id = "e-new-" + p;
      next = { ...next, e: [...(next.e as Rec[]), { id, d: "5/5/2026", t: "جديد", db: 1 }] };
      stamps[id] = later;
    }
    if (p % 20 === 1) {
      const gone = (next.e as Rec[])[0]!.id as string;
      next = { ...next, e: (next.e as Rec[]).slice(1) };
      tomb[gone] = later;
    }
    return next;
  });
  return { ...local, customers, stamps, tomb, mod: later };
}

function time<T>(label: string, run: () => T): T {
  const start = performance.now();
  const result = run();
  console.log(label.padEnd(48) + (performance.now() - start).toFixed(1).padStart(9) + " ms");
  return result;
}

export function main(): void {
  const local = shop();
  const other = otherDevice(local);
  console.log(`${PARTIES} parties × ${ENTRIES} entries, ${ITEMS} items × 5 moves`);
  const merged = time("merge", () => mergeSnapshots(local, other));
  time("merge again (nothing new)", () => mergeSnapshots(merged, merged));
  time("content key, first time", () => contentKey(merged));
  time("content key, again (cached per record)", () => contentKey(merged));
  time("full key (with stamps)", () => fullKey(merged));
  const text = time("file text", () => syncFileText(merged, merged.mod));
  console.log("file size".padEnd(48) + (text.length / 1_048_576).toFixed(1).padStart(9) + " MB");
  time("read the file", () => readSyncFile(text));
  const meta = readMeta({ mod: merged.mod, tomb: merged.tomb, rev: {}, stamps: merged.stamps });
  const before = merged.customers as Rec[];
  const after = before.map((party, i) =>
    i === 7
      ? { ...party, e: [...(party.e as Rec[]), { id: "e-one", d: "1/6/2026", db: 5 }] }
      : party,
  );
  time("tracker: one entry added", () =>
    trackChanges(meta, [{ member: "customers", before, after }], Date.now()),
  );
}
