// Which screens the user may open and how the navigation lists are laid out: the start
// screen with its fallback, the side navigation groups, the tab bar, the hub strips and the
// groups of the More screen. Pure functions over an "allowed" test.
import type { PermissionGroup } from "../permissions";
import { OTHER_GROUP, SCREEN_TABLE, SIDE_GROUPS, SIDE_LABELS, screenInfo } from "./screens";

export type Allowed = (id: string) => boolean;

/** Screens that the appearance preference `off` can never hide. */
const NEVER_HIDDEN = new Set(["set", "dash", "more"]);

export interface AllowedInputs {
  readonly registered: (id: string) => boolean;
  readonly may: (group: PermissionGroup) => boolean;
  readonly off: Readonly<Record<string, boolean>>;
}

/** A screen is allowed when it exists, passes the permission test and is not hidden. */
export function allowedTest({ registered, may, off }: AllowedInputs): Allowed {
  return (id) => {
    const info = screenInfo(id);
    if (!info || !registered(id)) return false;
    if (off[id] === true && !NEVER_HIDDEN.has(id)) return false;
    return may(info.group);
  };
}

export const START_FALLBACK = [
  "dash",
  "tre",
  "pos",
  "wgh",
  "docs",
  "inv",
  "home",
  "cash",
  "chq",
  "deals",
  "rates",
] as const;

/** The screen to show for a requested one: itself when allowed, else the first allowed of
 * the fallback list, else the More screen. */
export function shownScreen(requested: string, allowed: Allowed): string {
  if (allowed(requested)) return requested;
  return START_FALLBACK.find(allowed) ?? "more";
}

export interface NavLink {
  readonly id: string;
  readonly label: string;
}

export interface NavGroup {
  readonly title: string;
  readonly links: readonly NavLink[];
}

/** Side navigation: the named groups in order, then "أخرى"; empty groups are left out. */
export function sideNavigation(allowed: Allowed): NavGroup[] {
  const link = (id: string, title: string): NavLink => ({ id, label: SIDE_LABELS[id] ?? title });
  const listed = SCREEN_TABLE.filter((info) => allowed(info.id));
  const groups: NavGroup[] = SIDE_GROUPS.map((title) => ({
    title,
    links: listed.filter((info) => info.side === title).map((info) => link(info.id, info.title)),
  }));
  groups.push({
    title: OTHER_GROUP,
    links: listed.filter((info) => info.side === "other").map((info) => link(info.id, info.title)),
  });
  return groups.filter((group) => group.links.length > 0);
}

export const DEFAULT_TABS = ["dash", "home", "pos", "wgh", "cash"] as const;

export const TAB_LABELS: Readonly<Record<string, string>> = {
  dash: "الرئيسية",
  home: "العملاء",
  pos: "الكاشير",
  wgh: "الميزان",
  cash: "الخزينة",
  inv: "المخزون",
  chq: "الشيكات",
  docs: "الفواتير والسندات",
  rep: "التقارير",
  rcv: "المستحقات",
  hr: "الموارد البشرية",
  deals: "الصفقات",
  more: "المزيد",
};

export interface Tab {
  /** The tab's own id (decides when it is active). */
  readonly id: string;
  /** The screen a press opens: the cash tab opens the treasury for a treasury-only user. */
  readonly target: string;
  readonly label: string;
}

const MAX_TABS = 6;

/** The bottom tab bar: the preferred members when there are at least two, then "more". */
export function tabBar(preferred: readonly string[] | undefined, allowed: Allowed): Tab[] {
  const members = preferred && preferred.length >= 2 ? preferred : DEFAULT_TABS;
  const tabs: Tab[] = [];
  for (const id of members) {
    if (id === "more" || tabs.some((tab) => tab.id === id)) continue;
    const target = id === "cash" && !allowed("cash") && allowed("tre") ? "tre" : id;
    if (!allowed(target)) continue;
    tabs.push({ id, target, label: TAB_LABELS[id] ?? screenInfo(id)?.title ?? id });
  }
  return [...tabs.slice(0, MAX_TABS - 1), { id: "more", target: "more", label: TAB_LABELS.more! }];
}

const TAB_FAMILIES: Readonly<Record<string, readonly string[]>> = {
  home: ["home", "ledger", "stmt", "supp"],
  cash: ["cash", "tre"],
  inv: ["inv", "wh", "prod", "csg", "pl", "lbl"],
};

