// One keystroke of the general search over 150,000 ledger entries: the first search builds the
// cached texts, every later one only compares them.
import { bench, describe } from "vitest";
import { reopenRecordSets } from "../core/records/recordSet";
import { runFind } from "../core/search/find";
import { freshStoreEnv } from "../core/store/test-env";
import { partiesSet } from "./partiesSet";
import type { Party } from "./records";
import "./searchGroups";

const PARTIES = 1500;
const ENTRIES = 100;

function ledger(): Party[] {
  return Array.from({ length: PARTIES }, (_, p) => ({
    id: "c-" + p,
    name: "عميل رقم " + p,
    cur: "EGP",
    e: Array.from({ length: ENTRIES }, (_, i) => ({
      id: `e-${p}-${i}`,
      d: `${(i % 28) + 1}/${(i % 12) + 1}/2026`,
      t: i % 2 ? "فاتورة بيع أسمنت" : "دفعة نقدية",
      db: i % 2 ? 1000 + i : 0,
      cr: i % 2 ? 0 : 500 + i,
      qi: 0,
      qo: i % 2 ? 10 : 0,
      p: 0,
    })),
  }));
}

freshStoreEnv();
reopenRecordSets();
await partiesSet.whenReady;
const refused = partiesSet.apply(() => [ledger(), [], []]);
if (refused) throw new Error(refused);
runFind("اسمنت", () => true);

describe("general search, 150,000 entries", () => {
  let i = 0;
  const queries = ["اسمنت", "1517", "دفعه نقد", "عميل رقم 77", "12/3/2026"];
  bench("one keystroke", () => {
    runFind(queries[i++ % queries.length]!, () => true);
  });
});
