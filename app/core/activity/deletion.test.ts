import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setDeleteCheck } from "../ui/buttonGuard";
import { post, refuse, reopenRecordSets, singleKeySet } from "../records/recordSet";
import { engineStatus, flushAllCommitted } from "../store";
import { resetStoreEngine } from "../store/engine";
import { type StoreTestEnv, freshStoreEnv } from "../store/test-env";
import { AUDIT_KEY } from "./audit";
import {
  type Deletion,
  REASON_REQUIRED,
  REMOVAL_FAILED,
  reasonAccepted,
  runDeletion,
} from "./deletion";
import {
  activityHandle,
  auditHandle,
  deletionReason,
  resetActivityLog,
  startActivityLog,
} from "./log";

let env: StoreTestEnv;

/** A small set (localStorage) and a large one (IndexedDB) to delete from. */
const notes = singleKeySet<readonly string[]>("acct.notes.v1", []);
const cheques = singleKeySet<readonly string[]>("acct.chq.v1", []);

beforeEach(async () => {
  env = freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
  startActivityLog();
  await Promise.all([activityHandle().ready, notes.whenReady, cheques.whenReady]);
  expect(
    post(
      notes.step(() => ["n-1", "n-2"]),
      cheques.step(() => ["q-1"]),
    ),
  ).toBe("");
  expect(await flushAllCommitted()).toBe(true);
});

afterEach(() => {
  setDeleteCheck(() => Promise.resolve(true));
  resetActivityLog();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("reasonAccepted", () => {
  it.each([
    ["", false],
    ["اه", false],
    ["   اه   ", false],
    ["غلط", true],
    ["  غلط  ", true],
    ["س".repeat(200), true],
    ["س".repeat(201), false],
  ])("%j → %s", (reason, accepted) => {
    expect(reasonAccepted(reason)).toBe(accepted);
  });
});

const pass = { pinCheck: () => Promise.resolve(true) };
const sentences = () =>
  activityHandle()
    .value()
    .map((r) => r.a);

function removeNote(id: string): Deletion {
  return {
    kind: "ledger",
    what: "ملاحظة " + id,
    sentence: "حذف ملاحظة " + id,
    check: () => (notes.get().includes(id) ? "" : "الملاحظة مش موجودة."),
    remove: () =>
      post(
        notes.step((list) => (list.includes(id) ? list.filter((n) => n !== id) : refuse("راحت"))),
      ),
  };
}

describe("runDeletion", () => {
  it("stores the audit record, the removal and the sentence together", async () => {
    const outcome = await runDeletion(removeNote("n-1"), "  مكررة ", pass);
    expect(outcome).toEqual({ done: true, message: "" });
    expect(notes.get()).toEqual(["n-2"]);
    expect(auditHandle().value()).toHaveLength(1);
    expect(auditHandle().value()[0]).toMatchObject({
      kind: "ledger",
      what: "ملاحظة n-1",
      why: "مكررة",
    });
    expect(deletionReason(auditHandle().value()[0]!.id)).toBe("مكررة");
    expect(sentences()).toEqual(["حذف ملاحظة n-1"]);
  });

  it.each([
    ["a refused PIN", { pinCheck: () => Promise.resolve(false) }, "n-1", {}, ""],
    ["a PIN check that throws", { pinCheck: () => Promise.reject(new Error("x")) }, "n-1", {}, ""],
    ["a record already gone", pass, "n-9", {}, "الملاحظة مش موجودة."],
    [
      "a removal its posting refuses",
      pass,
      "n-1",
      { check: () => "", remove: () => post(notes.step(() => refuse("الحركة اتغيرت."))) },
      "الحركة اتغيرت.",
    ],
    [
      "a removal that throws",
      pass,
      "n-1",
      {
        remove: () => {
          throw new TypeError("x is undefined");
        },
      },
      REMOVAL_FAILED,
    ],
    [
      "a preparation that fails",
      pass,
      "n-1",
      { prepare: async () => "الملف ما اتحفظش." },
      "الملف ما اتحفظش.",
    ],
  ])(
    "%s leaves no audit record, no sentence and the records",
    async (_, steps, id, overrides, message) => {
      const outcome = await runDeletion({ ...removeNote(id), ...overrides }, "مكررة", steps);
      expect(outcome).toEqual({ done: false, message });
      expect(notes.get()).toEqual(["n-1", "n-2"]);
      expect(auditHandle().value()).toEqual([]);
      expect(sentences()).toEqual([]);
    },
  );

  it("refuses a two-character reason before asking for the PIN", async () => {
    const pinCheck = vi.fn(() => Promise.resolve(true));
    const outcome = await runDeletion(removeNote("n-1"), " اه ", { pinCheck });
    expect(outcome).toEqual({ done: false, message: REASON_REQUIRED });
    expect(pinCheck).not.toHaveBeenCalled();
  });

  it("uses the installed PIN check by default", async () => {
    setDeleteCheck(() => Promise.resolve(false));
    expect(await runDeletion(removeNote("n-1"), "مكررة")).toEqual({ done: false, message: "" });
    expect(notes.get()).toEqual(["n-1", "n-2"]);
  });

  it("a deletion whose localStorage writes fail is kept whole in the journal", async () => {
    env.storage.sync();
    env.storage.failWrites = true;
    const outcome = await runDeletion(removeNote("n-1"), "مكررة", pass);
    expect(outcome).toEqual({ done: true, message: "" });
    expect(await flushAllCommitted()).toBe(true);
    expect(engineStatus().held).toEqual(expect.arrayContaining(["acct.notes.v1", AUDIT_KEY]));
    env.storage.failWrites = false;
    env.storage.powerCut();
    resetStoreEngine();
    reopenRecordSets();
    await Promise.all([activityHandle().ready, notes.whenReady]);
    expect(notes.get()).toEqual(["n-2"]);
    expect(auditHandle().value()[0]).toMatchObject({ what: "ملاحظة n-1", why: "مكررة" });
    expect(sentences()).toEqual(["حذف ملاحظة n-1"]);
  });

  it("re-checks the record after a slow preparation", async () => {
    const outcome = await runDeletion(
      {
        ...removeNote("n-1"),
        prepare: async () => {
          expect(post(notes.step(() => ["n-2"]))).toBe("");
          return "";
        },
      },
      "مكررة",
      pass,
    );
    expect(outcome).toEqual({ done: false, message: "الملاحظة مش موجودة." });
    expect(auditHandle().value()).toEqual([]);
  });
});
