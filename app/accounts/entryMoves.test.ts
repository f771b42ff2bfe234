import { describe, expect, it } from "vitest";
import {
  stockItems,
  withEntryMovesFollowing,
  withoutEntryMoves,
  type StockItem,
} from "./entryMoves";
import type { Entry } from "./records";

const entry: Entry = { id: "e-ab", d: "1/1/2026", t: "بيع", db: 60, cr: 0, qi: 0, qo: 6, p: 10 };

const items: StockItem[] = [
  {
    id: "i-1",
    m: [
      { id: "mv-e-ab", qi: 0, qo: 5 },
      { id: "mv-e-ab-1", qi: 0, qo: 2 },
      { id: "mv-e-ab1", qi: 0, qo: 9 },
      { id: "m-own", qi: 4, qo: 0 },
    ],
  },
  { id: "i-2", m: [{ id: "m-x", qi: 1, qo: 0 }] },
];

describe("stock moves of a ledger entry", () => {
  it("a deletion removes the entry's move and its parts, not another entry's", () => {
    const left = withoutEntryMoves(items, "e-ab");
    expect(left[0]?.m?.map((m) => m.id)).toEqual(["mv-e-ab1", "m-own"]);
    expect(left[1]).toBe(items[1]);
  });

  it("an edit moves only the entry's own move to its quantity", () => {
    const moved = withEntryMovesFollowing(items, entry);
    expect(moved[0]?.m).toEqual([
      { id: "mv-e-ab", qi: 0, qo: 6 },
      { id: "mv-e-ab-1", qi: 0, qo: 2 },
      { id: "mv-e-ab1", qi: 0, qo: 9 },
      { id: "m-own", qi: 4, qo: 0 },
    ]);
    expect(items[0]?.m?.[0]?.qo).toBe(5);
  });

  it.each([
    ["no stock set", undefined],
    ["an empty set", []],
    ["items without moves of the entry", [{ id: "i-3", m: [{ id: "m-1", qi: 1 }] }, { id: "i-4" }]],
  ])("with %s nothing changes, so nothing is written", (_, stored) => {
    const list = stockItems(stored);
    expect(withoutEntryMoves(list, "e-ab")).toBe(list);
    expect(withEntryMovesFollowing(list, entry)).toBe(list);
  });
});
