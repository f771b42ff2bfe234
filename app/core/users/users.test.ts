import { describe, expect, it } from "vitest";
import { rawSet } from "../store";
import { freshStoreEnv } from "../store/test-env";
import { USERS_KEY, usersDamaged } from "./usersSet";
import { PERMISSION_KEYS } from "../permissions";
import { HiddenWatch, LOCK_MS, Lockout } from "./lockout";
import {
  PASSWORDS_DIFFER,
  SETUP_SHORT_PASSWORD,
  SETUP_SHORT_USER,
  STAFF_SHORT_PASSWORD,
  STAFF_SHORT_USER,
  STAFF_TAKEN,
  maskEmail,
  matchLogin,
  matchRecoveryCode,
  mayDeleteUser,
  newAdministrator,
  newStaff,
  recovered,
  setupError,
  staffError,
} from "./users";

describe("first-run set-up and login", () => {
  const { user: admin, code } = newAdministrator("", "Ahmed ", "1234");
  const cashier = newStaff("سيد", "sayed", "abcd", ["pos"]);
  const stopped = { ...newStaff("", "gone", "abcd", []), off: true };
  const users = [admin, cashier, stopped];

  it("creates an administrator with every key, the default name and a working code", () => {
    expect(admin).toMatchObject({ name: "المدير", u: "Ahmed", role: "admin" });
    expect(admin.perms).toEqual([...PERMISSION_KEYS]);
    expect(admin.id).toMatch(/^u-[0-9a-f]{12}$/);
    expect(admin.s).toMatch(/^[0-9a-f]{24}$/);
    expect(admin.h).toMatch(/^[0-9a-f]{64}$/);
    expect(matchRecoveryCode(users, code.toLowerCase().replace(/-/g, ""))).toBe(admin);
  });

  it.each([
    ["ab", "1234", "1234", SETUP_SHORT_USER],
    ["  ab  ", "1234", "1234", SETUP_SHORT_USER],
    ["abc", "123", "123", SETUP_SHORT_PASSWORD],
    ["abc", "1234", "1235", PASSWORDS_DIFFER],
    ["abc", "1234", "1234", ""],
  ])("set-up of %j / %j / %j says %j", (u, p, again, message) => {
    expect(setupError(u, p, again)).toBe(message);
  });

  it.each([
    ["ahmed", "1234", "admin"],
    ["  AHMED ", "1234", "admin"],
    ["sayed", "abcd", "cashier"],
    ["ahmed", "12345", null],
    ["gone", "abcd", null],
    ["nobody", "1234", null],
  ])("login as %j with %j finds %s", (u, p, who) => {
    const found = matchLogin(users, u, p);
    expect(found?.id ?? null).toBe(
      who === "admin" ? admin.id : who === "cashier" ? cashier.id : null,
    );
  });

  it("a recovery sets a new password and code and the old code stops working", () => {
    const { user: next, code: fresh } = recovered({ ...admin, off: true }, "newpass");
    const after = [next, cashier];
    expect(next.off).toBeUndefined();
    expect(matchLogin(after, "ahmed", "newpass")?.id).toBe(admin.id);
    expect(matchRecoveryCode(after, code)).toBeUndefined();
    expect(matchRecoveryCode(after, fresh)?.id).toBe(admin.id);
    expect(fresh).not.toBe(code);
  });
});

describe("staff users", () => {
  const { user: admin } = newAdministrator("صاحب المحل", "owner", "1234");
  const users = [admin];

  it.each([
    ["ab", "1234", STAFF_SHORT_USER],
    ["OWNER ", "1234", STAFF_TAKEN],
    ["sayed", "123", STAFF_SHORT_PASSWORD],
    ["sayed", "1234", ""],
  ])("adding %j / %j says %j", (u, p, message) => {
    expect(staffError(users, u, p)).toBe(message);
  });

  it("names an unnamed staff user after its username and keeps the permission order", () => {
    const staff = newStaff(" ", " sayed ", "1234", ["del", "pos"]);
    expect(staff).toMatchObject({
      name: "sayed",
      u: "sayed",
      role: "staff",
      perms: ["pos", "del"],
    });
  });

  it("offers deleting staff, a second active administrator, never oneself", () => {
    const staff = newStaff("", "sayed", "1234", []);
    const second = newAdministrator("", "second", "1234").user;
    expect(mayDeleteUser([admin, staff], staff, admin.id)).toBe(true);
    expect(mayDeleteUser([admin, staff], admin, staff.id)).toBe(false);
    expect(mayDeleteUser([admin, second], second, admin.id)).toBe(true);
    expect(mayDeleteUser([admin, { ...second, off: true }], admin, second.id)).toBe(false);
    expect(mayDeleteUser([admin, staff], staff, staff.id)).toBe(false);
  });

  it("masks a linked e-mail", () => {
    expect(maskEmail(" owner.shop@gmail.com ")).toBe("ow***@gmail.com");
  });
});

describe("the lockout", () => {
  it("starts a 30-second wait at the fifth failure and counts afresh after it", () => {
    const lockout = new Lockout();
    const t = 1_000_000;
    for (let i = 1; i <= 4; i++) expect(lockout.fail(t + i)).toBe(false);
    expect(lockout.lockedUntil(t + 4)).toBe(0);
    expect(lockout.fail(t + 5)).toBe(true);
    expect(lockout.secondsLeft(t + 5)).toBe(30);
    expect(lockout.secondsLeft(t + 5 + LOCK_MS - 1)).toBe(1);
    expect(lockout.lockedUntil(t + 5 + LOCK_MS)).toBe(0);
    // The count started again: one more failure is no wait.
    expect(lockout.fail(t + 5 + LOCK_MS)).toBe(false);
  });

  it("a success in between starts the count again", () => {
    const lockout = new Lockout();
    for (let i = 0; i < 4; i++) lockout.fail(i);
    lockout.succeed();
    for (let i = 0; i < 4; i++) expect(lockout.fail(10 + i)).toBe(false);
  });
});

describe("the automatic logout", () => {
  it.each([
    [300_000, false],
    [300_001, true],
  ])("after %i ms hidden logs out: %s", (hiddenFor, out) => {
    const watch = new HiddenWatch();
    watch.hidden(1000);
    // A second hidden notice does not restart the count.
    watch.hidden(2000);
    expect(watch.shown(1000 + hiddenFor)).toBe(out);
    expect(watch.shown(1000 + hiddenFor + 1)).toBe(false);
  });
});

describe("a damaged user list", () => {
  const { user: owner } = newAdministrator("", "owner", "1234");

  it.each([
    ["absent", null, false],
    ["an empty list", "[]", false],
    ["a list of users", JSON.stringify([owner]), false],
    ["text that does not parse", '[{"id":', true],
    ["no list", '{"id":"u-1"}', true],
    ["a list of which nothing is a user", '[1,"x",{"name":"المدير"}]', true],
  ])("%s: damaged %s", (_name, stored, damaged) => {
    freshStoreEnv();
    if (stored !== null) rawSet(USERS_KEY, stored);
    expect(usersDamaged()).toBe(damaged);
  });
});
