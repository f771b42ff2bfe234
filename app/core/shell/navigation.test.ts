import { describe, expect, it } from "vitest";
import { userMay, type PermissionUser } from "../permissions";
import {
  activeTab,
  allowedTest,
  favouriteTiles,
  hubStrip,
  moreGroups,
  readFavourites,
  shownScreen,
  sideNavigation,
  tabBar,
  toggleCollapsed,
  toggleStar,
  type Allowed,
} from "./navigation";
import { SCREEN_TABLE } from "./screens";

const EVERY_SCREEN = new Set(SCREEN_TABLE.map((info) => info.id));

function staff(...perms: string[]): PermissionUser {
  return { id: "u-1", name: "موظف", role: "staff", perms };
}

function allowedFor(
  user: PermissionUser | null,
  registered: Iterable<string> = EVERY_SCREEN,
  off: Record<string, boolean> = {},
): Allowed {
  const set = new Set(registered);
  return allowedTest({ registered: (id) => set.has(id), may: (g) => userMay(user, g), off });
}

describe("the shown screen and its fallback", () => {
  it.each<[string, PermissionUser | null, Iterable<string>, Record<string, boolean>, string]>([
    ["everything allowed shows the dashboard", null, EVERY_SCREEN, {}, "dash"],
    ["a treasury-only user starts on tre", staff("tre"), EVERY_SCREEN, {}, "tre"],
    ["a cashier starts on the cashier screen", staff("pos"), EVERY_SCREEN, {}, "pos"],
    ["nothing of the fallback list allowed shows more", staff("asg"), EVERY_SCREEN, {}, "more"],
    ["an administrator with dash missing skips to home", null, ["home", "more"], {}, "home"],
    ["hiding dash has no effect", null, EVERY_SCREEN, { dash: true }, "dash"],
    [
      "hiding pos makes the fallback skip it",
      staff("pos", "wgh"),
      EVERY_SCREEN,
      { pos: true },
      "wgh",
    ],
    ["only screens that exist count", staff("pos", "docs"), ["docs", "more"], {}, "docs"],
  ])("%s", (_case, user, registered, off, expected) => {
    expect(shownScreen("dash", allowedFor(user, registered, off))).toBe(expected);
  });

  it("keeps an allowed requested screen and never shows a forbidden one", () => {
    const allowed = allowedFor(staff("parties"));
    expect(shownScreen("ledger", allowed)).toBe("ledger");
    expect(shownScreen("set", allowed)).toBe("home");
    expect(shownScreen("no-such-screen", allowed)).toBe("home");
  });

  it("administrators-only screens open for everyone when nobody is logged in", () => {
    const allowed = allowedFor(null);
    expect(["usr", "set", "hc", "backup"].every(allowed)).toBe(true);
    expect(["usr", "set", "hc"].some(allowedFor(staff("pos", "del")))).toBe(false);
  });
});

describe("the side navigation", () => {
  it("lists groups in order, each screen once, stock hub screens and more never", () => {
    const groups = sideNavigation(allowedFor(null));
    expect(groups.map((g) => g.title)).toEqual([
      "الأساسية",
      "العمل اليومي",
      "المخزون والتجارة",
      "التقارير والتحليل",
      "التسويق والتطوير",
      "الإدارة والنظام",
      "الإعدادات والأمان",
      "أخرى",
    ]);
    const ids = groups.flatMap((g) => g.links.map((l) => l.id));
    expect(new Set(ids).size).toBe(ids.length);
    for (const hidden of ["wh", "csg", "more", "stmt"]) expect(ids).not.toContain(hidden);
    expect(groups[0]!.links.map((l) => l.id)).toEqual([
      "dash",
      "home",
      "cash",
      "pos",
      "chq",
      "docs",
      "inv",
      "rep",
    ]);
    expect(groups[0]!.links.find((l) => l.id === "inv")!.label).toBe("المخزون والمخازن");
    expect(groups.at(-1)!.links.map((l) => l.id)).toEqual(["thm", "tre", "wgh"]);
  });

  it("leaves out groups with no allowed screen", () => {
    const groups = sideNavigation(allowedFor(staff("wgh")));
    expect(groups).toEqual([
      { title: "العمل اليومي", links: [{ id: "find", label: "بحث" }] },
      { title: "الإدارة والنظام", links: [{ id: "chat", label: "دردشة الفريق" }] },
      { title: "أخرى", links: [{ id: "wgh", label: "ميزان البسكول" }] },
    ]);
  });
});

