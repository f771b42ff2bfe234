import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runDeletion } from "../../core/activity/deletion";
import {
  activityHandle,
  audit,
  auditHandle,
  auditStep,
  newAudit,
  noteDeletion,
  resetActivityLog,
  startActivityLog,
} from "../../core/activity/log";
import { joinFirstPosting, post, reopenRecordSets } from "../../core/records/recordSet";
import { freshStoreEnv } from "../../core/store/test-env";
import { balanceOf } from "../../accounts/balance";
import { entryDeletion, partyDeletion } from "../../accounts/ledgerPostings";
import { allParties, findParty } from "../../accounts/parties";
import type { Party } from "../../accounts/records";
import { readStamps, syncSet } from "../syncMeta";
import { type BinEntry, type Rec, binEntries } from "./bin";
import { compareNow, resetBinCapture, startBinCapture } from "./binCapture";
import {
  binSet,
  cashSet,
  chequesSet,
  consignmentsSet,
  dealsSet,
  docsSet,
  duesSet,
  ordersSet,
  partiesSet,
  priceListsSet,
  shipsSet,
  stockSet,
  watchedSets,
} from "./binSets";
import {
  BOX_GONE,
  DOC_PARTY_GONE,
  ITEM_GONE,
  LEDGER_PARTY_GONE,
  NOT_IN_BIN,
  PARTY_EXISTS,
  UNKNOWN_KIND,
  restoreEntry,
} from "./restore";

const entry = (id: string, t: string, db = 0, cr = 0) => ({
  id,
  d: "5/3/2026",
  t,
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});
const move = (id: string) => ({ id, d: "5/3/2026", t: "بيع", qi: 0, qo: 1 });

const hassan: Party = {
  id: "c-1",
  name: "حسن",
  cur: "EGP",
  e: [entry("e-d1", "فاتورة", 500), entry("e-d2", "دفعة", 0, 200), entry("e-own", "نقل", 30)],
};
const doc = {
  id: "doc-1",
  kind: "inv",
  no: "ف-0007",
  pid: "c-1",
  pn: "حسن",
  eids: ["e-d1", "e-d2"],
  box: "k-1",
  ceid: "e-k1",
};

async function seed(): Promise<void> {
  await Promise.all([...watchedSets.map((s) => s.whenReady), binSet.whenReady, syncSet.whenReady]);
  expect(partiesSet.apply(() => [[hassan], [], []])).toBe("");
  expect(
    stockSet.apply(() => [
      {
        id: "i-1",
        name: "أرز",
        unit: "كيس",
        m: [move("mv-doc-1-0"), move("mv-doc-1-1"), move("mv-e-own")],
      },
      { id: "i-2", name: "سكر", unit: "كيلو", m: [move("mv-doc-1-2")] },
    ]),
  ).toBe("");
  expect(
    cashSet.apply(() => [
      {
        id: "k-1",
        name: "الخزنة",
        cur: "EGP",
        e: [{ id: "e-k1", d: "5/3/2026", t: "فاتورة", inn: 200, out: 0 }],
      },
    ]),
  ).toBe("");
  expect(docsSet.apply(() => [doc])).toBe("");
}

let now = 1_700_000_000_000;

beforeEach(async () => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  resetBinCapture();
  await activityHandle().ready;
  await seed();
  now = Date.now();
  startBinCapture();
  compareNow(now);
});

