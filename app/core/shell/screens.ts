// The screen registry: one table of every screen with its title, permission group and place
// in the side navigation, in the order searches and navigation lists use. A screen module
// attaches its component with registerScreen(); navigation offers only screens that have one.
import { createElement, type ComponentType, type ReactElement } from "react";
import type { PermissionGroup } from "../permissions";

export const SIDE_GROUPS = [
  "الأساسية",
  "العمل اليومي",
  "المخزون والتجارة",
  "التقارير والتحليل",
  "التسويق والتطوير",
  "الإدارة والنظام",
  "الإعدادات والأمان",
] as const;

export const OTHER_GROUP = "أخرى";

/**
 * Where a screen shows in the side navigation: a named group, "other" for the closing group
 * "أخرى", "hub" for screens reached only through their hub screen, "none" for screens that
 * are never listed there.
 */
export type SidePlace = (typeof SIDE_GROUPS)[number] | "other" | "hub" | "none";

export interface ScreenInfo {
  readonly id: string;
  readonly title: string;
  readonly group: PermissionGroup;
  readonly side: SidePlace;
}

const A = "admin" as const;

function s(id: string, title: string, group: PermissionGroup, side: SidePlace): ScreenInfo {
  return { id, title, group, side };
}

export const SCREEN_TABLE: readonly ScreenInfo[] = [
  s("dash", "لوحة المتابعة", "rep", "الأساسية"),
  s("thm", "الموضوعات", A, "other"),
  s("xin", "فاتورة تصدير (مرسلة العميل)", A, "المخزون والتجارة"),
  s("adm", "الإدارة", A, "الإدارة والنظام"),
  s("coll", "تنبيهات التحصيل", A, "العمل اليومي"),
  s("dst", "كشف المستحقات", A, "العمل اليومي"),
  s("upd", "التحديث المستمر", A, "التسويق والتطوير"),
  s("impf", "الملفات المستوردة", A, "التقارير والتحليل"),
  s("bin", "سلة المحذوفات", A, "الإعدادات والأمان"),
  s("aud", "سجل الحذف والإلغاء", A, "الإعدادات والأمان"),
  s("exp", "المصروفات", "cash", "العمل اليومي"),
  s("ord", "الطلبات", "pos", "المخزون والتجارة"),
  s("csg", "بضاعة أمانة", "inv", "hub"),
  s("hr", "شؤون الموظفين", "rep", "الإدارة والنظام"),
  s("impb", "استيراد دفعة ملفات (PDF وإكسل وصور)", A, "التقارير والتحليل"),
  s("sheet", "ورقة عمل", A, "التقارير والتحليل"),
  s("hc", "مركز الفحص والصحة", A, "الإدارة والنظام"),
  s("home", "العملاء", "parties", "الأساسية"),
  s("supp", "الموردين", "parties", "العمل اليومي"),
  s("ledger", "كشف الحساب", "parties", "العمل اليومي"),
  s("stmt", "كشف الحساب", "parties", "none"),
  s("cash", "الخزينة والبنوك", "cash", "الأساسية"),
  s("pos", "الكاشير", "pos", "الأساسية"),
  s("chq", "الشيكات", "chq", "الأساسية"),
  s("docs", "فواتير وسندات", "docs", "الأساسية"),
  s("cap", "تصوير فاتورة / سند", "docs", "المخزون والتجارة"),
  s("rates", "أسعار الصرف", "rates", "التقارير والتحليل"),
  s("inv", "المخزون", "inv", "الأساسية"),
  s("wh", "إدارة المخازن", "inv", "hub"),
  s("deals", "الصفقات", "deals", "المخزون والتجارة"),
  s("ship", "الشحنات والحاويات", "deals", "المخزون والتجارة"),
  s("rcv", "المستحقات المالية", "parties", "العمل اليومي"),
  s("due", "مواعيد التحصيل", "parties", "العمل اليومي"),
  s("ai", "المساعد الذكي", "rep", "التقارير والتحليل"),
  s("tl", "قوائم الأمان (بيضاء وحمراء)", "parties", "العمل اليومي"),
  s("chat", "دردشة الفريق", "", "الإدارة والنظام"),
  s("rep", "التقارير", "rep", "الأساسية"),
  s("sync", "المزامنة", A, "الإعدادات والأمان"),
  s("import", "استيراد من PDF أو إكسل أو صورة", A, "التقارير والتحليل"),
  s("backup", "النسخ الاحتياطي والاسترجاع", A, "الإعدادات والأمان"),
  s("tre", "الخزنة", "tre", "other"),
  s("find", "بحث", "", "العمل اليومي"),
  s("wgh", "ميزان البسكول", "wgh", "other"),
  s("asg", "التكليفات", "asg", "العمل اليومي"),
  s("usr", "المستخدمين والصلاحيات", A, "الإعدادات والأمان"),
  s("act", "سجل النشاط", A, "الإدارة والنظام"),
  s("set", "الإعدادات", A, "الإعدادات والأمان"),
  s("more", "المزيد", "", "none"),
];

/** Labels the side navigation uses instead of the title. */
export const SIDE_LABELS: Readonly<Record<string, string>> = { inv: "المخزون والمخازن" };

const TABLE_BY_ID = new Map(SCREEN_TABLE.map((info) => [info.id, info]));

export function screenInfo(id: string): ScreenInfo | undefined {
  return TABLE_BY_ID.get(id);
}

/** The breadcrumb text of a screen: none on the dashboard, the ledger's title on stmt. */
export function breadcrumbOf(id: string): string {
  if (id === "dash") return "";
  if (id === "stmt") return screenInfo("ledger")?.title ?? "";
  return screenInfo(id)?.title ?? "";
}

export type ScreenComponent = ComponentType;

const components = new Map<string, ScreenComponent>();

/**
 * Attaches a screen's component to its row of the table. Screen modules call this once at
 * load; the row (title, group, place) stays in the table so every list agrees on it.
 */
export function registerScreen(id: string, component: ScreenComponent): void {
  if (!TABLE_BY_ID.has(id)) throw new Error(`unknown screen id: ${id}`);
  components.set(id, component);
}

/** Removes a registration; used by tests. */
export function unregisterScreen(id: string): void {
  components.delete(id);
}

export function screenComponent(id: string): ScreenComponent | undefined {
  return components.get(id);
}

/** The drawn screen, keyed by id so a change of screen starts it fresh. */
export function screenElement(id: string): ReactElement | null {
  const component = components.get(id);
  return component ? createElement(component, { key: id }) : null;
}

export function isRegistered(id: string): boolean {
  return components.has(id);
}

/** Registered screens in table order. */
export function registeredScreens(): ScreenInfo[] {
  return SCREEN_TABLE.filter((info) => components.has(info.id));
}
