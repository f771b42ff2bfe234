import { describe, expect, it } from "vitest";
import {
  ACTIVITY_LIMIT,
  type ActivityRecord,
  appendActivity,
  chainHash,
  mergeActivity,
  verifyChain,
} from "./chain";
import { sha256Hex } from "./sha256";

const ALI = { id: "u-0a1b2c3d4e5f", name: "علي" };

/** A chained log of n sentences, one second apart. */
function chainOf(n: number, start = 1_767_225_600_000): ActivityRecord[] {
  let list: ActivityRecord[] = [];
  for (let i = 0; i < n; i++)
    list = appendActivity(list, "عملية " + i, ALI, start + i * 1000, "a-" + i);
  return list;
}

describe("chainHash", () => {
  it("is the first 16 hex characters of SHA-256 over p|id|t|uid|a", () => {
    const full = sha256Hex("ff00|a-x|1767225600000|u-1|تسجيل دخول");
    expect(chainHash("ff00", "a-x", 1_767_225_600_000, "u-1", "تسجيل دخول")).toBe(
      full.slice(0, 16),
    );
  });
});

describe("appendActivity", () => {
  it("chains three appends of one click, each p the previous h", () => {
    let list: ActivityRecord[] = [];
    const now = 1_767_225_600_000;
    for (const sentence of [
      "إضافة عميل: سعيد",
      "حركة في حساب سعيد: مدين 100 ج.م - رصيد",
      "استيراد",
    ]) {
      list = appendActivity(list, sentence, ALI, now);
    }
    expect(list.map((r) => r.p)).toEqual(["", list[0]!.h, list[1]!.h]);
    for (const r of list) {
      expect(r.h).toBe(chainHash(r.p!, r.id, r.t, r.uid, r.a));
      expect(r.h).toMatch(/^[0-9a-f]{16}$/);
    }
    expect(new Set(list.map((r) => r.id)).size).toBe(3);
    expect(verifyChain(list)).toEqual({ chained: 3, old: 0, bad: 0, gaps: 0 });
  });

  it.each([
    ["a logged-in user", ALI, { uid: ALI.id, un: "علي" }],
    ["nobody logged in", null, { uid: "", un: "" }],
  ])("stamps %s", (_, actor, stamp) => {
    const [record] = appendActivity([], "تسجيل دخول", actor, 5);
    expect(record).toMatchObject({ ...stamp, a: "تسجيل دخول", t: 5, p: "" });
    expect(record!.id).toMatch(/^a-/);
  });

  it("starts a fresh chain after records older than the chain", () => {
    const old: ActivityRecord[] = [{ id: "a-old", t: 1, uid: "", a: "قديمة", un: "" }];
    const list = appendActivity(old, "جديدة", null, 2);
    expect(list[1]!.p).toBe("");
    expect(verifyChain(list)).toEqual({ chained: 1, old: 1, bad: 0, gaps: 0 });
  });

  it("keeps 2000 records, drops the oldest, and the new first record is no gap", () => {
    const full = chainOf(ACTIVITY_LIMIT);
    const next = appendActivity(full, "الأخيرة", ALI, 9_999_999_999_999, "a-last");
    expect(next).toHaveLength(ACTIVITY_LIMIT);
    expect(next[0]!.id).toBe("a-1");
    expect(next[next.length - 1]!.p).toBe(full[full.length - 1]!.h);
    expect(full).toHaveLength(ACTIVITY_LIMIT);
    expect(verifyChain(next)).toEqual({ chained: ACTIVITY_LIMIT, old: 0, bad: 0, gaps: 0 });
  });
});

describe("verifyChain", () => {
  const base = chainOf(6);
  const edit = (i: number, change: Partial<ActivityRecord>) =>
    base.map((r, k) => (k === i ? { ...r, ...change } : r));

  it.each<[string, ActivityRecord[], { bad: number; gaps: number; chained: number; old: number }]>([
    ["an intact log", base, { chained: 6, old: 0, bad: 0, gaps: 0 }],
    ["an edited sentence", edit(2, { a: "عملية معدلة" }), { chained: 6, old: 0, bad: 1, gaps: 0 }],
    ["an edited time", edit(3, { t: base[3]!.t + 1 }), { chained: 6, old: 0, bad: 1, gaps: 0 }],
    ["a changed user id", edit(4, { uid: "u-other" }), { chained: 6, old: 0, bad: 1, gaps: 0 }],
    [
      "a changed name only (not hashed)",
      edit(4, { un: "حد تاني" }),
      { chained: 6, old: 0, bad: 0, gaps: 0 },
    ],
    [
      "a removed middle record",
      base.filter((_, k) => k !== 3),
      { chained: 5, old: 0, bad: 0, gaps: 1 },
    ],
    [
      "two removed middle records",
      base.filter((_, k) => k !== 1 && k !== 4),
      { chained: 4, old: 0, bad: 0, gaps: 2 },
    ],
    ["the first record removed", base.slice(1), { chained: 5, old: 0, bad: 0, gaps: 0 }],
    [
      "old records before the chain",
      [{ id: "a-o1", t: 1, uid: "", a: "قديمة", un: "" }, ...base],
      { chained: 6, old: 1, bad: 0, gaps: 0 },
    ],
    ["records stored out of order", [...base].reverse(), { chained: 6, old: 0, bad: 0, gaps: 0 }],
  ])("counts %s", (_, records, report) => {
    expect(verifyChain(records)).toEqual(report);
  });
});

describe("mergeActivity", () => {
  it("joins by id, keeps the local copy, sorts by time and chains across devices", () => {
    const here = chainOf(3);
    const there = [
      { id: "a-x", t: here[0]!.t + 500, uid: "", a: "من الجهاز التاني", un: "" },
      { ...here[1]!, un: "اسم تاني" },
    ];
    const merged = mergeActivity(here, there);
    expect(merged.map((r) => r.id)).toEqual(["a-0", "a-x", "a-1", "a-2"]);
    expect(merged[2]!.un).toBe("علي");
  });

  it("keeps the newest 2000", () => {
    const here = chainOf(1500);
    const there = chainOf(1000, 1_767_225_600_000 + 1500 * 1000).map((r) => ({
      ...r,
      id: "b" + r.id,
    }));
    const merged = mergeActivity(here, there);
    expect(merged).toHaveLength(ACTIVITY_LIMIT);
    expect(merged[0]!.id).toBe("a-500");
    expect(merged[merged.length - 1]!.id).toBe("ba-999");
  });
});