describe("the tab bar", () => {
  const ids = (pref: string[] | undefined, allowed: Allowed) =>
    tabBar(pref, allowed).map((t) => `${t.id}>${t.target}`);

  it.each<[string, string[] | undefined, PermissionUser | null, string[]]>([
    [
      "default members for everyone",
      undefined,
      null,
      ["dash>dash", "home>home", "pos>pos", "wgh>wgh", "cash>cash", "more>more"],
    ],
    [
      "a one-member preference is ignored",
      ["inv"],
      null,
      ["dash>dash", "home>home", "pos>pos", "wgh>wgh", "cash>cash", "more>more"],
    ],
    ["a preference of two is used", ["inv", "chq"], null, ["inv>inv", "chq>chq", "more>more"]],
    [
      "members not allowed are removed",
      undefined,
      staff("pos", "parties"),
      ["home>home", "pos>pos", "more>more"],
    ],
    [
      "cash stays for a treasury user and opens tre",
      undefined,
      staff("tre"),
      ["cash>tre", "more>more"],
    ],
    [
      "more is never doubled and comes last",
      ["more", "docs", "rep"],
      null,
      ["docs>docs", "rep>rep", "more>more"],
    ],
  ])("%s", (_case, pref, user, expected) => {
    expect(ids(pref, allowedFor(user))).toEqual(expected);
  });

  it("has at most six tabs and keeps more", () => {
    const tabs = tabBar(["dash", "home", "pos", "wgh", "cash", "inv", "chq"], allowedFor(null));
    expect(tabs).toHaveLength(6);
    expect(tabs.at(-1)!.id).toBe("more");
    expect(tabs.map((t) => t.label)).toEqual([
      "الرئيسية",
      "العملاء",
      "الكاشير",
      "الميزان",
      "الخزينة",
      "المزيد",
    ]);
  });

  it.each([
    ["home", "home"],
    ["stmt", "home"],
    ["supp", "home"],
    ["ledger", "home"],
    ["tre", "cash"],
    ["wh", "inv"],
    ["csg", "inv"],
    ["more", "more"],
    ["hc", "more"],
    ["chq", "chq"],
  ])("on %s the active tab is %s", (current, expected) => {
    const tabs = tabBar(["home", "cash", "inv", "chq"], allowedFor(null));
    expect(activeTab(current, tabs)).toBe(expected);
  });
});

describe("hub strips", () => {
  it("shows the allowed screens of the current screen's hub when two or more", () => {
    expect(hubStrip("bin", allowedFor(null)).map((l) => l.id)).toEqual(["bin", "aud", "act"]);
    expect(hubStrip("inv", allowedFor(staff("inv"))).map((l) => l.label)).toEqual([
      "المخزون",
      "المخازن",
      "بضاعة أمانة",
    ]);
  });

  it("shows nothing for one allowed member or a screen outside every hub", () => {
    expect(hubStrip("ship", allowedFor(staff("deals")))).toEqual([]);
    expect(hubStrip("home", allowedFor(null))).toEqual([]);
  });
});

describe("the More screen", () => {
  it("shows a hub as one tile opening its first allowed screen and leaves tab members out", () => {
    const allowed = allowedFor(staff("inv", "parties"));
    const targets = tabBar(undefined, allowed).map((t) => t.target);
    const groups = moreGroups(allowed, targets);
    const tiles = groups.flatMap((g) => g.tiles);
    const stock = tiles.find((t) => t.key === "H:stk")!;
    expect(stock).toMatchObject({ target: "inv", label: "المخزون والمخازن" });
    expect(tiles.map((t) => t.target)).not.toContain("home");
    const everyTarget = tiles.map((t) => t.key);
    expect(new Set(everyTarget).size).toBe(everyTarget.length);
  });

  it("puts allowed screens of no group under أخرى and drops empty groups", () => {
    const allowed = allowedFor(null, ["hc", "more", "wgh", "chat"]);
    const groups = moreGroups(allowed, ["wgh", "more"]);
    expect(groups.map((g) => [g.title, g.tiles.map((t) => t.key)])).toEqual([
      ["الإدارة والنظام", ["chat", "hc"]],
    ]);
    const withOther = moreGroups(allowedFor(null, ["more", "tre"]), ["more"]);
    expect(withOther.map((g) => [g.title, g.tiles.map((t) => t.key)])).toEqual([
      ["المخزون والتجارة", ["tre"]],
    ]);
    // The stock hub tile is left out because its first screen is on the tab bar, so the
    // warehouse screen is listed on its own under "أخرى".
    const rest = moreGroups(allowedFor(null, ["more", "inv", "wh"]), ["inv", "more"]);
    expect(rest.map((g) => [g.title, g.tiles.map((t) => t.key)])).toEqual([["أخرى", ["wh"]]]);
  });

  it.each<[unknown, string[], string[]]>([
    [null, [], []],
    [{ f: "hc", c: 3 }, [], []],
    [{ f: ["hc", 4, "bin"], c: ["العمل اليومي"] }, ["hc", "bin"], ["العمل اليومي"]],
  ])("reads the favourites record %j", (stored, f, c) => {
    expect(readFavourites(stored)).toEqual({ f, c });
  });

  it("stars in order, unstars, and hides starred screens already on the tab bar", () => {
    let fav = readFavourites(undefined);
    fav = toggleStar(toggleStar(toggleStar(fav, "hc"), "H:log"), "home");
    expect(fav.f).toEqual(["hc", "H:log", "home"]);
    const tiles = favouriteTiles(fav, allowedFor(null), ["home", "more"]);
    expect(tiles.map((t) => [t.key, t.target])).toEqual([
      ["hc", "hc"],
      ["H:log", "bin"],
    ]);
    expect(toggleStar(fav, "hc").f).toEqual(["H:log", "home"]);
    expect(toggleCollapsed(toggleCollapsed(fav, "أخرى"), "أخرى").c).toEqual([]);
  });
});
