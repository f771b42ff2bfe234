import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setDeleteCheck } from "../ui/buttonGuard";
import { STORAGE_FULL } from "../store";
import { type StoreTestEnv, freshStoreEnv } from "../store/test-env";
import { AUDIT_KEY } from "./audit";
import {
  type Deletion,
  type DeletionSteps,
  REASON_REQUIRED,
  REMOVAL_FAILED,
  reasonAccepted,
  runDeletion,
} from "./deletion";
import {
  AUDIT_NOT_STORED,
  activityHandle,
  audit,
  auditHandle,
  lastAudit,
  resetActivityLog,
  startActivityLog,
} from "./log";

let env: StoreTestEnv;

beforeEach(async () => {
  env = freshStoreEnv();
  resetActivityLog();
  startActivityLog();
  await activityHandle().ready;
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

/** Steps that write down the order they ran in; `stored` false refuses the audit record. */
function recordingSteps(pin: boolean, order: string[], stored = true): DeletionSteps {
  return {
    pinCheck: async () => {
      order.push("pin");
      return pin;
    },
    audit: (kind, what, why) => {
      order.push(`audit:${kind}:${what}:${why}`);
      return stored ? { id: "au1", message: "" } : { id: "", message: "مش متخزن" };
    },
    withdraw: (id) => order.push("withdraw:" + id),
    log: (sentence) => order.push("log:" + sentence),
  };
}

function deletion(order: string[], overrides: Partial<Deletion> = {}): Deletion {
  return {
    kind: "ledger",
    what: "سعيد: رصيد",
    sentence: "حذف حركة من حساب سعيد: رصيد",
    remove: () => {
      order.push("remove");
    },
    ...overrides,
  };
}

describe("runDeletion", () => {
  it.each([
    [
      "a confirmed deletion",
      true,
      {},
      { done: true, message: "" },
      ["pin", "audit:ledger:سعيد: رصيد:مكررة", "remove", "log:حذف حركة من حساب سعيد: رصيد"],
    ],
    ["a refused PIN", false, {}, { done: false, message: "" }, ["pin"]],
    [
      "a record already gone",
      true,
      { check: () => "الحركة مش موجودة." },
      { done: false, message: "الحركة مش موجودة." },
      ["pin"],
    ],
    [
      "a removal that fails takes its audit record back",
      true,
      { remove: () => "مساحة التخزين ممتلئة." },
      { done: false, message: "مساحة التخزين ممتلئة." },
      ["pin", "audit:ledger:سعيد: رصيد:مكررة", "withdraw:au1"],
    ],
    [
      "a removal that throws takes its audit record back and says so",
      true,
      {
        remove: () => {
          throw new Error("slot gone");
        },
      },
      { done: false, message: REMOVAL_FAILED },
      ["pin", "audit:ledger:سعيد: رصيد:مكررة", "withdraw:au1"],
    ],
    [
      "a removal that rejects is the same",
      true,
      { remove: () => Promise.reject(new Error("slot gone")) },
      { done: false, message: REMOVAL_FAILED },
      ["pin", "audit:ledger:سعيد: رصيد:مكررة", "withdraw:au1"],
    ],
  ])("%s runs its steps in order", async (_, pin, overrides, result, steps) => {
    const order: string[] = [];
    const outcome = await runDeletion(
      deletion(order, overrides),
      "  مكررة ",
      recordingSteps(pin, order),
    );
    expect(outcome).toEqual(result);
    expect(order).toEqual(steps);
  });

  it("does not remove anything when the audit record is refused", async () => {
    const order: string[] = [];
    const outcome = await runDeletion(deletion(order), "مكررة", recordingSteps(true, order, false));
    expect(outcome).toEqual({ done: false, message: "مش متخزن" });
    expect(order).toEqual(["pin", "audit:ledger:سعيد: رصيد:مكررة"]);
  });

  it("refuses a two-character reason before asking for the PIN", async () => {
    const order: string[] = [];
    const outcome = await runDeletion(deletion(order), " اه ", recordingSteps(true, order));
    expect(outcome).toEqual({ done: false, message: REASON_REQUIRED });
    expect(order).toEqual([]);
  });

  it("writes the audit record before the removal runs and the sentence after it", async () => {
    let seenByRemoval: { audits: number; sentences: number; why?: string } | null = null;
    const outcome = await runDeletion(
      {
        kind: "party",
        what: "حذف حساب سعيد (2 حركة)",
        sentence: "حذف حساب: سعيد",
        remove: () => {
          seenByRemoval = {
            audits: auditHandle().value().length,
            sentences: activityHandle().value().length,
            why: lastAudit()?.why,
          };
        },
      },
      "اتسجل غلط",
    );
    expect(outcome.done).toBe(true);
    expect(seenByRemoval).toEqual({ audits: 1, sentences: 0, why: "اتسجل غلط" });
    expect(auditHandle().value()[0]).toMatchObject({ kind: "party", why: "اتسجل غلط" });
    expect(
      activityHandle()
        .value()
        .map((r) => r.a),
    ).toEqual(["حذف حساب: سعيد"]);
  });

  it("uses the installed PIN check; a throwing check counts as refused", async () => {
    setDeleteCheck(() => Promise.reject(new Error("no dialog")));
    const remove = vi.fn();
    const outcome = await runDeletion(
      { kind: "doc", what: "فاتورة 3", sentence: "حذف فاتورة", remove },
      "مكررة",
    );
    expect(outcome).toEqual({ done: false, message: "" });
    expect(remove).not.toHaveBeenCalled();
    expect(auditHandle().value()).toEqual([]);
  });

  describe("with the real audit trail", () => {
    const earlier = () => audit("doc", "فاتورة 1", "قديمة");

    it("leaves no record and removes nothing when the trail cannot be stored", async () => {
      const before = earlier();
      const stored = localStorage.getItem(AUDIT_KEY);
      env.storage.failWrites = true;
      const remove = vi.fn();
      const outcome = await runDeletion(
        { kind: "ledger", what: "سعيد: رصيد", sentence: "حذف حركة", remove },
        "مكررة",
      );
      env.storage.failWrites = false;
      expect(outcome).toEqual({ done: false, message: `${AUDIT_NOT_STORED} ${STORAGE_FULL}` });
      expect(remove).not.toHaveBeenCalled();
      expect(auditHandle().value()).toEqual([before]);
      expect(localStorage.getItem(AUDIT_KEY)).toBe(stored);
      // The last-audit memory still names the record that really is the latest.
      expect(lastAudit()).toEqual({ at: before.at, why: before.why });
      expect(activityHandle().value()).toEqual([]);
    });

    it.each([
      ["fails", () => "الحركة اتغيرت.", "الحركة اتغيرت."],
      [
        "throws",
        () => {
          throw new TypeError("x is undefined");
        },
        REMOVAL_FAILED,
      ],
    ])(
      "takes the audit record back and forgets the reason when the removal %s",
      async (_, remove, message) => {
        const before = earlier();
        let seen = "";
        const outcome = await runDeletion(
          {
            kind: "party",
            what: "حذف حساب سعيد (2 حركة)",
            sentence: "حذف حساب: سعيد",
            remove: () => {
              seen = auditHandle().value()[0]!.why;
              return remove();
            },
          },
          "اتسجل غلط",
        );
        expect(seen).toBe("اتسجل غلط");
        expect(outcome).toEqual({ done: false, message });
        expect(auditHandle().value()).toEqual([before]);
        expect(JSON.parse(localStorage.getItem(AUDIT_KEY)!)).toEqual([before]);
        // The recycle bin must not file the next, unrelated removal under this reason.
        expect(lastAudit()).toBeNull();
        expect(activityHandle().value()).toEqual([]);
      },
    );
  });
});
