import { describe, expect, it } from "vitest";
import { effectiveSafetyClass } from "./parties";
import type { Incident, Party } from "./records";
import {
  deletedIncidentTexts,
  emptyListText,
  incidentFromForm,
  listCounts,
  listOfParty,
  partiesOfList,
  reclassify,
  searchAllLists,
  withIncident,
  withoutIncident,
} from "./safetyLists";

const party = (name: string, extra: Partial<Party> = {}): Party => ({
  id: "c-" + name,
  name,
  cur: "EGP",
  e: [],
  ...extra,
});

const parties = [
  party("يوسف", { trust: "r" }),
  party("أمير", { blk: true, trust: "w" }),
  party("بسمة", { warn: "بتأخر", wlv: "y" }),
  party("مؤسسة النصر", { trust: "w", ph: "0100 555 1234" }),
  party("علي"),
  party("سامح", { ph: "٠١٢٣٤٥٦٧٨٩٠" }),
];

describe("the four lists", () => {
  it("counts every party once by its effective class", () => {
    expect(listCounts(parties)).toEqual({ r: 2, y: 1, w: 1, none: 2 });
  });

  it("lists a class in name order", () => {
    expect(partiesOfList(parties, "r").map((p) => p.name)).toEqual(["أمير", "يوسف"]);
  });

  it("names the list when it is empty", () => {
    expect(emptyListText("w")).toBe("مفيش حسابات في القائمة البيضاء.");
  });
});

describe("search across every list", () => {
  it.each([
    ["a reduced name part", "امير", ["أمير"]],
    ["ta marbuta folded", "مؤسسه", ["مؤسسة النصر"]],
    ["three phone digits ignore spaces in the phone", "555", ["مؤسسة النصر"]],
    ["Latin digits find an Arabic-Indic phone", "456", ["سامح"]],
    ["two digits are too few for a phone", "12", []],
    ["nothing typed", "  ", []],
  ])("%s", (_, query, names) => {
    expect(searchAllLists(parties, query).map((p) => p.name)).toEqual(names);
  });
});

describe("moving a party between lists", () => {
  const today = "9/4/2026";

  it("red keeps a block and the first date", () => {
    const moved = reclassify(party("x", { blk: true, trust: "y", wdt: "1/1/2026" }), "r", today);
    expect(moved).toMatchObject({ trust: "r", wlv: "r", wdt: "1/1/2026", blk: true });
  });

  it.each(["y", "w"] as const)("%s lifts a block and dates an undated class", (id) => {
    const moved = reclassify(party("x", { blk: true }), id, today);
    expect(moved.blk).toBeUndefined();
    expect(moved).toMatchObject({ trust: id, wlv: id === "y" ? "y" : "r", wdt: today });
  });

  it("unclassified clears class, date and block", () => {
    const before = party("x", { blk: true, trust: "r", wdt: "1/1/2026" });
    const moved = reclassify(before, "none", today);
    expect(moved.trust).toBeUndefined();
    expect(moved.wdt).toBeUndefined();
    expect(moved.blk).toBeUndefined();
    expect(before.blk).toBe(true);
  });

  it.each<[string, Partial<Party>]>([
    ["a watched party", { trust: "y", wlv: "y" }],
    ["a trusted party", { trust: "w", wlv: "r" }],
    ["a red party", { trust: "r", wlv: "r" }],
    ["a blocked party", { blk: true, trust: "r", wlv: "r" }],
    ["a bare red note", { wlv: "r" }],
  ])("unclassified never puts %s with a warning note on the red list", (_, fields) => {
    const before = party("x", { ...fields, warn: "بيتأخر في الدفع", wdt: "1/1/2026" });
    const moved = reclassify(before, "none", today);
    expect(moved.warn).toBe("بيتأخر في الدفع");
    expect(moved.wdt).toBe("1/1/2026");
    expect(effectiveSafetyClass(moved)).toBe("y");
    expect(listOfParty(moved)).not.toBe("r");
  });
});

describe("incidents", () => {
  const today = "9/4/2026";
  it.each<[string, Parameters<typeof incidentFromForm>[0], Partial<Incident> | null]>([
    ["nothing said", { k: "late", d: "", a: 0, s: " ", n: "" }, null],
    [
      "a negative amount alone still records, without the amount",
      { k: "chq", d: "", a: -5, s: "", n: "" },
      { k: "chq", d: today },
    ],
    [
      "details with a typed date",
      { k: "fraud", d: " 12/5/2026 ", a: 0, s: "", n: " نصب " },
      { k: "fraud", d: "12/5/2026", n: "نصب" },
    ],
    [
      "amount and source",
      { k: "good", d: "", a: 250, s: "جار", n: "" },
      { k: "good", d: today, a: 250, s: "جار" },
    ],
  ])("%s", (_, form, expected) => {
    const incident = incidentFromForm(form, today, 0);
    if (expected === null) expect(incident).toBeNull();
    else {
      const { id, ...rest } = incident as Incident;
      expect(id.startsWith("i-")).toBe(true);
      expect(rest).toEqual(expected);
    }
  });

  it("adds and removes by id without touching the old party", () => {
    const before = party("x");
    const inc: Incident = { id: "i-1", k: "late", d: today };
    const added = withIncident(before, inc);
    expect(added.inc).toEqual([inc]);
    expect(before.inc).toBeUndefined();
    expect(withoutIncident(added, "i-1").inc).toEqual([]);
  });

  it("words the audit and activity sentences of a deleted incident", () => {
    expect(
      deletedIncidentTexts(party("أمير"), { id: "i-1", k: "chq", d: "1/2/2026", n: "بنك" }),
    ).toEqual({
      audit: "أمير: سابقة شيك مرتجع 1/2/2026 بنك",
      activity: "حذف سابقة من حساب أمير: شيك مرتجع",
    });
  });
});
