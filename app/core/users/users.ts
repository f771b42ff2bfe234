// User records and the rules around them: the permission labels and role templates, login
// matching, first-run set-up, new staff and recovery. Pure functions over the stored list.
import { PERMISSION_KEYS, type PermissionKey, type PermissionUser } from "../permissions";
import { emailHash, newRecoveryCode, newSalt, randomHex, recoveryHash, secretHash } from "./hash";

export interface UserRecord {
  readonly id: string;
  readonly name: string;
  /** Username, trimmed; unique ignoring case. */
  readonly u: string;
  readonly s: string;
  readonly h: string;
  readonly role: "admin" | "staff";
  readonly perms: readonly string[];
  /** Recovery-code hash. */
  readonly r?: string;
  /** Account stopped. */
  readonly off?: boolean;
  /** Hash of the linked Google e-mail. */
  readonly g?: string;
  /** The linked e-mail, masked for display. */
  readonly gm?: string;
}

export const PERMISSION_LABELS: Readonly<Record<PermissionKey, string>> = {
  pos: "الكاشير (البيع)",
  tre: "الخزنة (رصيد الخزنة وسندات القبض والصرف فقط)",
  wgh: "ميزان البسكول (عرض وإضافة وزنة)",
  wghx: "ميزان البسكول: تصحيح وإلغاء الوزنات",
  asg: "التكليفات (مصنع أو شركة أو مشروع) ودفعاتها",
  docs: "الفواتير والسندات",
  parties: "العملاء والموردين وكشف الحساب والأرصدة",
  cash: "الخزينة والبنوك",
  inv: "المخزون",
  chq: "الشيكات",
  deals: "الصفقات والشحنات",
  rates: "أسعار الصرف",
  rep: "لوحة المتابعة والتقارير",
  del: "التعديل والحذف",
};

export interface RoleTemplate {
  readonly key: string;
  readonly name: string;
  readonly perms: readonly PermissionKey[];
}

export const ROLE_TEMPLATES: readonly RoleTemplate[] = [
  { key: "cashier", name: "كاشير", perms: ["pos"] },
  { key: "store", name: "أمين مخزن", perms: ["inv"] },
  { key: "scale", name: "مسؤول الميزان", perms: ["wgh"] },
  { key: "treasury", name: "موظف الخزنة", perms: ["tre"] },
  {
    key: "acct",
    name: "محاسب",
    perms: ["pos", "wgh", "docs", "parties", "cash", "inv", "chq", "deals", "rates", "rep", "asg"],
  },
  { key: "custom", name: "مخصص", perms: [] },
];

export const ADMIN_DEFAULT_NAME = "المدير";

export const SETUP_SHORT_USER = "اليوزر لازم يكون 3 حروف على الأقل.";
export const SETUP_SHORT_PASSWORD = "الباسورد لازم يكون 4 حروف أو أرقام على الأقل.";
export const PASSWORDS_DIFFER = "الباسورد مش متطابق في المرتين.";
export const LOGIN_FAILED = "اليوزر أو الباسورد غلط، أو الحساب متوقف.";
export const WRONG_CODE = "كود الاسترجاع غلط.";
export const NEW_PASSWORD_SHORT = "الباسورد الجديد لازم يكون 4 على الأقل.";
export const STAFF_SHORT_USER = "اليوزر 3 حروف على الأقل.";
export const STAFF_TAKEN = "اليوزر ده موجود قبل كده.";
export const STAFF_SHORT_PASSWORD = "الباسورد 4 على الأقل.";

/** A stored list as user records; anything that is not a record is left out. */
export function usersOf(value: unknown): readonly UserRecord[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (u): u is UserRecord =>
      !!u &&
      typeof u === "object" &&
      typeof (u as UserRecord).id === "string" &&
      typeof (u as UserRecord).u === "string",
  );
}

/** What the permission test keeps of a logged-in user. */
export function asPermissionUser(user: UserRecord): PermissionUser {
  return {
    id: user.id,
    name: user.name,
    role: user.role === "admin" ? "admin" : "staff",
    perms: Array.isArray(user.perms) ? user.perms : [],
  };
}

function sameUsername(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase();
}

export function newUserId(): string {
  return "u-" + randomHex(6);
}

