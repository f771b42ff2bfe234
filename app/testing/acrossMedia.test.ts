import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { findParty, updateParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { resetActivityLog } from "../core/activity/log";
import { reopenRecordSets } from "../core/records/recordSet";
import { storageGuard } from "../core/store";
import { freshStoreEnv } from "../core/store/test-env";
import { readDues } from "../dues/dues";
import { duesSet } from "../dues/duesSet";
import { itemsOf } from "../stock/items";
import { saleLogSet } from "../cashier/posSets";
import { logOf } from "../cashier/sale";
import { stockSet } from "../stock/stockSet";
import { acrossMediaFindings, closeOneDue, prepareRun, runRecords, sellOne } from "./acrossMedia";

const RUN = 3;
const ids = runRecords(RUN);

beforeEach(async () => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  expect(await prepareRun(RUN)).toBe("");
  expect(sellOne(RUN, 10)).toBe("");
  expect(sellOne(RUN, 10)).toBe("");
  expect(closeOneDue(RUN, 7)).toBe("");
  expect(closeOneDue(RUN, 8)).toBe("");
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const withoutEntry = (keep: (t: string) => boolean) =>
  partiesSet.apply((slots) => {
    const change = updateParty(
      slots,
      ids.party,
      (p) => {
        const at = p.e.findIndex((e) => !keep(e.t));
        return { ...p, e: p.e.filter((_, i) => i !== at) };
      },
      storageGuard,
    );
    return change.ok ? change.slots : slots;
  });

describe("the crash trial's look at postings across media", () => {
  it("finds whole postings whole", async () => {
    expect(await acrossMediaFindings(RUN)).toEqual({
      sales: 2,
      closings: 2,
      halfApplied: [],
      halfCount: 0,
    });
  });

  it.each([
    [
      "a sale without its log entry",
      () => saleLogSet.apply((log) => logOf(log).slice(1)),
      ["1 stock moves without a sales-log entry"],
    ],
    [
      "a logged sale without its stock move",
      () =>
        stockSet.apply((stock) =>
          itemsOf(stock).map((i) => (i.id === ids.item ? { ...i, m: i.m.slice(0, -1) } : i)),
        ),
      ["without its stock move"],
    ],
    [
      "a closing entry with its due still open",
      () =>
        duesSet.apply((dues) =>
          readDues(dues).map((d) => (d.amt === 8 ? { ...d, st: "p" as const } : d)),
        ),
      ["ledger entry of due 8 with the due open"],
    ],
    [
      "a closed due without its entry",
      () => withoutEntry((t) => !t.startsWith("تحصيل")),
      ["closed without its ledger entry"],
    ],
  ])("counts %s as half-applied", async (_, damage, said) => {
    expect(damage()).toBe("");
    const found = await acrossMediaFindings(RUN);
    expect(found.halfCount).toBe(1);
    for (const words of said) expect(found.halfApplied.join("; ")).toContain(words);
  });

  it("keeps each run to its own records", async () => {
    expect(await prepareRun(RUN + 1)).toBe("");
    expect(findParty(partiesSet.get(), runRecords(RUN + 1).party)?.e).toEqual([]);
    expect(await acrossMediaFindings(RUN + 1)).toMatchObject({
      sales: 0,
      closings: 0,
      halfCount: 0,
    });
  });
});
