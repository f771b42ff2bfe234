import { beforeEach, describe, expect, it } from "vitest";
import { blobGet, blobHas, blobPut } from "../core/store";
import { freshMachine, seedAll } from "./fixture";
import { cyrb53 } from "./wrapper";
import {
  LABELS,
  POINT_BAD,
  POINT_BLOB_PREFIX,
  POINT_OK,
  type PointKind,
  type RestorePoint,
  addPoint,
  checkPoint,
  daysSinceFile,
  deletePoint,
  historySet,
  metaSet,
  pointsOf,
  readMeta,
} from "./points";

beforeEach(async () => {
  await freshMachine();
  await seedAll();
});

async function add(kind: PointKind, at: number): Promise<RestorePoint> {
  const added = await addPoint(kind, kind === "auto" ? LABELS.daily : LABELS.quick, at);
  if (!added.ok) throw new Error("not added");
  return added.point;
}

const kinds = () => pointsOf(historySet.get()).map((p) => p.kind + "@" + p.ts);

describe("restore points", () => {
  it("keeps the two newest automatic points when another point is added", async () => {
    await add("auto", 1);
    await add("auto", 2);
    await add("auto", 3);
    expect(kinds()).toEqual(["auto@3", "auto@2", "auto@1"]);
    await add("manual", 4);
    expect(kinds()).toEqual(["manual@4", "auto@3", "auto@2"]);
    expect(readMeta(metaSet.get())).toEqual({ file: 0, snap: 4, auto: 3 });
  });

  it("keeps eight; a ninth pushes out the oldest and deletes its text", async () => {
    const first = await add("manual", 1);
    expect(first.bl).toBe(1);
    for (let i = 2; i <= 8; i++) await add(i % 2 ? "manual" : "pre", i);
    expect(await blobHas(POINT_BLOB_PREFIX + first.id)).toBe(true);
    await add("manual", 9);
    expect(pointsOf(historySet.get()).map((p) => p.ts)).toEqual([9, 8, 7, 6, 5, 4, 3, 2]);
    expect(await blobHas(POINT_BLOB_PREFIX + first.id)).toBe(false);
  });

  it("checks a point by its stored text; an altered or missing text is damaged", async () => {
    const stored = await add("manual", 1);
    const inline: RestorePoint = {
      ...stored,
      bl: undefined,
      data: (await blobGet(POINT_BLOB_PREFIX + stored.id))!,
    };
    expect(await checkPoint(stored)).toBe(POINT_OK);
    expect(await checkPoint(inline)).toBe(POINT_OK);
    expect(await checkPoint({ ...inline, data: inline.data!.replace("محمد", "محمود") })).toBe(
      POINT_BAD,
    );
    await blobPut(POINT_BLOB_PREFIX + stored.id, inline.data!.replace("سعيد", "سعد"));
    expect(await checkPoint(stored)).toBe(POINT_BAD);
    await deletePoint(stored);
    expect(pointsOf(historySet.get())).toEqual([]);
    expect(await checkPoint(stored)).toBe(POINT_BAD);
  });

  it("checks a point by the algorithm it names, also the fallback hash", async () => {
    const stored = await add("manual", 1);
    const text = (await blobGet(POINT_BLOB_PREFIX + stored.id))!;
    const fallback: RestorePoint = { ...stored, bl: undefined, data: text };
    const withFnv = { ...fallback, sum: "fnv:" + cyrb53(text).toString(16) };
    expect(await checkPoint(withFnv)).toBe(POINT_OK);
    expect(await checkPoint({ ...withFnv, data: text.replace("محمد", "محمود") })).toBe(POINT_BAD);
    expect(await checkPoint({ ...withFnv, sum: "fnv:1234" })).toBe(POINT_BAD);
  });
});

describe("days since the last backup file", () => {
  it.each([
    ["never saved", 0, new Date(2026, 2, 20, 9), 999],
    ["earlier today", new Date(2026, 2, 20, 0, 5), new Date(2026, 2, 20, 23, 50), 0],
    [
      "late yesterday, read this morning",
      new Date(2026, 2, 19, 23, 30),
      new Date(2026, 2, 20, 8),
      1,
    ],
    [
      "four dates back, a few hours short of four days",
      new Date(2026, 2, 16, 22),
      new Date(2026, 2, 20, 7),
      4,
    ],
  ])("%s", (_name, file, now, days) => {
    const meta = { file: typeof file === "number" ? file : file.getTime(), snap: 0, auto: 0 };
    expect(daysSinceFile(meta, now.getTime())).toBe(days);
  });
});
