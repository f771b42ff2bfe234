// Running the scan, the one repair (removing empty ledger entries) and its undo. Findings are
// kept in memory; the last-scan record and the repair log are stored.
import { log } from "../activity/log";
import { post } from "../records/recordSet";
import { registerSharedKey } from "../records/shared";
import { reviveSteps } from "../records/revive";
import { recordId } from "../values";
import { type Finding, documentEntryIds, removableEmpty, scan } from "./checks";
import { type RepairRow, registeredEntryRepair, scanInput } from "./sources";

export const LAST_SCAN_KEY = "acct.hc.v1";
export const FIX_LOG_KEY = "acct.fix.v1";

export interface LastScan {
  readonly last: number;
  readonly n: number;
}

export interface RepairRecord {
  readonly id: string;
  readonly at: number;
  readonly rows: readonly RepairRow[];
}

const FIX_LOG_SIZE = 10;
export const RESCAN_MS = 500;
export const DAILY_MS = 86_400_000;
export const FIRST_SCAN_DELAY_MS = 5000;

export const NOTHING_TO_FIX = "مفيش حاجة تتصلح.";
export const UNDO_LOGGED = "تراجع عن إصلاح الفحص";
export const repairLogText = (k: number) => `فحص: حذف ${k} حركة فاضية`;

export const lastScanSet = registerSharedKey<LastScan>(LAST_SCAN_KEY, { last: 0, n: 0 });
export const fixLogSet = registerSharedKey<readonly RepairRecord[]>(FIX_LOG_KEY, []);

/** The stored last scan, read defensively: a damaged record counts as never scanned. */
export function lastScan(): LastScan {
  const value = lastScanSet.get() as Partial<LastScan> | null;
  const last = Number(value?.last);
  const n = Number(value?.n);
  return { last: Number.isFinite(last) ? last : 0, n: Number.isFinite(n) ? n : 0 };
}

export function repairLog(): readonly RepairRecord[] {
  const value = fixLogSet.get();
  return Array.isArray(value) ? value : [];
}

// ---- Findings in memory ----

let findings: readonly Finding[] | null = null;
const listeners = new Set<() => void>();

export function currentFindings(): readonly Finding[] | null {
  return findings;
}

export function subscribeFindings(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Scans now, keeps the findings and stores when it ran and how many it found. */
export function runScan(now: number = Date.now()): readonly Finding[] {
  const found = scan(scanInput(now));
  findings = found;
  // A refused write of the small record changes nothing the user relies on.
  lastScanSet.apply(() => ({ last: now, n: found.length }));
  for (const listener of listeners) listener();
  return found;
}

function rescanSoon(): void {
  setTimeout(() => runScan(), RESCAN_MS);
}

/** True when the daily scan is due: never run, or more than a day ago. */
export function scanDue(now: number = Date.now()): boolean {
  return now - lastScan().last > DAILY_MS;
}

// ---- Repair and undo ----

/** Every empty entry the repair may remove, party by party. */
export function emptyRows(): RepairRow[] {
  const input = scanInput();
  const posted = documentEntryIds(input.docs);
  const rows: RepairRow[] = [];
  for (const party of input.parties) {
    for (const e of removableEmpty(party.e, posted)) {
      if (typeof e.id === "string") rows.push({ pid: party.id, e: { ...e, id: e.id } });
    }
  }
  return rows;
}

/** Removes every empty entry; "" when done, else the text to show. */
export function repairEmpty(now: number = Date.now()): string {
  const repair = registeredEntryRepair();
  const rows = emptyRows();
  if (!repair || rows.length === 0) return NOTHING_TO_FIX;
  const record: RepairRecord = { id: recordId("fx", now), at: now, rows };
  const err = post(
    repair.remove(rows),
    fixLogSet.step((current) => [record, ...current].slice(0, FIX_LOG_SIZE)),
  );
  if (err) return err;
  log(repairLogText(rows.length));
  rescanSoon();
  return "";
}

/** Puts a repair's entries back at the end of their parties and drops the record from the log. */
export function undoRepair(id: string, now: number = Date.now()): string {
  const repair = registeredEntryRepair();
  const record = repairLog().find((r) => r.id === id);
  if (!repair || !record) return "";
  const err = post(
    repair.restore(record.rows),
    fixLogSet.step((current) => current.filter((r) => r.id !== id)),
    ...reviveSteps(
      record.rows.map((row) => row.e.id),
      now,
    ),
  );
  if (err) return err;
  log(UNDO_LOGGED);
  rescanSoon();
  return "";
}
