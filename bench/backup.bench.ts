// Benchmark of the backup document for a big shop: 150,000 ledger entries over 3,000 parties,
// 2,000 stock items with 30,000 moves. Prints the first build and the rebuild after one new
// entry (the daily file's cost after a sale); asserts nothing.
//
//   npx vitest bench --run bench/backup.bench.ts
import { performance } from "node:perf_hooks";
import { bench } from "vitest";
import { buildDocument } from "../app/safety/document";

const PARTIES = 3_000;
const ENTRIES = 150_000;

function entry(i: number) {
  return {
    id: "e-" + i,
    d: "1/1/2026",
    t: "فاتورة رقم " + i,
    db: i % 7,
    cr: i % 5,
    qi: 0,
    qo: 0,
    p: 0,
  };
}

const slots: unknown[][] = [[], [], []];
for (let p = 0; p < PARTIES; p++) {
  const e = [];
  for (let i = 0; i < ENTRIES / PARTIES; i++) e.push(entry(p * 1000 + i));
  slots[p % 3]!.push({ id: "c-" + p, name: "عميل " + p, cur: "EGP", e });
}
const stock = Array.from({ length: 2_000 }, (_, i) => ({
  id: "it-" + i,
  n: "صنف " + i,
  m: Array.from({ length: 15 }, (_, j) => ({ id: "mv-" + i + "-" + j, qi: j, qo: 0 })),
}));

const values = new Map<string, unknown>([
  ["acct.slot1.v1", slots[0]],
  ["acct.slot2.v1", slots[1]],
  ["acct.slot3.v1", slots[2]],
  ["acct.inv.v1", stock],
]);
const sources = {
  read: (name: string) => values.get(name),
  settings: (stored: unknown) => stored ?? {},
  stamps: { tomb: {}, mod: 0 },
};

function timed(label: string) {
  const start = performance.now();
  const text = buildDocument(sources);
  const ms = performance.now() - start;
  console.log(
    `${label}: ${ms.toFixed(0)} ms, ${(text.length / 1_048_576).toFixed(1)} M characters`,
  );
}

timed("first build");
timed("rebuild, nothing changed");
// One sale: a new entry on one party, new objects only along its path.
const slot = slots[1]!;
const party = slot[10] as { e: unknown[] };
slot[10] = { ...party, e: [...party.e, entry(9_999_999)] };
values.set("acct.slot2.v1", [...slot]);
timed("rebuild after one new entry");

// The same rebuild, repeated, for vitest's own table.
let n = 0;
bench("rebuild after one new entry", () => {
  const at = n++ % slot.length;
  const p = slot[at] as { e: unknown[] };
  slot[at] = { ...p, e: [...p.e, entry(20_000_000 + n)] };
  values.set("acct.slot2.v1", [...slot]);
  buildDocument(sources);
});