/** The id of the active tab for the current screen; "more" when no other tab matches. */
export function activeTab(current: string, tabs: readonly Tab[]): string {
  const match = tabs.find(
    (tab) => tab.id !== "more" && (TAB_FAMILIES[tab.id] ?? [tab.id]).includes(current),
  );
  return match ? match.id : "more";
}

export interface Hub {
  readonly id: string;
  readonly title: string;
  readonly hint: string;
  readonly members: readonly (readonly [string, string])[];
}

export const HUBS: readonly Hub[] = [
  {
    id: "imp",
    title: "استيراد وتصوير",
    hint: "اقرأ ملفات وصور وحوّلها لقيود",
    members: [
      ["import", "استيراد ملف"],
      ["impb", "دفعة ملفات"],
      ["impf", "الملفات المستوردة"],
      ["cap", "تصوير فاتورة"],
    ],
  },
  {
    id: "dues",
    title: "المستحقات والتحصيل",
    hint: "مين عليه فلوس وإمتى تتحصل",
    members: [
      ["coll", "تنبيهات التحصيل"],
      ["dst", "كشف المستحقات"],
      ["due", "مواعيد التحصيل"],
    ],
  },
  {
    id: "px",
    title: "الأسعار والعملات",
    hint: "أسعار الصرف والعملات",
    members: [["rates", "أسعار الصرف"]],
  },
  {
    id: "shp",
    title: "النقل والشحن",
    hint: "الشحنات والحاويات والميزان",
    members: [
      ["ship", "الشحنات"],
      ["wgh", "الميزان"],
    ],
  },
  {
    id: "stk",
    title: "المخزون والمخازن",
    hint: "الأصناف والمخازن والأمانات",
    members: [
      ["inv", "المخزون"],
      ["wh", "المخازن"],
      ["csg", "بضاعة أمانة"],
    ],
  },
  {
    id: "tsk",
    title: "المهام والملاحظات",
    hint: "التكليفات ودفعاتها",
    members: [["asg", "التكليفات"]],
  },
  {
    id: "ctc",
    title: "جهات الاتصال والأمان",
    hint: "قوائم الأمان للعملاء",
    members: [["tl", "قوائم الأمان"]],
  },
  {
    id: "log",
    title: "السجلات والمحذوفات",
    hint: "سلة المحذوفات وسجل الحذف والنشاط",
    members: [
      ["bin", "سلة المحذوفات"],
      ["aud", "سجل الحذف"],
      ["act", "سجل النشاط"],
    ],
  },
  {
    id: "rpt",
    title: "التقارير والمشاريع",
    hint: "تقارير العملاء والأرصدة",
    members: [["rep", "التقارير"]],
  },
  {
    id: "fnd",
    title: "البحث",
    hint: "دوّر في كل البرنامج",
    members: [["find", "بحث"]],
  },
];

/** The allowed members of a hub, as links with their short labels. */
export function hubLinks(hub: Hub, allowed: Allowed): NavLink[] {
  return hub.members.filter(([id]) => allowed(id)).map(([id, label]) => ({ id, label }));
}

/** The hub strip above the current screen: shown when its hub has at least two allowed
 * screens. */
export function hubStrip(current: string, allowed: Allowed): NavLink[] {
  const hub = HUBS.find((candidate) => candidate.members.some(([id]) => id === current));
  if (!hub) return [];
  const links = hubLinks(hub, allowed);
  return links.length >= 2 ? links : [];
}

export interface MoreGroupPlan {
  readonly title: string;
  readonly hint: string;
  /** Screen ids, or "H:" + hub id for a whole hub. */
  readonly members: readonly string[];
}

