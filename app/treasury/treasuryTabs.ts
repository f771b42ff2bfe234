// Which tabs of the treasury the current user is offered. The vouchers belong to whoever
// keeps the cash: the treasury clerk ("tre") as much as the cash manager ("cash").
import type { PermissionGroup } from "../core/permissions";

export type TreasuryTab = "ov" | "sh" | "vch" | "mov" | "acc" | "rec";

type May = (group: PermissionGroup) => boolean;

/** May issue receipts and payment vouchers from the treasury. */
export function mayIssueVouchers(may: May): boolean {
  return may("tre") || may("cash");
}

/** The tabs in their order; a tab not offered falls back to the overview. */
export function offeredTabs(may: May): TreasuryTab[] {
  const tabs: TreasuryTab[] = ["ov", "sh"];
  if (mayIssueVouchers(may)) tabs.push("vch");
  tabs.push("mov");
  if (may("cash")) tabs.push("acc");
  tabs.push("rec");
  return tabs;
}
