// The daily scan: once the records have loaded, a scan runs a few seconds later when the last
// one is more than a day old.
import { useEffect } from "react";
import { useSharedReady } from "../records/shared";
import { FIRST_SCAN_DELAY_MS, runScan, scanDue } from "./run";

let ran = false;

export function useDailyScan(): void {
  const ready = useSharedReady();
  useEffect(() => {
    if (!ready || ran || !scanDue()) return;
    const timer = setTimeout(() => {
      ran = true;
      if (scanDue()) runScan();
    }, FIRST_SCAN_DELAY_MS);
    return () => clearTimeout(timer);
  }, [ready]);
}
