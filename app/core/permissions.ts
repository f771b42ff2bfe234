// The permission test every screen and button asks. The current user lives in memory only:
// the login gate sets it after a login and clears it on logout; after a page load there is
// none until someone logs in.
import { useSyncExternalStore } from "react";

/** Permission keys in the order the user editor lists them. */
export const PERMISSION_KEYS = [
  "pos",
  "tre",
  "wgh",
  "wghx",
  "asg",
  "docs",
  "parties",
  "cash",
  "inv",
  "chq",
  "deals",
  "rates",
  "rep",
  "del",
] as const;

export type PermissionKey = (typeof PERMISSION_KEYS)[number];

/** A screen's permission group: a key, "" for everyone, or "admin" for administrators only. */
export type PermissionGroup = PermissionKey | "" | "admin";

/** What the permission test needs to know about the logged-in user. */
export interface PermissionUser {
  readonly id: string;
  readonly name: string;
  readonly role: "admin" | "staff";
  readonly perms: readonly string[];
}

/** The pure rule: no user or an administrator may do everything. */
export function userMay(user: PermissionUser | null, group: PermissionGroup): boolean {
  if (!user || user.role === "admin") return true;
  if (group === "admin") return false;
  if (group === "") return true;
  return user.perms.includes(group);
}

let current: PermissionUser | null = null;
const listeners = new Set<() => void>();

export function currentUser(): PermissionUser | null {
  return current;
}

/** Called by the login gate; every subscribed screen re-checks its permissions. */
export function setCurrentUser(user: PermissionUser | null): void {
  if (user === current) return;
  current = user;
  for (const listener of listeners) listener();
}

export function subscribeCurrentUser(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The permission test against the current user. */
export function can(group: PermissionGroup): boolean {
  return userMay(current, group);
}

/** The current user for components; they redraw on login and logout. */
export function useCurrentUser(): PermissionUser | null {
  return useSyncExternalStore(subscribeCurrentUser, currentUser, currentUser);
}
