// Browser tests only: the browser tests written before the login gate start with no users
// and expect the application at once, so the test build skips the first-run set-up for them.
// A test that drives the gate itself sets "kv.e2e.gate.v1" to "1" before it loads the page.
import { rawGet, rawSet } from "../core/store";

export const GATE_PROBE_KEY = "kv.e2e.gate.v1";

export function installGateProbe(): void {
  if (rawGet(GATE_PROBE_KEY) === "1") return;
  if (rawGet("acct.users.v1") !== null) return;
  rawSet("acct.lockskip.v1", "1");
}
