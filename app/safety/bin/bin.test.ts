import { describe, expect, it } from "vitest";
import {
  BIN_LIMIT,
  DAY_MS,
  type BinEntry,
  type Snapshot,
  binEntryId,
  capture,
  daysLeft,
  withCaptured,
  withoutExpired,
} from "./bin";
import { withBinDays } from "./BinOptions";
import { auditId } from "../../core/activity/audit";

const empty: Snapshot = {
  parties: [],
  items: [],
  boxes: [],
  docs: [],
  deals: [],
  ships: [],
  chqs: [],
  dues: [],
  ords: [],
  csgs: [],
  pl: { lists: [], px: {} },
};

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
const move = (id: string, t: string) => ({ id, d: "5/3/2026", t, qi: 0, qo: 1 });

// A customer with a sales document that posted two entries, a cash entry and three stock
// moves, plus an entry of its own with a stock move.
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
const before: Snapshot = {
  ...empty,
  parties: [
    {
      id: "c-1",
      name: "حسن",
      cur: "EGP",
      e: [entry("e-d1", "فاتورة", 500), entry("e-d2", "دفعة", 0, 200), entry("e-own", "نقل", 30)],
    },
    {
      id: "c-2",
      name: "سعاد",
      cur: "EGP",
      e: [entry("e-s1", "رصيد", 10), entry("e-s2", "دفعة", 0, 5)],
    },
  ],
  items: [
    {
      id: "i-1",
      name: "أرز",
      m: [move("mv-doc-1-0", "بيع"), move("mv-doc-1-1", "بيع"), move("mv-e-own", "نقل")],
    },
    { id: "i-2", name: "سكر", m: [move("mv-doc-1-2", "بيع"), move("m-free", "جرد")] },
  ],
  boxes: [
    { id: "k-1", name: "الخزنة", cur: "EGP", e: [{ id: "e-k1", t: "فاتورة", inn: 200, out: 0 }] },
  ],
  docs: [doc],
};

const at = 1_700_000_000_000;
const context = { at, why: "اتسجلت غلط", random: () => 0.5 };

describe("capture", () => {
  it("files a deleted document once, with its entries, cash entry and moves", () => {
    const after: Snapshot = {
      ...before,
      parties: [{ ...before.parties[0]!, e: [before.parties[0]!.e![2]!] }, before.parties[1]!],
      items: [
        { ...before.items[0]!, m: [move("mv-e-own", "نقل")] },
        { ...before.items[1]!, m: [move("m-free", "جرد")] },
      ],
      boxes: [{ ...before.boxes[0]!, e: [] }],
      docs: [],
    };
    const found = capture(before, after, context);
    expect(found).toHaveLength(1);
    const [filed] = found as [BinEntry];
    expect(filed).toMatchObject({
      kind: "doc",
      at,
      why: "اتسجلت غلط",
      label: "فاتورة رقم ف-0007 - حسن",
    });
    expect(filed.id).toMatch(new RegExp("^bn" + at.toString(36) + "[0-9a-z]+0$"));
    expect((filed.p.es as { id: string }[]).map((e) => e.id)).toEqual(["e-d1", "e-d2"]);
    expect(filed.p.ce).toEqual({ b: "k-1", e: { id: "e-k1", t: "فاتورة", inn: 200, out: 0 } });
    expect((filed.p.mv as { i: string; m: { id: string } }[]).map((r) => [r.i, r.m.id])).toEqual([
      ["i-1", "mv-doc-1-0"],
      ["i-1", "mv-doc-1-1"],
      ["i-2", "mv-doc-1-2"],
    ]);
  });

  it("files a deleted party alone, not its entries one by one", () => {
    const after = { ...before, parties: [before.parties[1]!] };
    const found = capture(before, after, context);
    expect(found.map((f) => [f.kind, f.label])).toEqual([["party", "حساب: حسن (3 حركة)"]]);
  });

  it("files entries, moves and cash entries removed from records that stay, each once", () => {
    const after: Snapshot = {
      ...before,
      parties: [
        { ...before.parties[0]!, e: before.parties[0]!.e!.slice(0, 2) },
        { ...before.parties[1]!, e: [] },
      ],
      items: [
        { ...before.items[0]!, m: before.items[0]!.m!.slice(0, 2) },
        { ...before.items[1]!, m: [move("mv-doc-1-2", "بيع")] },
      ],
      boxes: [{ ...before.boxes[0]!, e: [] }],
    };
    const found = capture(before, after, context);
    expect(found.map((f) => [f.kind, f.label])).toEqual([
      ["ledger", "حركة على حسن: نقل مدين 30"],
      ["ledger", "حركة على سعاد: رصيد مدين 10"],
      ["ledger", "حركة على سعاد: دفعة دائن 5"],
      ["move", "حركة مخزون سكر: جرد"],
      ["cashe", "الخزنة: فاتورة داخل 200"],
    ]);
    // The entry's own move travels with it and is not filed again.
    expect(found[0]!.p).toMatchObject({ pid: "c-1", mv: [{ i: "i-1", m: { id: "mv-e-own" } }] });
    expect(new Set(found.map((f) => f.id)).size).toBe(5);
    expect(found.every((f) => f.at === at && f.why === "اتسجلت غلط")).toBe(true);
  });

  it("files removed items with their moves, and boxes with their entries", () => {
    const after = { ...before, items: [before.items[1]!], boxes: [] };
    expect(capture(before, after, context).map((f) => [f.kind, f.label])).toEqual([
      ["item", "صنف: أرز (3 حركة)"],
      ["cash", "خزينة: الخزنة (1 حركة)"],
    ]);
  });

  it.each([
    ["deals", "deal", { id: "p-1", t: "أرز مصري", no: "3" }, "صفقة / مشروع: أرز مصري"],
    ["deals", "deal", { id: "p-2" }, "صفقة / مشروع: p-2"],
    ["ships", "ship", { id: "s-1", no: "MSKU123" }, "شحنة MSKU123"],
    ["chqs", "chq", { id: "q-1", no: "77", party: "c-2", amt: 1500 }, "شيك 77 - سعاد 1500"],
    [
      "chqs",
      "chq",
      { id: "q-2", no: "78", party: "شركة قديمة", amt: 10 },
      "شيك 78 - شركة قديمة 10",
    ],
    ["dues", "due", { id: "d-1", party: "c-1", amt: 250, cur: "EGP" }, "ميعاد: حسن 250 EGP"],
    ["ords", "ord", { id: "o-1", who: "مطعم", what: "20 كيس أرز" }, "طلب: مطعم 20 كيس أرز"],
    ["csgs", "csg", { id: "c-9", who: "مندوب", item: "زيت", qty: 3 }, "بضاعة أمانة: مندوب زيت"],
    ["ords", "ord", { id: "o-2", who: "", what: "" }, "طلب:"],
  ] as const)("files a whole %s record as %s: %s", (set, kind, record, label) => {
    const withRecord = { ...before, [set]: [record] } as Snapshot;
    const found = capture(withRecord, before, context);
    expect(found.map((f) => [f.kind, f.label, f.p.x])).toEqual([[kind, label, record]]);
  });

  it("files a price list with the prices stored for it", () => {
    const lists = {
      lists: [
        { id: "pl-1", name: "جملة" },
        { id: "pl-2", name: "قطاعي" },
      ],
      px: { "pl-1": { "i-1": 12 } },
    };
    const withLists = { ...before, pl: lists };
    const found = capture(withLists, { ...before, pl: { lists: [], px: {} } }, context);
    expect(found.map((f) => [f.label, f.p.px])).toEqual([
      ["قائمة أسعار: جملة", { "i-1": 12 }],
      ["قائمة أسعار: قطاعي", {}],
    ]);
  });

  it("finds nothing when nothing disappeared, whatever changed inside records", () => {
    const after = { ...before, parties: before.parties.map((p) => ({ ...p, name: "تغير" })) };
    expect(capture(before, after, context)).toEqual([]);
  });
});

