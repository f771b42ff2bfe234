// The synchronisation account of this device in "acct.meta.v1": switched on or not, the
// signed-in e-mail and the OAuth client the relay calls carry. Members this module does not
// own stay as they are.
import { OAUTH_CLIENT } from "../../core/oauth";
import { post } from "../../core/records/recordSet";
import { registerSharedKey } from "../../core/records/shared";
import { SYNC_ACCOUNT_NAME } from "../keys";

export interface SyncAccount {
  readonly on: boolean;
  readonly email: string;
  readonly cid: string;
  readonly sec: string;
}

export const ACCOUNT_DEFAULT = { mod: 0, tomb: {}, cid: "", sec: "", email: "", on: false };

export const accountSet = registerSharedKey<unknown>(SYNC_ACCOUNT_NAME, ACCOUNT_DEFAULT);

type Rec = Record<string, unknown>;

function record(value: unknown): Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Rec) : {};
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The client built into the application, or null when the build carries none. */
export function builtInClient(
  client: { readonly cid: string; readonly sec: string } = OAUTH_CLIENT,
): { readonly cid: string; readonly sec: string } | null {
  return client.cid ? client : null;
}

/** The stored account; a built-in client replaces the stored id and secret. */
export function readAccount(value: unknown, builtIn = builtInClient()): SyncAccount {
  const stored = record(value);
  return {
    on: stored.on === true,
    email: text(stored.email),
    cid: builtIn ? builtIn.cid : text(stored.cid),
    sec: builtIn ? builtIn.sec : text(stored.sec),
  };
}

export function currentAccount(): SyncAccount {
  return readAccount(accountSet.get());
}

/** Writes some members of the account; "" or the refusal. */
export function updateAccount(patch: Partial<SyncAccount>): string {
  return post(accountSet.step((value) => ({ ...record(value), ...patch })));
}
