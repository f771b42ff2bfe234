import { describe, expect, it, vi } from "vitest";
import { balanceOf, balanceText } from "./balance";
import {
  DEMO_CUSTOMER,
  PARTY_GONE_TEXT,
  SLOT_DEFAULTS,
  SLOT_KEYS,
  STORAGE_FULL_TEXT,
  addParty,
  allParties,
  appendEntries,
  canAddEntry,
  customersOf,
  effectiveSafetyClass,
  entryFromForm,
  followGoodsAmount,
  isMoveOfEntry,
  moveFollowingEntry,
  removeParties,
  smallestSlot,
  stockMoveId,
  suppliersOf,
  updateAllParties,
  updateParty,
  writeSlots,
  type EntryFormValues,
  type Slots,
  type StorageGuard,
} from "./parties";
import type { Entry, Party } from "./records";

// The estimate is the JSON length, like the store's estimate for small arrays.
const guard = (limit: number): StorageGuard => ({
  estimate: (value) => JSON.stringify(value).length,
  limit,
});
const roomy = guard(1_000_000);

const party = (id: string, extra: Partial<Party> = {}): Party => ({
  id,
  name: id,
  cur: "EGP",
  e: [],
  ...extra,
});
const entry = (id: string, db = 0, cr = 0): Entry => ({
  id,
  d: "",
  t: id,
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});

describe("slots", () => {
  it("default to the demo customer in slot 1", () => {
    expect(SLOT_KEYS).toEqual(["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"]);
    expect(SLOT_DEFAULTS[0]).toEqual([DEMO_CUSTOMER]);
    expect(DEMO_CUSTOMER.e.map((e) => [e.id, e.d, e.t, e.db, e.cr])).toEqual([
      ["e-seed-0", "1/1", "فاتورة تجريبية", 1000, 0],
      ["e-seed-1", "2/1", "دفعة تجريبية", 0, 400],
      ["e-seed-2", "3/1", "فاتورة تجريبية", 500, 0],
    ]);
  });

  it("list parties in slot order and split customers from suppliers", () => {
    const slots: Slots = [[party("a")], [party("b", { k: "s" })], [party("c")]];
    expect(allParties(slots).map((p) => p.id)).toEqual(["a", "b", "c"]);
    expect(customersOf(allParties(slots)).map((p) => p.id)).toEqual(["a", "c"]);
    expect(suppliersOf(allParties(slots)).map((p) => p.id)).toEqual(["b"]);
  });
});

describe("adding a party", () => {
  const big = party("big", { name: "x".repeat(200) });
  it.each<[string, Slots, 0 | 1 | 2]>([
    ["all equal → slot 1", [[], [], []], 0],
    ["slot 2 smallest", [[big], [], [big]], 1],
    ["slot 3 smallest", [[big], [big], []], 2],
    ["tie of 2 and 3 → slot 2", [[big], [], []], 1],
  ])("%s", (_label, slots, index) => {
    expect(smallestSlot(slots, roomy)).toBe(index);
    const result = addParty(slots, party("new"), roomy);
    expect(result.ok).toBe(true);
    expect(result.slots[index].at(-1)?.id).toBe("new");
    expect(allParties(result.slots)).toHaveLength(allParties(slots).length + 1);
  });

  it("refuses when the slot would exceed the limit and keeps the old slots", () => {
    const slots: Slots = [[], [], []];
    const size = JSON.stringify([party("n")]).length;
    expect(addParty(slots, party("n"), guard(size)).ok).toBe(true);
    const result = addParty(slots, party("n"), guard(size - 1));
    expect(result).toEqual({ ok: false, err: STORAGE_FULL_TEXT, slots });
    expect(result.slots).toBe(slots);
  });
});

describe("the limit on a full slot", () => {
  // Slot 2 is past a limit of 100 (its estimate is its JSON length here).
  const guard = { estimate: (v: unknown) => JSON.stringify(v).length, limit: 100 };
  const full: Slots = [
    [],
    [
      {
        ...party("big"),
        e: [{ id: "e-1", d: "1/1", t: "x".repeat(120), db: 1, cr: 0, qi: 0, qo: 0, p: 0 }],
      },
    ],
    [],
  ];

  it("refuses a new party in another slot, since the set is checked as a whole", () => {
    expect(addParty(full, party("new"), guard)).toMatchObject({
      ok: false,
      err: STORAGE_FULL_TEXT,
    });
  });

  it("lets an entry be deleted from the full slot, so space can be freed", () => {
    const change = updateParty(full, "big", (p) => ({ ...p, e: [] }), guard);
    expect(change.ok).toBe(true);
    expect(change.slots[1][0]?.e).toEqual([]);
  });
});

