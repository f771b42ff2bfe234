import { afterEach, describe, expect, it } from "vitest";
import {
  can,
  currentUser,
  setCurrentUser,
  subscribeCurrentUser,
  userMay,
  type PermissionGroup,
  type PermissionUser,
} from "./permissions";

const cashier: PermissionUser = { id: "u-1", name: "سيد", role: "staff", perms: ["pos"] };
const admin: PermissionUser = { id: "u-2", name: "المدير", role: "admin", perms: [] };

describe("the permission test", () => {
  it.each<[string, PermissionUser | null, PermissionGroup, boolean]>([
    ["no user, administrators-only group", null, "admin", true],
    ["no user, any key", null, "del", true],
    ["administrator without the key in its list", admin, "cash", true],
    ["administrator, administrators-only group", admin, "admin", true],
    ["staff, administrators-only group", cashier, "admin", false],
    ["staff, the empty group", cashier, "", true],
    ["staff, a key in its list", cashier, "pos", true],
    ["staff, a key not in its list", cashier, "cash", false],
    ["staff, the deletion key it lacks", cashier, "del", false],
  ])("%s", (_case, user, group, allowed) => {
    expect(userMay(user, group)).toBe(allowed);
  });

  it("an empty permission list allows only the empty group", () => {
    const none: PermissionUser = { ...cashier, perms: [] };
    expect(userMay(none, "")).toBe(true);
    expect(userMay(none, "pos")).toBe(false);
  });
});

describe("the current user", () => {
  afterEach(() => setCurrentUser(null));

  it("decides can() and tells subscribers when it changes", () => {
    let calls = 0;
    const stop = subscribeCurrentUser(() => calls++);
    expect(can("cash")).toBe(true);
    setCurrentUser(cashier);
    expect(currentUser()).toBe(cashier);
    expect(can("cash")).toBe(false);
    expect(can("pos")).toBe(true);
    setCurrentUser(cashier);
    expect(calls).toBe(1);
    setCurrentUser(null);
    expect(can("cash")).toBe(true);
    expect(calls).toBe(2);
    stop();
  });
});
