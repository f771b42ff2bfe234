import { describe, expect, it } from "vitest";
import { type IndexRow, screenKey, screenSearch } from "./screenSearch";

const ROWS: IndexRow[] = [
  {
    label: "إدارة العملات",
    keywords: "دولار يورو",
    screen: "set",
    path: "إدارة العملات",
    where: "الإعدادات",
  },
  {
    label: "التحويل بين الخزن",
    keywords: "نقل فلوس",
    screen: "cash",
    path: "*تحويل",
    where: "الخزينة",
  },
  {
    label: "أعمار الديون",
    keywords: "متأخرات",
    screen: "rep",
    path: "*أعمار الديون",
    where: "التقارير",
  },
  { label: "كل المخزون", keywords: "جرد", screen: "inv", path: "", where: "المخزون" },
];

const all = (_screen: string) => true;
const built = (screen: string) => screen !== "rep";
const PLACES = {
  rows: ROWS,
  screens: [
    { id: "set", title: "الإعدادات" },
    { id: "cash", title: "الخزينة والبنوك" },
    { id: "inv", title: "المخزون" },
    { id: "rates", title: "أسعار الصرف" },
    { id: "more", title: "المزيد" },
  ],
  keywords: { rates: "دولار يورو" },
  exists: built,
};
const search = (q: string, allowed = all) =>
  screenSearch(q, allowed, PLACES).map((hit) => [hit.label, hit.rank]);

describe("screen search", () => {
  it("drops the article at the start of every word", () => {
    expect(screenKey("الإعدادات العامة للبرنامج")).toBe("اعدادات عامه للبرنامج");
  });

  it.each([
    ["label contains the whole query", "عملات", [["إدارة العملات", 0]]],
    ["article and hamza ignored", "اداره عملات", [["إدارة العملات", 0]]],
    ["a label word starts with a query word", "خزن فلوس", [["التحويل بين الخزن", 1]]],
    [
      "keywords only: a title ranks 1, a row 2",
      "يورو",
      [
        ["أسعار الصرف", 1],
        ["إدارة العملات", 2],
      ],
    ],
    [
      "where-shown text matches",
      "اعدادات",
      [
        ["الإعدادات", 0],
        ["إدارة العملات", 2],
      ],
    ],
    ["every word must match", "عملات بنك", []],
    ["the More screen is never a result", "مزيد", []],
    ["rows of screens not built are never offered", "ديون", []],
  ])("%s", (_name, query, hits) => {
    expect(search(query)).toEqual(hits);
  });

  it("ranks rows and titles together, titles by containment", () => {
    // The title "الخزينة والبنوك" contains the query; the row only by a starting word.
    expect(search("خزينه")).toEqual([
      ["الخزينة والبنوك", 0],
      ["التحويل بين الخزن", 2],
    ]);
  });

  it("skips the screen title when a path-less row of that screen matched", () => {
    expect(search("مخزون").map(([label]) => label)).toEqual(["كل المخزون"]);
  });

  it("skips disallowed screens, rows and titles alike", () => {
    expect(search("عملات", (screen) => screen !== "set")).toEqual([]);
    expect(search("خزينه", (screen) => screen !== "cash")).toEqual([]);
  });
});