describe("the bin's limits", () => {
  const filed = (n: number, atTime = at): BinEntry => ({
    id: "bn" + n,
    at: atTime,
    kind: "ord",
    label: "طلب " + n,
    why: "",
    p: {},
  });

  it("keeps the 3000 newest, new captures first", () => {
    const old = Array.from({ length: BIN_LIMIT }, (_, i) => filed(i));
    const next = withCaptured(old, [filed(-1), filed(-2)]);
    expect(next).toHaveLength(BIN_LIMIT);
    expect(next.slice(0, 3).map((e) => e.id)).toEqual(["bn-1", "bn-2", "bn0"]);
    expect(next.at(-1)!.id).toBe("bn" + (BIN_LIMIT - 3));
  });

  it.each([
    [90, 89 * DAY_MS + 23 * 3_600_000, 1],
    [90, 0, 90],
    [30, 0, 90],
    [180, 100 * DAY_MS, 80],
    [90, 91 * DAY_MS, 0],
  ])("with %i days chosen, %i ms after capture shows %i days left", (days, age, left) => {
    expect(daysLeft(filed(1), days, at + age)).toBe(left);
  });

  it("drops entries past the retention and keeps the same array when none expired", () => {
    const bin = [filed(1, at), filed(2, at - 90 * DAY_MS), filed(3, at - 90 * DAY_MS - 1)];
    expect(withoutExpired(bin, 90, at).map((e) => e.id)).toEqual(["bn1", "bn2"]);
    expect(withoutExpired(bin, 365, at)).toBe(bin);
  });
});

describe("the retention choice", () => {
  it.each([
    [{ binDays: 90, syncSec: 15 }, 180, { binDays: 180, syncSec: 15 }],
    [{ binDays: 365 }, 180, { binDays: 365 }],
    [undefined, 3650, { binDays: 3650 }],
  ])("options %j with %i days chosen become %j", (options, days, next) => {
    expect(withBinDays(options, days)).toEqual(next);
  });
});

describe("ids made in one millisecond", () => {
  // The same random draw every time: only the page counter keeps the ids apart.
  const same = () => 0.5;
  it.each([
    ["audit records", () => auditId(1e12, same), /^au[0-9a-z]+$/],
    ["bin entries", () => binEntryId(1e12, 0, same), /^bn[0-9a-z]+0$/],
  ])("%s never repeat and keep their prefix", (_name, make, format) => {
    const ids = Array.from({ length: 2000 }, make);
    expect(new Set(ids).size).toBe(2000);
    for (const id of ids.slice(0, 3)) expect(id).toMatch(format);
  });
});