describe("writing slots", () => {
  it("writes all three when they fit", () => {
    const write = vi.fn();
    const slots: Slots = [[party("a")], [], []];
    expect(writeSlots(slots, roomy, write)).toBe("");
    expect(write).toHaveBeenCalledWith(slots);
  });

  it("writes nothing when any slot is over the limit", () => {
    const write = vi.fn();
    const slots: Slots = [[], [party("a")], []];
    const limit = () => 5;
    expect(writeSlots(slots, { estimate: roomy.estimate, limit }, write)).toBe(STORAGE_FULL_TEXT);
    expect(write).not.toHaveBeenCalled();
  });
});

describe("updating parties", () => {
  const slots: Slots = [[party("a")], [party("b"), party("c")], []];

  it("replaces the party within its slot and keeps other slots' identity", () => {
    const result = updateParty(slots, "c", (p) => ({ ...p, ph: "0100" }), roomy);
    expect(result.ok).toBe(true);
    expect(result.slots[1].map((p) => p.ph)).toEqual([undefined, "0100"]);
    expect(result.slots[0]).toBe(slots[0]);
    expect(result.slots[2]).toBe(slots[2]);
    expect(result.slots[1][0]).toBe(slots[1][0]);
    expect(slots[1][1]?.ph).toBeUndefined();
  });

  it("reports an unknown id without changing anything", () => {
    const change = vi.fn((p: Party) => p);
    const result = updateParty(slots, "gone", change, roomy);
    expect(result).toEqual({ ok: false, err: PARTY_GONE_TEXT, slots });
    expect(change).not.toHaveBeenCalled();
  });

  it("maps every party and keeps untouched slots", () => {
    const result = updateAllParties(slots, (p) => (p.id === "a" ? { ...p, nt: "n" } : p), roomy);
    expect(result.slots[0][0]?.nt).toBe("n");
    expect(result.slots[1]).toBe(slots[1]);
  });

  it("refuses an update that does not fit", () => {
    const grow = (p: Party): Party => ({ ...p, nt: "x".repeat(500) });
    const result = updateAllParties(slots, grow, guard(300));
    expect(result).toMatchObject({ ok: false, err: STORAGE_FULL_TEXT });
    expect(result.slots).toBe(slots);
  });

  it("removes parties without touching other slots", () => {
    const next = removeParties(slots, (p) => p.id === "b");
    expect(allParties(next).map((p) => p.id)).toEqual(["a", "c"]);
    expect(next[0]).toBe(slots[0]);
  });
});

describe("appending entries", () => {
  const slots: Slots = [[DEMO_CUSTOMER], [party("s", { k: "s" })], []];

  it("posts after the existing entries", () => {
    const result = appendEntries(slots, "c-seed-1", [entry("e-new", 0, 100)], roomy);
    expect(result.ok).toBe(true);
    const posted = result.slots[0][0] as Party;
    expect(posted.e.map((e) => e.id)).toEqual(["e-seed-0", "e-seed-1", "e-seed-2", "e-new"]);
    expect(balanceOf(posted)).toBe(1000);
    expect(DEMO_CUSTOMER.e).toHaveLength(3);
  });

  it("shows a supplier purchase of 1000 as 1,000 ج له", () => {
    const form: EntryFormValues = {
      type: "buy",
      date: "1/3/2026",
      text: "بضاعة",
      qty: 10,
      price: 100,
      amount: 0,
    };
    const result = appendEntries(slots, "s", [entryFromForm(form, 1)], roomy);
    const posted = result.slots[1][0] as Party;
    expect(balanceText(balanceOf(posted), posted.cur)).toBe("1,000 ج له");
  });

  it.each<[string, string, StorageGuard, string]>([
    ["deleted party", "gone", roomy, PARTY_GONE_TEXT],
    ["full store", "c-seed-1", guard(100), STORAGE_FULL_TEXT],
  ])("posts nothing for a %s", (_label, id, g, err) => {
    const result = appendEntries(slots, id, [entry("e-x", 5)], g);
    expect(result).toEqual({ ok: false, err, slots });
  });
});

