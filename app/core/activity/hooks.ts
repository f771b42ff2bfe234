// React bindings of the activity log and audit trail: screens read the one handle of each.
import { useSyncExternalStore } from "react";
import type { AuditRecord } from "./audit";
import { auditList } from "./audit";
import type { ActivityRecord } from "./chain";
import { activityList } from "./chain";
import { activityHandle, auditHandle } from "./log";

function activityValue(): readonly ActivityRecord[] {
  return activityList(activityHandle().snapshot().value);
}

function auditValue(): readonly AuditRecord[] {
  return auditList(auditHandle().snapshot().value);
}

const subscribeActivity = (listener: () => void) => activityHandle().subscribe(listener);
const subscribeAudit = (listener: () => void) => auditHandle().subscribe(listener);

/** The activity records, oldest first; redraws on every append. */
export function useActivityRecords(): readonly ActivityRecord[] {
  return useSyncExternalStore(subscribeActivity, activityValue, activityValue);
}

/** Whether the stored activity log has loaded. */
export function useActivityReady(): boolean {
  const ready = () => activityHandle().snapshot().status.ready;
  return useSyncExternalStore(subscribeActivity, ready, ready);
}

/** The audit records, newest first. */
export function useAuditRecords(): readonly AuditRecord[] {
  return useSyncExternalStore(subscribeAudit, auditValue, auditValue);
}
