// Signing in and out through the relay, and the poll that finds a sign-in the host kept.
import { builtInClient, currentAccount, updateAccount } from "./account";
import { SIGNIN_WAIT, pasteMessage, syncMessage, withDiagnosis } from "./messages";
import { syncRelay } from "./relay";
import type { Relay } from "./run";

/** Asks the relay whether a sign-in is stored, while synchronisation is off. */
export async function pollStatus(relay: Relay = syncRelay): Promise<void> {
  if (currentAccount().on) return;
  const reply = await relay("status");
  if (reply.ok && reply.signed === true) {
    updateAccount({ on: true, email: typeof reply.email === "string" ? reply.email : "" });
  }
}

export interface Typed {
  readonly cid: string;
  readonly sec: string;
}

/** The client a sign-in uses: built in, else typed, else stored; null when incomplete. */
export function signInClient(typed: Typed): Typed | null {
  const builtIn = builtInClient();
  if (builtIn) return builtIn;
  const stored = currentAccount();
  const cid = typed.cid.trim() || stored.cid;
  const sec = typed.sec.trim() || stored.sec;
  return cid && sec ? { cid, sec } : null;
}

async function diagnosed(message: string, client: Typed, relay: Relay): Promise<string> {
  const diag = await relay("diag", { cid: client.cid, sec: client.sec });
  return withDiagnosis(message, diag.ok ? diag.diag : undefined);
}

/**
 * Signs in and switches synchronisation on; "" on success, else the message. `waiting` shows
 * the note while the browser is open.
 */
export async function signIn(
  typed: Typed,
  waiting: (note: string) => void,
  relay: Relay = syncRelay,
): Promise<string> {
  const client = signInClient(typed);
  if (!client) return syncMessage("missing_config");
  const own = builtInClient() === null;
  // The client is kept before the browser opens, so a second attempt needs no typing.
  if (own) updateAccount({ cid: client.cid, sec: client.sec });
  waiting(SIGNIN_WAIT);
  const reply = await relay("signin", { cid: client.cid, sec: client.sec });
  if (reply.ok && reply.signed === true) {
    const email = typeof reply.email === "string" ? reply.email : "";
    return updateAccount({ on: true, email });
  }
  return diagnosed(syncMessage(reply.ok ? "denied" : reply.err), client, relay);
}

/** Completes a sign-in with the address the browser was sent back to. */
export async function pasteLink(
  typed: Typed,
  url: string,
  relay: Relay = syncRelay,
): Promise<string> {
  const client = signInClient(typed);
  if (!client) return syncMessage("missing_config");
  const reply = await relay("paste", { cid: client.cid, sec: client.sec, url: url.trim() });
  if (reply.ok && reply.signed === true) {
    const email = typeof reply.email === "string" ? reply.email : "";
    return updateAccount({ on: true, email });
  }
  return diagnosed(pasteMessage(reply.ok ? "denied" : reply.err), client, relay);
}

export async function signOut(relay: Relay = syncRelay): Promise<string> {
  await relay("signout");
  return updateAccount({ on: false, email: "" });
}
