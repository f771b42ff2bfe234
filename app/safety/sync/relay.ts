// The relay calls of synchronisation, each with a time limit.
import { driveCall } from "../../core/bridge";
import type { Relay } from "./run";

/**
 * Longest wait for one relay answer. The host runs its operations one at a time, and a
 * sign-in holds the others back for up to 240 s while it waits for the browser; a download
 * queued behind it then needs its own token, lookup and file exchanges (up to 120 s). Past
 * this the answer is not coming, and the run must end rather than stay busy.
 */
export const SYNC_CALL_LIMIT_MS = 7 * 60_000;

export const syncRelay: Relay = (operation, args = {}) =>
  driveCall(operation, args, SYNC_CALL_LIMIT_MS);
