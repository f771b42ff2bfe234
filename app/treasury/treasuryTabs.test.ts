import { describe, expect, it } from "vitest";
import type { PermissionGroup } from "../core/permissions";
import { mayIssueVouchers, offeredTabs } from "./treasuryTabs";

const holding =
  (...perms: string[]) =>
  (group: PermissionGroup) =>
    group === "" || perms.includes(group);

describe("treasury tabs", () => {
  it.each([
    ["the treasury clerk (tre only)", ["tre"], ["ov", "sh", "vch", "mov", "rec"], true],
    ["the cash manager", ["cash"], ["ov", "sh", "vch", "mov", "acc", "rec"], true],
    ["documents alone", ["docs"], ["ov", "sh", "mov", "rec"], false],
  ])("%s", (_name, perms, tabs, vouchers) => {
    expect(offeredTabs(holding(...perms))).toEqual(tabs);
    expect(mayIssueVouchers(holding(...perms))).toBe(vouchers);
  });
});
