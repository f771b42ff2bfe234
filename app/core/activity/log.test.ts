import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCurrentUser } from "../permissions";
import { flushKey, openKey, resetStoreEngine, scheduleWrite } from "../store/engine";
import { freshStoreEnv, readRecord, writeRecord, writesSettled } from "../store/test-env";
import { reopenRecordSets } from "../records/recordSet";
import { AUDIT_KEY, AUDIT_LIMIT, type AuditRecord } from "./audit";
import { ACTIVITY_KEY, type ActivityRecord, appendActivity, verifyChain } from "./chain";
import {
  activityHandle,
  audit,
  auditHandle,
  log,
  parkedSentences,
  resetActivityLog,
  startActivityLog,
} from "./log";

beforeEach(() => {
  freshStoreEnv();
  reopenRecordSets();
  resetActivityLog();
});

/** A fresh page over the same storage. */
function newPage(): void {
  resetStoreEngine();
  reopenRecordSets();
  resetActivityLog();
}

afterEach(() => {
  setCurrentUser(null);
  resetActivityLog();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

/** What a fresh page reads back from the database. */
async function storedActivity(): Promise<ActivityRecord[]> {
  await flushKey(ACTIVITY_KEY);
  await writesSettled(ACTIVITY_KEY);
  resetStoreEngine();
  reopenRecordSets();
  const handle = openKey<ActivityRecord[]>(ACTIVITY_KEY, []);
  await handle.ready;
  return handle.value();
}

describe("log", () => {
  it("records nothing before the main screen shows", async () => {
    log("تسجيل دخول");
    await activityHandle().ready;
    expect(activityHandle().value()).toEqual([]);
  });

  it("chains three sentences written in one click and stores them", async () => {
    setCurrentUser({ id: "u-1", name: "منى", role: "admin", perms: [] });
    startActivityLog();
    await activityHandle().ready;
    log("إضافة عميل: سعيد");
    log("حركة في حساب سعيد: مدين 100 ج.م - رصيد");
    log("حركة في حساب سعيد: دائن 40 ج.م - دفعة");
    const list = activityHandle().value();
    expect(list.map((r) => r.a)).toHaveLength(3);
    expect(list[1]!.p).toBe(list[0]!.h);
    expect(list[2]!.p).toBe(list[1]!.h);
    expect(list.every((r) => r.uid === "u-1" && r.un === "منى")).toBe(true);
    const stored = await storedActivity();
    expect(stored).toEqual(list);
    expect(verifyChain(stored)).toEqual({ chained: 3, old: 0, bad: 0, gaps: 0 });
  });

  it("keeps the stored log when sentences arrive before it has loaded", async () => {
    let earlier: ActivityRecord[] = [];
    for (let i = 0; i < 5; i++) earlier = appendActivity(earlier, "قديم " + i, null, 1000 + i);
    scheduleWrite(ACTIVITY_KEY, earlier);
    await flushKey(ACTIVITY_KEY);
    newPage();

    startActivityLog();
    expect(activityHandle().status().ready).toBe(false);
    log("تسجيل دخول");
    log("إضافة عميل: سعيد");
    await activityHandle().ready;
    await Promise.resolve();
    log("تسجيل خروج");

    const list = activityHandle().value();
    expect(list.map((r) => r.a)).toEqual([
      ...earlier.map((r) => r.a),
      "تسجيل دخول",
      "إضافة عميل: سعيد",
      "تسجيل خروج",
    ]);
    expect(verifyChain(list)).toEqual({ chained: 8, old: 0, bad: 0, gaps: 0 });
    expect(await storedActivity()).toEqual(list);
  });
});

describe("audit", () => {
  it("puts the newest first and trims the reason", () => {
    setCurrentUser({ id: "u-2", name: "كريم", role: "staff", perms: ["del"] });
    vi.spyOn(Date, "now").mockReturnValueOnce(1000).mockReturnValueOnce(2000);
    expect(audit("ledger", "سعيد: رصيد مدين 100 ج.م", "  مكررة ")).toBe("");
    expect(audit("party", "حذف حساب سعيد (2 حركة)", "اتسجل غلط")).toBe("");
    const list = auditHandle().value();
    const second = list[0]!;
    expect(list.map((r) => [r.kind, r.why, r.by])).toEqual([
      ["party", "اتسجل غلط", "كريم"],
      ["ledger", "مكررة", "كريم"],
    ]);
    expect(second.id).toMatch(/^au[0-9a-z]+$/);
    expect(second.id.startsWith("au" + (2000).toString(36))).toBe(true);
    expect(JSON.parse(localStorage.getItem(AUDIT_KEY)!)).toEqual(list);
  });

  it("keeps at most 5000 records, dropping the oldest", () => {
    const full: AuditRecord[] = Array.from({ length: AUDIT_LIMIT }, (_, i) => ({
      id: "au" + i,
      at: AUDIT_LIMIT - i,
      kind: "doc",
      what: "مستند " + i,
      why: "سبب",
      by: "",
    }));
    localStorage.setItem(AUDIT_KEY, JSON.stringify(full));
    reopenRecordSets();
    audit("cash", "خزينة", "سبب جديد");
    const list = auditHandle().value();
    expect(list).toHaveLength(AUDIT_LIMIT);
    expect(list[0]!.what).toBe("خزينة");
    expect(list[AUDIT_LIMIT - 1]!.id).toBe("au" + (AUDIT_LIMIT - 2));
  });
});

describe("a damaged stored log", () => {
  it("is shown read-only, parks new sentences and takes them in once it is readable", async () => {
    startActivityLog();
    await activityHandle().ready;
    log("إضافة عميل: أحمد");
    await flushKey(ACTIVITY_KEY);
    const stored = (await readRecord(ACTIVITY_KEY + ":0")) as string;
    await writeRecord(ACTIVITY_KEY + ":0", stored.replace("أحمد", "محمود"));
    newPage();
    startActivityLog();
    await activityHandle().ready;
    expect(
      activityHandle()
        .value()
        .map((r) => r.a),
    ).toEqual(["إضافة عميل: محمود"]);
    expect(verifyChain(activityHandle().value()).bad).toBe(1);
    log("حذف حركة");
    expect(parkedSentences().map((p) => p.sentence)).toEqual(["حذف حركة"]);
    expect(activityHandle().value()).toHaveLength(1);

    // The user puts the stored log right (a restore, say): the parked sentence joins it.
    await writeRecord(ACTIVITY_KEY + ":0", stored);
    newPage();
    startActivityLog();
    await activityHandle().ready;
    await Promise.resolve();
    expect(
      activityHandle()
        .value()
        .map((r) => r.a),
    ).toEqual(["إضافة عميل: أحمد", "حذف حركة"]);
    expect(parkedSentences()).toEqual([]);
  });
});