/** The first active user with this username (ignoring case and spaces) and password. */
export function matchLogin(
  users: readonly UserRecord[],
  username: string,
  password: string,
): UserRecord | undefined {
  return users.find(
    (user) =>
      !user.off && sameUsername(user.u, username) && secretHash(password, user.s) === user.h,
  );
}

/** The set-up checks in their order; "" when the credentials may be used. */
export function setupError(username: string, password: string, again: string): string {
  if (username.trim().length < 3) return SETUP_SHORT_USER;
  if (password.length < 4) return SETUP_SHORT_PASSWORD;
  if (password !== again) return PASSWORDS_DIFFER;
  return "";
}

/** A new administrator with every permission and a fresh recovery code. */
export function newAdministrator(
  name: string,
  username: string,
  password: string,
): { user: UserRecord; code: string } {
  const id = newUserId();
  const s = newSalt();
  const code = newRecoveryCode();
  return {
    code,
    user: {
      id,
      name: name.trim() || ADMIN_DEFAULT_NAME,
      u: username.trim(),
      s,
      h: secretHash(password, s),
      role: "admin",
      perms: [...PERMISSION_KEYS],
      r: recoveryHash(code, id),
    },
  };
}

/** The administrator whose recovery hash the typed code gives. */
export function matchRecoveryCode(
  users: readonly UserRecord[],
  code: string,
): UserRecord | undefined {
  return users.find(
    (user) => user.role === "admin" && !!user.r && recoveryHash(code, user.id) === user.r,
  );
}

/** The administrator linked to this Google e-mail. */
export function matchEmail(users: readonly UserRecord[], email: string): UserRecord | undefined {
  return users.find(
    (user) => user.role === "admin" && !!user.g && emailHash(email, user.id) === user.g,
  );
}

/** The administrator after a recovery: new password, new code, no longer stopped. */
export function recovered(user: UserRecord, password: string): { user: UserRecord; code: string } {
  const s = newSalt();
  const code = newRecoveryCode();
  const { off, ...rest } = user;
  void off;
  return { code, user: { ...rest, s, h: secretHash(password, s), r: recoveryHash(code, user.id) } };
}

/** The new-staff checks in their order; "" when the user may be added. */
export function staffError(
  users: readonly UserRecord[],
  username: string,
  password: string,
): string {
  if (username.trim().length < 3) return STAFF_SHORT_USER;
  if (users.some((user) => sameUsername(user.u, username))) return STAFF_TAKEN;
  if (password.length < 4) return STAFF_SHORT_PASSWORD;
  return "";
}

export function newStaff(
  name: string,
  username: string,
  password: string,
  perms: readonly string[],
): UserRecord {
  const s = newSalt();
  const u = username.trim();
  return {
    id: newUserId(),
    name: name.trim() || u,
    u,
    s,
    h: secretHash(password, s),
    role: "staff",
    perms: PERMISSION_KEYS.filter((key) => perms.includes(key)),
  };
}

/** The user with a new password. */
export function withPassword(user: UserRecord, password: string): UserRecord {
  const s = newSalt();
  return { ...user, s, h: secretHash(password, s) };
}

/** "ab***@example.com": two characters of the local part, then the domain. */
export function maskEmail(email: string): string {
  const trimmed = email.trim();
  const at = trimmed.lastIndexOf("@");
  if (at < 0) return trimmed.slice(0, 2) + "***@";
  return trimmed.slice(0, Math.min(2, at)) + "***@" + trimmed.slice(at + 1);
}

/** Active administrators. */
export function activeAdmins(users: readonly UserRecord[]): readonly UserRecord[] {
  return users.filter((user) => user.role === "admin" && !user.off);
}

/** Whether "حذف المستخدم" is offered for this user. */
export function mayDeleteUser(
  users: readonly UserRecord[],
  user: UserRecord,
  currentId: string | undefined,
): boolean {
  if (user.id === currentId) return false;
  if (user.role !== "admin") return true;
  return activeAdmins(users).length > 1;
}

/** The template a permission list matches, else the custom one. */
export function templateOf(perms: readonly string[]): string {
  const sorted = [...perms].sort().join(",");
  const match = ROLE_TEMPLATES.find(
    (t) => t.key !== "custom" && [...t.perms].sort().join(",") === sorted,
  );
  return match?.key ?? "custom";
}
