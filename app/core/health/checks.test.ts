import { describe, expect, it } from "vitest";
import {
  CHECK_KEYS,
  type CheckEntry,
  type CheckParty,
  EMPTY_INPUT,
  type ScanInput,
  scan,
} from "./checks";

const NOW = Date.UTC(2026, 2, 20, 10);
const DAY = 86_400_000;

function entry(id: string, fields: Partial<CheckEntry> = {}): CheckEntry {
  return { id, d: "1/3/2026", t: "فاتورة", db: 100, cr: 0, qi: 0, qo: 0, p: 0, ...fields };
}

function party(id: string, name: string, e: CheckEntry[] = [entry(id + "-e")]): CheckParty {
  return { id, name, e };
}

/** A clean data set: every check passes on it. */
function clean(): ScanInput {
  return {
    ...EMPTY_INPUT,
    parties: [party("c1", "أحمد"), party("c2", "محمود")],
    items: [
      { name: "سكر", wh: [{ w: "المخزن الرئيسي", b: 5 }] },
      { name: "رز", wh: [{ w: "المخزن الرئيسي", b: 0 }] },
    ],
    boxes: [{ name: "الخزنة", cur: "EGP", e: [{ inn: 100, out: 100 }] }],
    dues: [{ party: "c1", amt: 50, cur: "EGP", note: "", st: "p" }],
    cheques: [{ no: "12", party: "c2", amt: 300, cur: "EGP" }],
    docs: [{ no: "ف-0001", pid: "c1", pn: "أحمد", eids: ["c1-e"] }],
    lastBackup: NOW - 6 * DAY,
    slotSizes: [10, 0, 0],
    limit: 1000,
    now: NOW,
  };
}

const withParties = (input: ScanInput, parties: CheckParty[]) => ({ ...input, parties });

// Each case breaks exactly one thing in the clean data set.
const faults: [string, (input: ScanInput) => ScanInput, string, { t: string; v?: string }[]][] = [
  [
    "nan: a price missing after an import",
    (i) =>
      withParties(i, [party("c1", "أحمد", [{ ...entry("c1-e"), p: undefined }]), i.parties[1]!]),
    "nan",
    [{ t: "أحمد" }],
  ],
  [
    "nan: a debit stored as text",
    (i) => withParties(i, [i.parties[0]!, party("c2", "محمود", [entry("x", { db: "100" })])]),
    "nan",
    [{ t: "محمود" }],
  ],
  [
    "empty: an entry with only a price",
    (i) =>
      withParties(i, [
        party("c1", "أحمد", [entry("c1-e"), entry("z", { db: 0, p: 12 })]),
        i.parties[1]!,
      ]),
    "empty",
    [{ t: "أحمد", v: "1 حركة" }],
  ],
  [
    "dup: two payments of 500 on the same date and text",
    (i) =>
      withParties(i, [
        i.parties[0]!,
        party("c2", "محمود", [
          entry("a", { db: 0, cr: 500, t: "دفعة" }),
          entry("b", { db: 0, cr: 500, t: "دفعة " }),
        ]),
      ]),
    "dup",
    [{ t: "محمود", v: "1 مكررة" }],
  ],
  [
    "dupid: two entries of one party sharing an id",
    (i) =>
      withParties(i, [
        i.parties[0]!,
        party("c2", "محمود", [entry("same", { db: 7 }), entry("same", { db: 9, t: "تاني" })]),
      ]),
    "dupid",
    [{ t: "محمود", v: "1 حركة" }],
  ],
  [
    "dname: the same name with a different hamza",
    (i) => withParties(i, [...i.parties, party("c3", "احمد")]),
    "dname",
    [{ t: "أحمد", v: "2 حسابات" }],
  ],
  [
    "duelink: a pending due of a deleted party",
    (i) => ({
      ...i,
      dues: [...i.dues, { party: "gone", amt: 1500, cur: "EGP", note: "", st: "p" }],
    }),
    "duelink",
    [{ t: "موعد", v: "1,500 EGP" }],
  ],
  [
    "chqlink: a cheque of a deleted party",
    (i) => ({ ...i, cheques: [...i.cheques, { no: "77", party: "gone", amt: 20, cur: "USD" }] }),
    "chqlink",
    [{ t: "شيك 77", v: "20 USD" }],
  ],
  [
    "doclink: a document of a deleted party",
    (i) => ({ ...i, docs: [...i.docs, { no: "ف-0002", pid: "gone", pn: "سعيد", eids: [] }] }),
    "doclink",
    [{ t: "مستند ف-0002", v: "سعيد" }],
  ],
  [
    "doceid: a document whose posted entry was removed",
    (i) => ({ ...i, docs: [{ no: "ف-0001", pid: "c1", pn: "أحمد", eids: ["c1-e", "lost"] }] }),
    "doceid",
    [{ t: "مستند ف-0001", v: "أحمد" }],
  ],
  [
    "negstk: one warehouse below zero",
    (i) => ({
      ...i,
      items: [
        i.items[0]!,
        {
          name: "رز",
          wh: [
            { w: "المخزن الرئيسي", b: 4 },
            { w: "مخزن 2", b: -2.5 },
          ],
        },
      ],
    }),
    "negstk",
    [{ t: "رز", v: "-2.5 في مخزن 2" }],
  ],
  [
    "negcash: more out than in",
    (i) => ({
      ...i,
      boxes: [{ name: "البنك", cur: "EGP", e: [{ inn: 100.1 }, { out: 1300.2 }] }],
    }),
    "negcash",
    [{ t: "البنك", v: "1,200.1 EGP (سالب)" }],
  ],
  [
    "dinv: the same item twice",
    (i) => ({ ...i, items: [...i.items, { name: " سكر", wh: [] }] }),
    "dinv",
    [{ t: "سكر", v: "2 مرات" }],
  ],
  ["nobk: no backup known", (i) => ({ ...i, lastBackup: 0 }), "nobk", []],
  ["oldbk: a backup 9 days old", (i) => ({ ...i, lastBackup: NOW - 9 * DAY - 5 }), "oldbk", []],
  [
    "space: a slot above 80 % of the limit",
    (i) => ({ ...i, slotSizes: [10, 801, 0] }),
    "space",
    [],
  ],
];

