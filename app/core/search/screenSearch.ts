// The screen and settings search: a built-in index of places inside screens (each with the
// path of labels a deep link follows) and every screen title with its keywords.
import { SCREEN_TABLE, isRegistered } from "../shell/screens";
import { searchKey } from "../values";

export interface IndexRow {
  readonly label: string;
  readonly keywords: string;
  readonly screen: string;
  /** Steps separated by ">"; a step starting with "*" clicks that button. "" opens the screen. */
  readonly path: string;
  readonly where: string;
}

export interface ScreenHit {
  readonly label: string;
  readonly screen: string;
  readonly path: string;
  readonly where: string;
  readonly rank: number;
}

const r = (label: string, keywords: string, screen: string, path: string, where: string) => ({
  label,
  keywords,
  screen,
  path,
  where,
});

/** Places inside the screens of this application; a row whose screen is not built is never offered. */
export const DEEP_LINKS: readonly IndexRow[] = [
  r("إدارة العملات", "عملة عملات دولار يورو ريال رمز العملة", "set", "إدارة العملات", "الإعدادات"),
  r("إعدادات عامة", "خيارات ضبط عام", "set", "إعدادات عامة", "الإعدادات"),
  r("سلامة البيانات", "فحص تالف حجم مساحة التخزين سليمة", "set", "سلامة البيانات", "الإعدادات"),
  r(
    "بيانات الشركة",
    "اسم الشركة العنوان تليفون شعار سجل تجاري بطاقة ضريبية",
    "set",
    "بيانات الشركة",
    "الإعدادات",
  ),
  r("أقسام الأصناف", "نشاط صيدلية أدوية أقسام", "set", "أقسام الأصناف", "الإعدادات"),
  r(
    "التحويل بين الخزن والبنوك",
    "تحويل نقل فلوس بنك خزنة محفظة",
    "cash",
    "*الحسابات والتحويلات>تحويل بين الحسابات",
    "الخزينة",
  ),
  r(
    "رصيد افتتاحي لحساب موجود",
    "افتتاحي بداية رصيد أول",
    "cash",
    "*الحسابات والتحويلات>تسجيل رصيد افتتاحي",
    "الخزينة",
  ),
  r(
    "حساب خزينة أو بنك جديد",
    "فتح خزنة بنك محفظة حساب جديد",
    "cash",
    "*الحسابات والتحويلات>حساب جديد",
    "الخزينة",
  ),
  r("كشف الخزينة", "كشف حركة خزنة وارد منصرف", "cash", "*كشف الخزينة", "الخزينة"),
  r("حركات الخزينة", "حركة خزنة وارد منصرف فلتر", "cash", "*الحركات", "الخزينة"),
  r("نقل بين المخازن", "تحويل مخزن بضاعة", "inv", "*المخازن والأقسام>نقل بين المخازن", "المخزون"),
  r("جرد مخزن", "جرد عد كميات", "inv", "*جرد واقتراح شراء>جرد مخزن", "المخزون"),
  r("اقتراح شراء", "نواقص طلب شراء", "inv", "*جرد واقتراح شراء>اقتراح شراء", "المخزون"),
  r(
    "ملصقات الباركود",
    "باركود طباعة ملصق سعر",
    "inv",
    "*الأسعار والباركود>ملصقات الباركود",
    "المخزون",
  ),
  r("تقرير حركة المخزون", "حركات وارد صادر تقرير", "inv", "*الحركات>تقرير حركة المخزون", "المخزون"),
  r("صنف جديد", "إضافة صنف منتج", "inv", "صنف جديد", "المخزون"),
  r("تسجيل سعر صرف بإيدك", "سعر صرف يدوي دولار", "rates", "تسجيل سعر بإيدك", "أسعار الصرف"),
  r("ملخص المصروفات", "مصاريف تقرير", "exp", "ملخص المصروفات", "المصروفات"),
  r("أخطاء البرنامج", "خطأ أخطاء مشكلة عطل", "hc", "أخطاء حصلت في البرنامج", "مركز الفحص"),
  r("تكبير الشاشة", "زوم حجم الخط تكبير تصغير", "thm", "تكبير الشاشة", "الموضوعات"),
  r("الوضع الليلي", "داكن غامق ليل dark", "thm", "الوضع الليلي", "الموضوعات"),
  r("لغة البرنامج", "لغة انجليزي english عربي", "thm", "اللغة", "الموضوعات"),
  r("ألوان البرنامج", "لون ألوان ثيم شكل", "thm", "الألوان", "الموضوعات"),
];

