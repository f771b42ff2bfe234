// What the dues do outside their own screens: the bell in the header with its beep, the
// dashboard alert's state, and keeping "ok" marks in step with balances.
import { useEffect, useRef, useSyncExternalStore } from "react";
import { partiesSet } from "../accounts/partiesSet";
import { settingsSet } from "../accounts/useSettings";
import { useRecordSet, useSharedReady } from "../core/records/shared";
import { useShell } from "../core/shell/context";
import { registerHeaderItem } from "../core/shell/headerItems";
import { registerMainScreenHook } from "../core/shell/mainScreenParts";
import { toast } from "../core/ui";
import { dueNowList, readDues } from "./dues";
import { duesSet, followOkMarks } from "./duesSet";
import { beep } from "./links";
import { useMinute } from "./useMinute";

// The dashboard alert's dismissal lasts until the application is reloaded.
let dismissed = false;
const listeners = new Set<() => void>();

export function dismissDueAlert(): void {
  dismissed = true;
  for (const listener of listeners) listener();
}

export function useDueAlertDismissed(): boolean {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => dismissed,
  );
}

/** The pending dues due today or earlier, re-read every minute. */
export function useDueNow() {
  const now = useMinute();
  return dueNowList(readDues(useRecordSet(duesSet)), new Date(now));
}

function DuesBell() {
  const ready = useSharedReady();
  const { allowed, navigate } = useShell();
  const list = useDueNow();
  const alertOff = useDueAlertDismissed();
  const count = ready ? list.length : 0;
  const heard = useRef(0);
  useEffect(() => {
    if (count !== heard.current && count > 0 && !alertOff) beep();
    heard.current = count;
  }, [count, alertOff]);
  if (!count || !allowed("due")) return null;
  const label = "مواعيد مستحقة: " + count;
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      data-testid="dues-bell"
      onClick={() => navigate("due")}
      className="relative flex size-9 items-center justify-center rounded-lg text-kv hover:bg-kv-l"
    >
      <svg viewBox="0 0 24 24" className="size-5" fill="none" stroke="currentColor" strokeWidth="2">
        <path d="M18 8a6 6 0 0 0-12 0c0 7-3 9-3 9h18s-3-2-3-9M13.7 21a2 2 0 0 1-3.4 0" />
      </svg>
      <span className="num absolute -top-1 -end-1 rounded-full bg-red-600 px-1 text-xs text-white">
        {count}
      </span>
    </button>
  );
}

registerHeaderItem("dues-bell", DuesBell, 10);

/** Whenever the parties change, marks above a fallen balance come down to it. */
function useOkMarksFollowBalances(): void {
  const slots = useRecordSet(partiesSet);
  const settings = useRecordSet(settingsSet);
  useEffect(() => {
    // Only a refusal is worth the toast; an empty one would wipe the message of the posting
    // that changed the balances.
    const err = followOkMarks();
    if (err) toast(err);
  }, [slots, settings]);
}

registerMainScreenHook(useOkMarksFollowBalances);