describe("health checks", () => {
  it("find nothing in clean data (a backup 6 days old included)", () => {
    expect(scan(clean())).toEqual([]);
  });

  it.each(faults)("%s", (_name, breakIt, key, items) => {
    const findings = scan(breakIt(clean()));
    expect(findings.map((f) => f.id)).toEqual([key]);
    expect(findings[0]!.items.map(({ t, v }) => (v === undefined ? { t } : { t, v }))).toEqual(
      items,
    );
  });

  it("covers every check with a fixture", () => {
    expect(new Set(faults.map((fault) => fault[2]))).toEqual(new Set(CHECK_KEYS));
  });

  it("reports in the fixed order with severity, texts, party links and the repair key", () => {
    const input = clean();
    const findings = scan({
      ...input,
      lastBackup: NOW - 10 * DAY,
      parties: [
        party("c1", "أحمد", [
          entry("c1-e"),
          entry("e1", { db: 0 }),
          entry("e2", { db: Number.NaN }),
        ]),
        input.parties[1]!,
        party("c9", "أحمد"),
      ],
    });
    expect(findings.map((f) => [f.id, f.sev])).toEqual([
      ["nan", "bad"],
      ["empty", "warn"],
      ["dname", "warn"],
      ["oldbk", "warn"],
    ]);
    expect(findings[1]).toMatchObject({ fix: "empty", items: [{ pid: "c1" }] });
    expect(findings[0]!.fix).toBeUndefined();
    expect(findings[3]!.why).toBe("آخر نسخة من 10 يوم.");
  });

  it("counts the backup's age in calendar days", () => {
    // Late on the 13th to early on the 20th: six days and two hours, but seven dates apart.
    const now = new Date(2026, 2, 20, 1).getTime();
    const input = { ...clean(), now, lastBackup: new Date(2026, 2, 13, 23).getTime() };
    const old = scan(input);
    expect(old.map((f) => f.id)).toEqual(["oldbk"]);
    expect(old[0]!.why).toBe("آخر نسخة من 7 يوم.");
    expect(scan({ ...input, lastBackup: new Date(2026, 2, 14, 0, 5).getTime() })).toEqual([]);
  });

  it("cuts item lists to 12, negative stock to 15", () => {
    const many = Array.from({ length: 20 }, (_, i) => ({
      name: "صنف " + i,
      wh: [{ w: "م", b: -1 }],
    }));
    const parties = Array.from({ length: 20 }, (_, i) =>
      party("p" + i, "حساب " + i, [entry("x" + i, { p: undefined })]),
    );
    const findings = scan({ ...clean(), items: many, parties });
    expect(findings.find((f) => f.id === "nan")!.items).toHaveLength(12);
    expect(findings.find((f) => f.id === "negstk")!.items).toHaveLength(15);
  });

  it("leaves an empty entry a document posted alone", () => {
    const input = clean();
    const findings = scan({
      ...input,
      parties: [party("c1", "أحمد", [entry("c1-e", { db: 0 })]), input.parties[1]!],
    });
    expect(findings.map((f) => f.id)).toEqual([]);
  });

  it("ignores done dues, cheques without a party and vouchers without a party", () => {
    const input = clean();
    expect(
      scan({
        ...input,
        dues: [{ party: "gone", amt: 5, cur: "EGP", note: "x", st: "d" }],
        cheques: [{ no: "1", party: "", amt: 5, cur: "EGP" }],
        docs: [{ no: "ص-0001", pid: "", pn: "نور", eids: [] }],
      }),
    ).toEqual([]);
  });
});
