import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readStored } from "./access";
import {
  NOT_SAVED,
  deleteAllCustomers,
  doneText,
  customerCounts,
  safetyFileName,
} from "./allCustomers";
import { PARTIES, freshMachine, seedAll } from "./fixture";
import { auditHandle } from "../core/activity/log";
import { binEntries } from "./bin/bin";
import { compareNow, resetBinCapture, startBinCapture } from "./bin/binCapture";
import { binSet } from "./bin/binSets";

afterEach(() => {
  vi.restoreAllMocks();
  resetBinCapture();
});

beforeEach(async () => {
  await freshMachine();
  await seedAll();
});

const slotsIds = () =>
  ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"].flatMap((n) =>
    (readStored(n) as { id: string }[]).map((p) => p.id),
  );

describe("delete all customers", () => {
  it("names the file by the local time without leading zeros", () => {
    expect(safetyFileName(new Date(2026, 2, 5, 7, 4))).toBe(
      "Kelvora-قبل-حذف-كل-العملاء-2026-3-5-7-4.json",
    );
  });

  it("counts customers, their entries and open balances", () => {
    expect(customerCounts()).toEqual({ customers: 2, entries: 2, open: 2 });
  });

  it("deletes nothing when the file was not confirmed written", async () => {
    const audits = auditHandle().value();
    const result = await deleteAllCustomers(async () => false);
    expect(result).toEqual({ done: false, message: NOT_SAVED });
    expect(slotsIds().sort()).toEqual(["c-1", "c-2", "c-3"]);
    expect(auditHandle().value()).toEqual(audits);
  });

  it("keeps the suppliers and writes the full data to the file first", async () => {
    let written = "";
    const result = await deleteAllCustomers(async (_name, text) => ((written = text), true));
    expect(result).toEqual({ done: true, message: doneText(2) });
    expect(slotsIds()).toEqual(["c-2"]);
    expect(JSON.parse(written).customersA).toEqual(PARTIES);
    const audit = auditHandle().value()[0] as unknown as Record<string, unknown>;
    expect(JSON.stringify(audit)).toContain("حذف كل العملاء (2 حساب)");
    expect(JSON.stringify(audit)).toContain("حذف كل العملاء بالرقم السري");
  });

  it("files the removed customers in the bin however long the save dialog took", async () => {
    resetBinCapture();
    startBinCapture();
    await binSet.whenReady;
    compareNow();
    const start = Date.now();
    const result = await deleteAllCustomers(async () => {
      // The user takes half a minute over the save dialog.
      vi.spyOn(Date, "now").mockReturnValue(start + 30_000);
      return true;
    });
    expect(result.done).toBe(true);
    await Promise.resolve();
    const filed = binEntries(binSet.get());
    expect(filed.map((e) => [e.kind, e.why])).toEqual([
      ["party", "حذف كل العملاء بالرقم السري"],
      ["party", "حذف كل العملاء بالرقم السري"],
    ]);
  });
});