afterEach(() => {
  resetActivityLog();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** Deletes as the deletion flow would: the audit record joins the removal's posting. */
function deleteNow(remove: () => void, when = Date.now()): void {
  const record = newAudit("doc", "حذف تجربة", "اتسجل غلط");
  noteDeletion(record);
  if (!joinFirstPosting([auditStep(record)], remove).joined)
    expect(post(auditStep(record))).toBe("");
  compareNow(when);
}

function bin(): readonly BinEntry[] {
  return binEntries(binSet.get());
}

function partyNow(id: string): Party | undefined {
  return findParty(partiesSet.get(), id);
}

function moveIds(): string[] {
  return (stockSet.get() as { m: Rec[] }[]).flatMap((item) => item.m.map((m) => m.id));
}

describe("a deleted document comes back with everything it posted", () => {
  it("restores its two entries, its cash entry and its three moves", () => {
    deleteNow(() => {
      partiesSet.apply(() => [[{ ...hassan, e: [hassan.e[2]!] }], [], []]);
      stockSet.apply((items) =>
        (items as { id: string; m: Rec[] }[]).map((item) => ({
          ...item,
          m: item.m.filter((m) => !m.id.startsWith("mv-doc-1-")),
        })),
      );
      cashSet.apply((boxes) => (boxes as Rec[]).map((box) => ({ ...box, e: [] })));
      docsSet.apply(() => []);
    });
    expect(bin().map((e) => e.kind)).toEqual(["doc"]);
    expect(restoreEntry(bin()[0]!.id, now)).toBe("");
    expect(
      partyNow("c-1")!
        .e.map((e) => e.id)
        .sort(),
    ).toEqual(["e-d1", "e-d2", "e-own"]);
    expect(moveIds().sort()).toEqual(["mv-doc-1-0", "mv-doc-1-1", "mv-doc-1-2", "mv-e-own"]);
    expect((cashSet.get() as { e: Rec[] }[])[0]!.e.map((e) => e.id)).toEqual(["e-k1"]);
    expect(docsSet.get()).toEqual([doc]);
    expect(bin()).toEqual([]);
    const revive = readStamps(syncSet.get()).rev;
    expect(Object.keys(revive).sort()).toEqual([
      "doc-1",
      "e-d1",
      "e-d2",
      "e-k1",
      "mv-doc-1-0",
      "mv-doc-1-1",
      "mv-doc-1-2",
    ]);
    expect(Object.values(revive).every((t) => t === now)).toBe(true);
    expect(auditHandle().value()[0]).toMatchObject({
      kind: "restore",
      what: "استرجاع: فاتورة رقم ف-0007 - حسن",
      why: "استرجاع من السلة",
    });
  });

  it("refuses while its party is gone, leaving the bin and the data untouched", () => {
    deleteNow(() => docsSet.apply(() => []));
    partiesSet.apply(() => [[], [], []]);
    const before = { bin: binSet.get(), docs: docsSet.get(), stock: stockSet.get() };
    expect(restoreEntry(bin()[0]!.id)).toBe(DOC_PARTY_GONE);
    expect({ bin: binSet.get(), docs: docsSet.get(), stock: stockSet.get() }).toEqual(before);
  });
});

describe("parties and their entries", () => {
  it("an entry of a deleted party waits for the party; then both come back", async () => {
    const ok = await runDeletion(entryDeletion(hassan, hassan.e[2]!), "اتسجل غلط");
    expect(ok.done).toBe(true);
    compareNow();
    const party = partyNow("c-1")!;
    expect((await runDeletion(partyDeletion(party), "عميل مكرر")).done).toBe(true);
    compareNow();
    expect(bin().map((e) => [e.kind, e.why])).toEqual([
      ["party", "عميل مكرر"],
      ["ledger", "اتسجل غلط"],
    ]);
    const [partyEntry, ledgerEntry] = bin() as [BinEntry, BinEntry];
    expect(restoreEntry(ledgerEntry.id)).toBe(LEDGER_PARTY_GONE);
    expect(restoreEntry(partyEntry.id)).toBe("");
    expect(restoreEntry(ledgerEntry.id)).toBe("");
    expect(balanceOf(partyNow("c-1")!)).toBe(balanceOf(hassan));
    expect(moveIds()).toContain("mv-e-own");
  });

  it("refuses a party whose id exists and keeps the entry in the bin", () => {
    deleteNow(() => partiesSet.apply(() => [[], [], []]));
    const filed = bin()[0]!;
    partiesSet.apply(() => [[], [hassan], []]);
    expect(restoreEntry(filed.id)).toBe(PARTY_EXISTS);
    expect(bin()).toEqual([filed]);
    expect(allParties(partiesSet.get())).toHaveLength(1);
  });
});

describe("the other kinds", () => {
  it("restores a cash entry into its box, refusing while the box is gone", () => {
    deleteNow(() => cashSet.apply((boxes) => (boxes as Rec[]).map((box) => ({ ...box, e: [] }))));
    const entryFiled = bin()[0]!;
    expect(entryFiled.kind).toBe("cashe");
    deleteNow(() => cashSet.apply(() => []));
    const boxFiled = bin()[0]!;
    expect(restoreEntry(entryFiled.id)).toBe(BOX_GONE);
    expect(restoreEntry(boxFiled.id)).toBe("");
    expect(restoreEntry(entryFiled.id)).toBe("");
    expect((cashSet.get() as { e: Rec[] }[])[0]!.e.map((e) => e.id)).toEqual(["e-k1"]);
  });

  it("restores a move into its item, refusing while the item is gone", () => {
    deleteNow(() =>
      stockSet.apply((items) =>
        (items as { id: string; m: Rec[] }[]).map((i) => (i.id === "i-2" ? { ...i, m: [] } : i)),
      ),
    );
    const moveFiled = bin()[0]!;
    deleteNow(() => stockSet.apply((items) => (items as Rec[]).filter((i) => i.id !== "i-2")));
    expect(restoreEntry(moveFiled.id)).toBe(ITEM_GONE);
    expect(restoreEntry(bin()[0]!.id)).toBe("");
    expect(restoreEntry(moveFiled.id)).toBe("");
    expect(moveIds()).toContain("mv-doc-1-2");
  });

  it.each([
    ["deal", dealsSet, { id: "p-1", t: "أرز" }],
    ["ship", shipsSet, { id: "s-1", no: "MSKU1" }],
    ["chq", chequesSet, { id: "q-1", no: "7", party: "c-1", amt: 5 }],
    ["due", duesSet, { id: "d-1", party: "c-1", amt: 5, cur: "EGP" }],
    ["ord", ordersSet, { id: "o-1", who: "مطعم", what: "أرز" }],
    ["csg", consignmentsSet, { id: "c-9", who: "مندوب", item: "زيت", qty: 1 }],
  ] as const)("puts a %s record back in its list, once", (kind, set, record) => {
    const other = { id: kind + "-other" };
    set.apply(() => [other, record]);
    compareNow();
    deleteNow(() => set.apply(() => [other]));
    expect(bin().map((e) => e.kind)).toEqual([kind]);
    // Present again already (say, from a synchronisation): nothing added, still a success.
    const filed = bin()[0]!;
    expect(restoreEntry(filed.id)).toBe("");
    expect(set.get()).toEqual([other, record]);
    expect(restoreEntry(filed.id)).toBe(NOT_IN_BIN);
  });

  it("puts a price list back with its prices", () => {
    priceListsSet.apply(() => ({
      lists: [{ id: "pl-1", name: "جملة" }],
      px: { "pl-1": { "i-1": 12 } },
    }));
    compareNow();
    deleteNow(() => priceListsSet.apply(() => ({ lists: [], px: {} })));
    expect(restoreEntry(bin()[0]!.id)).toBe("");
    expect(priceListsSet.get()).toEqual({
      lists: [{ id: "pl-1", name: "جملة" }],
      px: { "pl-1": { "i-1": 12 } },
    });
  });

  it("answers an unknown kind and an unknown id", () => {
    binSet.apply(() => [{ id: "bn1", at: now, kind: "xyz", label: "؟", why: "", p: {} }]);
    expect(restoreEntry("bn1")).toBe(UNKNOWN_KIND);
    expect(restoreEntry("bn-none")).toBe(NOT_IN_BIN);
  });
});

describe("what is captured", () => {
  it("ignores removals of postings that are not deletions, however close to one", () => {
    deleteNow(() => docsSet.apply((docs) => (docs as Rec[]).slice(1)));
    expect(bin()).toHaveLength(1);
    // A restore's or a stock count's audit record does not make its posting a deletion.
    expect(audit("doc", "حذف", "سبب")).toBe("");
    docsSet.apply(() => []);
    compareNow();
    partiesSet.apply(() => [[], [], []]);
    compareNow();
    expect(bin()).toHaveLength(1);
  });

  it("files a posting's removals after the posting, through the sets' own notices", async () => {
    await runDeletion(partyDeletion(hassan), "مكرر");
    await Promise.resolve();
    expect(bin().map((e) => [e.kind, e.label])).toEqual([["party", "حساب: حسن (3 حركة)"]]);
  });
});

describe("a backup merge after a restore from the bin", () => {
  it.each([
    ["a file saved before the deletion", false],
    ["a file saved after the deletion", true],
  ])("keeps the restored customer and its entries: %s", async (_name, afterDeletion) => {
    const { currentDocument } = await import("../backup");
    const { mergeDocument } = await import("../restore");
    const { setOf } = await import("../access");
    const { DOC_KEYS } = await import("../keys");
    // The merge writes every synchronised set, so each must have finished loading.
    await Promise.all(DOC_KEYS.map((key) => (key.name ? setOf(key.name)?.whenReady : undefined)));
    const fileNow = () => {
      const doc = JSON.parse(currentDocument()) as Record<string, unknown>;
      doc.arch = [];
      return JSON.stringify(doc);
    };
    let file = fileNow();
    expect((await runDeletion(partyDeletion(partyNow("c-1")!), "عميل مكرر")).done).toBe(true);
    compareNow();
    if (afterDeletion) file = fileNow();
    expect(readStamps(syncSet.get()).tomb["c-1"]).toBeGreaterThan(0);
    const filed = bin().find((e) => e.kind === "party")!;
    expect(restoreEntry(filed.id)).toBe("");
    expect(mergeDocument(file)).toEqual({ ok: true, removed: 0 });
    expect(
      partyNow("c-1")
        ?.e.map((e) => e.id)
        .sort(),
    ).toEqual(["e-d1", "e-d2", "e-own"]);
  });
});
