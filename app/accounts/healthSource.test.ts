import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { activityHandle, resetActivityLog, startActivityLog } from "../core/activity/log";
import {
  NOTHING_TO_FIX,
  UNDO_LOGGED,
  currentFindings,
  fixLogSet,
  lastScanSet,
  repairEmpty,
  repairLog,
  runScan,
  undoRepair,
} from "../core/health/run";
import { registerHealthSource, unregisterHealthSource } from "../core/health/sources";
import { defineRecordSet, reopenRecordSets } from "../core/records/recordSet";
import { setReviveRule } from "../core/records/revive";
import { freshStoreEnv } from "../core/store/test-env";
import "./healthSource";
import { STORAGE_FULL_TEXT, findParty } from "./parties";
import { partiesSet } from "./partiesSet";
import type { Entry, Party } from "./records";

function entry(id: string, fields: Partial<Entry> = {}): Entry {
  return { id, d: "1/3/2026", t: "بيع", db: 100, cr: 0, qi: 0, qo: 0, p: 0, ...fields };
}

const ALI: Party = {
  id: "c-ali",
  name: "علي",
  cur: "EGP",
  e: [entry("a1"), entry("a2", { db: 0, p: 15 }), entry("a3", { cr: 40, db: 0 })],
};
const SAID: Party = { id: "c-said", name: "سعيد", cur: "EGP", e: [entry("s1", { db: 0 })] };
const CLEAN: Party = { id: "c-clean", name: "نور", cur: "EGP", e: [entry("n1")] };

function setParties(...parties: Party[]) {
  expect(partiesSet.apply(() => [parties, [], []])).toBe("");
}

const ids = (pid: string) => findParty(partiesSet.get(), pid)?.e.map((e) => e.id);
const sentences = () =>
  activityHandle()
    .value()
    .map((record) => record.a);

// A stand-in owner for the sync metadata: the undo must post its revive step with the entries.
const revived = defineRecordSet<Record<string, number>>({
  keys: [{ name: "kv.test.revived", default: {} }],
  read: (values) => values[0] as Record<string, number>,
  write: (value) => [value],
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout"] });
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all([
    partiesSet.whenReady,
    fixLogSet.whenReady,
    lastScanSet.whenReady,
    revived.whenReady,
    activityHandle().ready,
  ]);
});

afterEach(() => {
  vi.useRealTimers();
  setReviveRule(null);
  unregisterHealthSource("docs-fixture");
  resetActivityLog();
});

describe("repair of empty entries", () => {
  it("removes every empty entry, logs it, keeps the record and scans again", () => {
    setParties(ALI, SAID, CLEAN);
    const aliBefore = findParty(partiesSet.get(), CLEAN.id);
    expect(runScan().map((f) => f.id)).toContain("empty");
    expect(repairEmpty(1000)).toBe("");
    expect(ids(ALI.id)).toEqual(["a1", "a3"]);
    expect(ids(SAID.id)).toEqual([]);
    // Parties without empty entries are the same objects.
    expect(findParty(partiesSet.get(), CLEAN.id)).toBe(aliBefore);
    expect(repairLog()).toHaveLength(1);
    expect(repairLog()[0]).toMatchObject({
      at: 1000,
      rows: [
        { pid: ALI.id, e: ALI.e[1] },
        { pid: SAID.id, e: SAID.e[0] },
      ],
    });
    expect(repairLog()[0]!.id).toMatch(/^fx-/);
    expect(sentences()).toContain("فحص: حذف 2 حركة فاضية");
    vi.advanceTimersByTime(500);
    expect(currentFindings()!.map((f) => f.id)).not.toContain("empty");
  });

  it("says there is nothing to fix and changes nothing", () => {
    setParties(CLEAN);
    const before = partiesSet.get();
    expect(repairEmpty()).toBe(NOTHING_TO_FIX);
    expect(partiesSet.get()).toBe(before);
    expect(repairLog()).toEqual([]);
  });

  it("keeps an empty entry a document posted", () => {
    setParties(ALI);
    registerHealthSource("docs-fixture", () => ({
      docs: [{ no: "ف-0001", pid: ALI.id, pn: "علي", eids: ["a1", "a2"] }],
    }));
    expect(repairEmpty()).toBe(NOTHING_TO_FIX);
    expect(ids(ALI.id)).toEqual(["a1", "a2", "a3"]);
  });

  it("keeps the newest 10 repairs", () => {
    for (let i = 0; i < 11; i++) {
      setParties({ ...SAID, e: [entry("z" + i, { db: 0 })] });
      expect(repairEmpty(i)).toBe("");
    }
    expect(repairLog().map((r) => r.at)).toEqual([10, 9, 8, 7, 6, 5, 4, 3, 2, 1]);
  });

  it("changes and logs nothing when the repair log cannot be stored", () => {
    const huge = entry("big", { db: 0, t: "ملاحظة ".repeat(4000) });
    setParties({ ...ALI, e: [...ALI.e, huge] });
    const before = partiesSet.get();
    expect(repairEmpty()).toBe(STORAGE_FULL_TEXT);
    expect(partiesSet.get()).toBe(before);
    expect(repairLog()).toEqual([]);
    expect(sentences().some((s) => s.startsWith("فحص"))).toBe(false);
  });
});

describe("undo of a repair", () => {
  it("appends the entries at the end again, leaves the log, revives and scans again", () => {
    setReviveRule((list, at) =>
      revived.step((current) => ({
        ...current,
        ...Object.fromEntries(list.map((id) => [id, at])),
      })),
    );
    setParties(ALI, SAID);
    expect(repairEmpty()).toBe("");
    // A later entry goes before the ones that come back.
    expect(
      partiesSet.apply((slots) => [
        slots[0].map((p) => (p.id === ALI.id ? { ...p, e: [...p.e, entry("a4")] } : p)),
        [],
        [],
      ]),
    ).toBe("");
    const id = repairLog()[0]!.id;
    expect(undoRepair(id, 5000)).toBe("");
    expect(ids(ALI.id)).toEqual(["a1", "a3", "a4", "a2"]);
    expect(findParty(partiesSet.get(), ALI.id)!.e[3]).toEqual(ALI.e[1]);
    expect(ids(SAID.id)).toEqual(["s1"]);
    expect(repairLog()).toEqual([]);
    expect(revived.get()).toEqual({ a2: 5000, s1: 5000 });
    expect(sentences()).toContain(UNDO_LOGGED);
    vi.advanceTimersByTime(500);
    expect(currentFindings()!.map((f) => f.id)).toContain("empty");
  });

  it("skips parties that no longer exist", () => {
    setParties(ALI, SAID);
    expect(repairEmpty()).toBe("");
    setParties({ ...ALI, e: ALI.e.filter((e) => e.id !== "a2") });
    expect(undoRepair(repairLog()[0]!.id)).toBe("");
    expect(ids(ALI.id)).toEqual(["a1", "a3", "a2"]);
    expect(findParty(partiesSet.get(), SAID.id)).toBeUndefined();
  });
});