/** Words for each screen beyond its title. */
export const SCREEN_KEYWORDS: Readonly<Record<string, string>> = {
  home: "عملاء زبائن حسابات",
  supp: "موردين مورد شركات",
  ledger: "كشف حساب حركات",
  cash: "خزنة بنك فلوس نقدية",
  tre: "خزنة سندات قبض صرف",
  exp: "مصاريف مصروف",
  inv: "مخزن بضاعة أصناف صنف",
  rates: "سعر صرف دولار عملات",
  set: "إعدادات ضبط",
  hc: "فحص صحة مشاكل أخطاء",
  act: "نشاط سجل تاريخ",
  aud: "حذف إلغاء سجل",
  tl: "أمان قائمة سوداء بيضاء",
  upd: "تحديث نسخة جديدة",
  thm: "ألوان شكل ثيم موضوعات خط",
  find: "بحث دور",
};

/** The search key with the article "ال" removed at the start of every word. */
export function screenKey(text: string): string {
  return searchKey(text)
    .split(" ")
    .map((word) => (word.startsWith("ال") && word.length > 2 ? word.slice(2) : word))
    .join(" ");
}

const HIDDEN_FROM_SEARCH = new Set(["more", "stmt"]);

/** Every row and screen title the query matches, best rank first (ties keep index order). */
export interface SearchPlaces {
  readonly rows: readonly IndexRow[];
  readonly screens: readonly { readonly id: string; readonly title: string }[];
  readonly keywords: Readonly<Record<string, string>>;
  /** True for screens this application has built. */
  readonly exists: (screen: string) => boolean;
}

const BUILT_IN: SearchPlaces = {
  rows: DEEP_LINKS,
  screens: SCREEN_TABLE,
  keywords: SCREEN_KEYWORDS,
  exists: isRegistered,
};

export function screenSearch(
  query: string,
  allowed: (screen: string) => boolean,
  places: SearchPlaces = BUILT_IN,
): ScreenHit[] {
  const { rows, exists } = places;
  const q = screenKey(query);
  if (!q) return [];
  const words = q.split(" ");
  const hits: ScreenHit[] = [];
  const pathless = new Set<string>();
  const labelRank = (label: string, fallback: number) => {
    const key = screenKey(label);
    if (key.includes(q)) return 0;
    const labelWords = key.split(" ");
    return labelWords.some((lw) => words.some((w) => lw.startsWith(w))) ? 1 : fallback;
  };
  for (const row of rows) {
    if (!exists(row.screen) || !allowed(row.screen)) continue;
    const hay = screenKey(`${row.label} ${row.keywords} ${row.where}`);
    if (!words.every((word) => hay.includes(word))) continue;
    if (!row.path) pathless.add(row.screen);
    hits.push({ ...row, rank: labelRank(row.label, 2) });
  }
  for (const info of places.screens) {
    if (HIDDEN_FROM_SEARCH.has(info.id) || pathless.has(info.id)) continue;
    if (!exists(info.id) || !allowed(info.id)) continue;
    const hay = screenKey(`${info.title} ${places.keywords[info.id] ?? ""}`);
    if (!words.every((word) => hay.includes(word))) continue;
    hits.push({
      label: info.title,
      screen: info.id,
      path: "",
      where: "",
      rank: labelRank(info.title, 1),
    });
  }
  return hits
    .map((hit, i) => ({ hit, i }))
    .sort((a, b) => a.hit.rank - b.hit.rank || a.i - b.i)
    .map(({ hit }) => hit);
}
