// The owner of the user list ("acct.users.v1") and of the gate's small raw keys.
import { type Change, type RecordSet, singleKeySet } from "../records/recordSet";
import { rawDel, rawGet, rawSet } from "../store";
import { type UserRecord, usersOf } from "./users";

export const USERS_KEY = "acct.users.v1";
export const SKIP_KEY = "acct.lockskip.v1";
export const LAST_LOGIN_KEY = "acct.lastlogin.v1";

export const usersSet: RecordSet<unknown> = singleKeySet<unknown>(USERS_KEY, []);

/**
 * True when a stored user list exists but cannot be read as a list of users: it does not
 * parse, is no list, or holds entries of which none is a user. Such a list is not an empty
 * one: treating it as empty would let anyone at the machine create an administrator.
 */
export function usersDamaged(): boolean {
  const text = rawGet(USERS_KEY);
  if (text === null) return false;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return true;
  }
  return !Array.isArray(value) || (value.length > 0 && usersOf(value).length === 0);
}

export function currentUsers(): readonly UserRecord[] {
  return usersOf(usersSet.get());
}

export const USERS_DAMAGED_TEXT =
  "قائمة المستخدمين على الجهاز ده تالفة ومش مقروءة، فمش هنفتح البرنامج من غير دخول. لو مفيش حل تاني امسح البيانات وارجع من نسخة احتياطية.";

/** Changes the user list; "" when stored, else why not. A damaged list is never written. */
export function changeUsers(
  change: (users: readonly UserRecord[]) => readonly UserRecord[],
): string {
  if (usersDamaged()) return USERS_DAMAGED_TEXT;
  const step: Change<unknown> = (current) => change(usersOf(current));
  return usersSet.apply(step);
}

export function skipFlag(): boolean {
  return rawGet(SKIP_KEY) === "1";
}

export function setSkipFlag(on: boolean): void {
  if (on) rawSet(SKIP_KEY, "1");
  else rawDel(SKIP_KEY);
}

export function writeLastLogin(id: string, now: number = Date.now()): void {
  rawSet(LAST_LOGIN_KEY, JSON.stringify({ id, t: now }));
}