describe("entry form", () => {
  const form = (over: Partial<EntryFormValues>): EntryFormValues => ({
    type: "sale",
    date: " 5/3/2026 ",
    text: " قميص ",
    qty: 0,
    price: 0,
    amount: 0,
    ...over,
  });

  it.each<[EntryFormValues, Partial<Entry>]>([
    [form({ type: "sale", qty: 5, price: 10 }), { db: 50, cr: 0, qo: 5, qi: 0, p: 10 }],
    [form({ type: "buy", qty: 3, price: 0.1 }), { db: 0, cr: 0.3, qi: 3, qo: 0, p: 0.1 }],
    [form({ type: "pay", amount: 200, qty: 9, price: 9 }), { db: 0, cr: 200, qi: 0, qo: 0, p: 0 }],
    [form({ type: "exp", amount: 75 }), { db: 75, cr: 0, qi: 0, qo: 0, p: 0 }],
  ])("%o builds %o", (values, expected) => {
    const built = entryFromForm(values, 1234, "e-1");
    expect(built).toEqual({
      id: "e-1",
      d: "5/3/2026",
      t: "قميص",
      ts: 1234,
      qi: 0,
      qo: 0,
      p: 0,
      ...expected,
    });
  });

  it.each([
    [form({ qty: 5, price: 10 }), true],
    [form({ qty: 5, price: 10, text: "  " }), false],
    [form({ qty: 0, price: 10 }), false],
    [form({ type: "pay", amount: 0 }), false],
    [form({ type: "pay", amount: -5 }), false],
  ])("can add %o: %s", (values, expected) => {
    expect(canAddEntry(values)).toBe(expected);
  });

  it("follows quantity × price while editing", () => {
    const sale = { db: 50, cr: 0, qi: 0, qo: 5, p: 10 };
    expect(followGoodsAmount({ ...sale, p: 12 }, "p")).toEqual({ ...sale, p: 12, db: 60 });
    expect(followGoodsAmount({ ...sale, qo: 7 }, "qo").db).toBe(70);
    const buy = { db: 0, cr: 30, qi: 3, qo: 0, p: 10 };
    expect(followGoodsAmount({ ...buy, p: 0.15 }, "p")).toEqual({ ...buy, p: 0.15, cr: 0.45 });
  });

  it.each([
    ["no amount present", { db: 0, cr: 0, qi: 0, qo: 5, p: 12 }, "p" as const],
    ["price cleared", { db: 50, cr: 0, qi: 0, qo: 5, p: 0 }, "p" as const],
    ["quantity cleared", { db: 50, cr: 0, qi: 0, qo: 0, p: 12 }, "qo" as const],
  ])("keeps the amount when %s", (_label, values, changed) => {
    expect(followGoodsAmount(values, changed)).toEqual(values);
  });
});

describe("linked stock moves", () => {
  it.each([
    ["mv-e-ab", "e-ab", true],
    ["mv-e-ab-0", "e-ab", true],
    ["mv-e-ab-line-3", "e-ab", true],
    ["mv-e-ab1", "e-ab", false],
    ["mv-e-abc-0", "e-ab", false],
    ["mv-e-a", "e-ab", false],
  ])("%s belongs to entry %s: %s", (moveId, entryId, expected) => {
    expect(isMoveOfEntry(moveId, entryId)).toBe(expected);
  });

  it("names the move after the entry", () => {
    expect(stockMoveId("e-lz1k2")).toBe("mv-e-lz1k2");
  });

  it("keeps only the side the move had", () => {
    const edited = { ...entry("e-1"), qo: 7, qi: 2 };
    expect(moveFollowingEntry({ id: "mv-e-1", qo: 5, qi: 0 }, edited)).toEqual({
      id: "mv-e-1",
      qo: 7,
      qi: 0,
    });
    expect(moveFollowingEntry({ id: "mv-e-1", qi: 4 }, edited)).toEqual({ id: "mv-e-1", qi: 2 });
  });
});

describe("safety class", () => {
  it.each<[Partial<Party>, string]>([
    [{}, ""],
    [{ blk: true, trust: "w" }, "r"],
    [{ trust: "w", warn: "x" }, "w"],
    [{ warn: "متأخر", wlv: "y" }, "y"],
    [{ warn: "نصاب" }, "r"],
    [{ trust: "" }, ""],
  ])("%o → %j", (fields, expected) => {
    expect(effectiveSafetyClass(party("p", fields))).toBe(expected);
  });
});
