import { afterEach, describe, expect, it } from "vitest";
import {
  SCREEN_TABLE,
  breadcrumbOf,
  isRegistered,
  registerScreen,
  registeredScreens,
  unregisterScreen,
} from "./screens";

const Blank = () => null;

describe("the screen registry", () => {
  afterEach(() => {
    for (const id of ["hc", "home", "dash"]) unregisterScreen(id);
  });

  it("lists registered screens in table order, whatever order they registered in", () => {
    registerScreen("hc", Blank);
    registerScreen("home", Blank);
    registerScreen("dash", Blank);
    expect(registeredScreens().map((info) => info.id)).toEqual(["dash", "hc", "home"]);
    expect(isRegistered("cash")).toBe(false);
  });

  it("refuses an id that has no row in the table", () => {
    expect(() => registerScreen("dtk", Blank)).toThrow("unknown screen id: dtk");
    expect(isRegistered("dtk")).toBe(false);
  });

  it("has each id once and groups that the permission test knows", () => {
    const ids = SCREEN_TABLE.map((info) => info.id);
    expect(new Set(ids).size).toBe(ids.length);
    const groups = new Set(SCREEN_TABLE.map((info) => info.group));
    expect([...groups].sort()).toEqual(
      [
        "",
        "admin",
        "asg",
        "cash",
        "chq",
        "deals",
        "docs",
        "inv",
        "parties",
        "pos",
        "rates",
        "rep",
        "tre",
        "wgh",
      ].sort(),
    );
  });

  it.each([
    ["dash", ""],
    ["stmt", "كشف الحساب"],
    ["hc", "مركز الفحص والصحة"],
    ["more", "المزيد"],
    ["nope", ""],
  ])("the breadcrumb of %s is %j", (id, text) => {
    expect(breadcrumbOf(id)).toBe(text);
  });
});