export const MORE_GROUPS: readonly MoreGroupPlan[] = [
  {
    title: "العمل اليومي",
    hint: "العملاء والموردين والتحصيل والمصروفات",
    members: ["home", "supp", "ledger", "rcv", "H:dues", "exp", "H:tsk", "H:ctc", "find"],
  },
  {
    title: "المخزون والتجارة",
    hint: "البيع والشراء والمخزون والصفقات",
    members: ["pos", "docs", "H:stk", "H:imp", "deals", "H:shp", "ord", "xin", "tre"],
  },
  {
    title: "التقارير والتحليل",
    hint: "الأرقام والتقارير والمساعد",
    members: ["dash", "H:rpt", "H:px", "ai", "sheet", "cash", "chq"],
  },
  {
    title: "الضرايب والتسويق",
    hint: "الضرايب والتسويق والعمولات",
    members: [],
  },
  {
    title: "الإدارة والنظام",
    hint: "الموظفين والفريق وصحة البرنامج",
    members: ["hr", "chat", "hc", "act"],
  },
  {
    title: "الإعدادات والأمان",
    hint: "الإعدادات والمستخدمين والنسخ الاحتياطي",
    members: ["set", "usr", "backup", "sync", "H:log", "thm"],
  },
];

export interface MoreTile {
  /** The screen (or hub key "H:…") the tile stands for; the star stores this. */
  readonly key: string;
  /** The screen a press opens. */
  readonly target: string;
  readonly label: string;
  readonly hint?: string;
}

export interface MoreGroup {
  readonly title: string;
  readonly hint: string;
  readonly tiles: readonly MoreTile[];
}

function tileOf(member: string, allowed: Allowed): MoreTile | null {
  if (member.startsWith("H:")) {
    const hub = HUBS.find((candidate) => candidate.id === member.slice(2));
    const first = hub ? hubLinks(hub, allowed)[0] : undefined;
    return hub && first
      ? { key: member, target: first.id, label: hub.title, hint: hub.hint }
      : null;
  }
  const info = screenInfo(member);
  return info && allowed(member) ? { key: member, target: member, label: info.title } : null;
}

function hubMemberIds(member: string): string[] {
  const hub = HUBS.find((candidate) => "H:" + candidate.id === member);
  return hub ? hub.members.map(([id]) => id) : [member];
}

/** The groups of the More screen without a query, "أخرى" last; members on the tab bar are
 * left out, and so are empty groups. */
export function moreGroups(allowed: Allowed, tabTargets: readonly string[]): MoreGroup[] {
  const onTabs = new Set(tabTargets);
  const shown = new Set<string>(["more", "stmt", ...tabTargets]);
  const groups: MoreGroup[] = MORE_GROUPS.map((plan) => {
    const tiles: MoreTile[] = [];
    for (const member of plan.members) {
      const tile = tileOf(member, allowed);
      if (!tile || onTabs.has(tile.target)) continue;
      tiles.push(tile);
      for (const id of hubMemberIds(member)) shown.add(id);
    }
    return { title: plan.title, hint: plan.hint, tiles };
  });
  const rest = SCREEN_TABLE.filter((info) => allowed(info.id) && !shown.has(info.id));
  groups.push({
    title: OTHER_GROUP,
    hint: "باقي الأقسام",
    tiles: rest.map((info) => ({ key: info.id, target: info.id, label: info.title })),
  });
  return groups.filter((group) => group.tiles.length > 0);
}

export interface Favourites {
  readonly f: readonly string[];
  readonly c: readonly string[];
}

export const NO_FAVOURITES: Favourites = { f: [], c: [] };

/** Reads the stored favourites record; a member that is not an array of texts reads empty. */
export function readFavourites(stored: unknown): Favourites {
  const record = (stored ?? {}) as { f?: unknown; c?: unknown };
  const texts = (value: unknown): string[] =>
    Array.isArray(value) ? value.filter((x): x is string => typeof x === "string") : [];
  return { f: texts(record.f), c: texts(record.c) };
}

/** Adds the key at the end of the starred list, or removes it. */
export function toggleStar(fav: Favourites, key: string): Favourites {
  const f = fav.f.includes(key) ? fav.f.filter((x) => x !== key) : [...fav.f, key];
  return { ...fav, f };
}

export function toggleCollapsed(fav: Favourites, title: string): Favourites {
  const c = fav.c.includes(title) ? fav.c.filter((x) => x !== title) : [...fav.c, title];
  return { ...fav, c };
}

/** Starred tiles in starring order, without those already on the tab bar. */
export function favouriteTiles(
  fav: Favourites,
  allowed: Allowed,
  tabTargets: readonly string[],
): MoreTile[] {
  const tiles: MoreTile[] = [];
  for (const key of fav.f) {
    const tile = tileOf(key, allowed);
    if (tile && !tabTargets.includes(tile.target)) tiles.push(tile);
  }
  return tiles;
}
