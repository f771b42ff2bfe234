import { describe, expect, it } from "vitest";
import { collect, registerFindGroup, runFind, textReader } from "./find";

interface Rec {
  readonly n: string;
  readonly a: number;
}
const text = textReader((r: Rec) => [r.n, r.a]);
const row = (r: Rec) => ({ key: r.n, title: r.n });

describe("general search", () => {
  it("matches inside one field only, amounts by their digits, Arabic variants folded", () => {
    const rec = { n: "فاتورة أحمد", a: 1500 };
    const found = text(rec);
    expect(found.includes("فاتوره احمد")).toBe(true);
    expect(found.includes("1500")).toBe(true);
    // Across the boundary of two fields nothing matches.
    expect(found.includes("احمد1500")).toBe(false);
    // Changing a record means a new object, which gets its own text.
    expect(text({ ...rec, n: "سند" }).includes("فاتوره")).toBe(false);
  });

  it("counts every match, keeps the first rows, newest first when asked", () => {
    const recs = Array.from({ length: 40 }, (_, i) => ({ n: "دفعة " + i, a: i }));
    const match = (r: Rec) => text(r).includes("دفعه");
    const oldest = collect(recs, match, row, 15);
    expect(oldest.count).toBe(40);
    expect(oldest.rows.map((r) => r.key).slice(0, 2)).toEqual(["دفعة 0", "دفعة 1"]);
    const newest = collect(recs, match, row, 15, true);
    expect(newest.rows).toHaveLength(15);
    expect(newest.rows.map((r) => r.key).slice(0, 2)).toEqual(["دفعة 39", "دفعة 38"]);
  });

  it("searches only the groups the user may see and hides empty groups", () => {
    const recs: Rec[] = [{ n: "شيكارة أسمنت", a: 7 }];
    const search = (q: string, limit: number) =>
      collect(recs, (r) => text(r).includes(q), row, limit);
    registerFindGroup({ id: "t-stock", title: "المخزن", order: 70, perm: "inv", search });
    registerFindGroup({ id: "t-cash", title: "حركات الخزينة", order: 40, perm: "cash", search });
    expect(runFind("اسمنت", () => true).map((g) => g.group.title)).toEqual([
      "حركات الخزينة",
      "المخزن",
    ]);
    expect(runFind("أسمنت", (perm) => perm !== "inv").map((g) => g.group.id)).toEqual(["t-cash"]);
    expect(runFind("حديد", () => true)).toEqual([]);
    expect(runFind("  ", () => true)).toEqual([]);
  });
});
