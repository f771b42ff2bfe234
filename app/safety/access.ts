// How the backup reaches every stored key: through the owner of its record set, so screens see
// the change at once and postings stay all-or-nothing. A small key no module owns is adopted
// here as a record set of its own.
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { partiesSet } from "../accounts/partiesSet";
import { ratesSet } from "../accounts/ratesSet";
import { activityHandle, auditHandle } from "../core/activity/log";
import { type RecordSet, soleOwnerOf } from "../core/records/recordSet";
import { registerSharedKey, sharedSetOf } from "../core/records/shared";
import { STORE_KEYS, type StoreKeyName, catalogueDefault, isLargeKey, rawGet } from "../core/store";
import { ACTIVITY_NAME, SLOT_NAMES, documentStoreKeys } from "./keys";
import { syncSet } from "./syncMeta";
// Every posting of a synchronised set stamps its records from the moment the sets are open.
import "./sync/tracker";

export const AUDIT_NAME = "acct.aud.v1";

/** Owners loaded with their modules; the rest are looked up when a backup first needs them. */
const KNOWN: readonly RecordSet<unknown>[] = [
  settingsSet,
  ratesSet,
  syncSet,
] as RecordSet<unknown>[];

function registered(name: string): RecordSet<unknown> | undefined {
  try {
    return sharedSetOf<unknown>(name);
  } catch {
    return undefined;
  }
}

/**
 * The record set of a key. Large keys always get one (opened on first use, after every module
 * registered its own owners at load); small keys only when a module owns them.
 */
export function setOf(name: string): RecordSet<unknown> | undefined {
  const known = KNOWN.find((set) => set.keys.includes(name));
  if (known) return known;
  const shared = registered(name);
  if (shared) return shared;
  // Owners defined in core (the user list, the activity log, the audit trail) are not shared
  // keys, yet they own their key all the same.
  const sole = soleOwnerOf(name);
  if (sole) return sole;
  if (isLargeKey(name)) return registerSharedKey<unknown>(name, []);
  return undefined;
}

function parseRaw(name: string): unknown {
  const text = rawGet(name);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

// Every set the document reads is opened at load, with the other modules' owners, so the main
// screen waits for them like for any other and no screen opens a set while it draws.
for (const name of documentStoreKeys()) setOf(name);

/** The current value of a stored key; undefined when absent. */
export function readStored(name: string): unknown {
  const slot = (SLOT_NAMES as readonly string[]).indexOf(name);
  if (slot >= 0) return partiesSet.get()[slot];
  if (name === ACTIVITY_NAME) return activityHandle().value();
  if (name === AUDIT_NAME) return auditHandle().value();
  const set = setOf(name);
  if (set) return set.get();
  return parseRaw(name);
}

/** Resolves once every key the document reads has loaded. */
export async function storesReady(): Promise<void> {
  const waits: Promise<void>[] = [partiesSet.whenReady, activityHandle().ready];
  for (const name of documentStoreKeys()) {
    const set = setOf(name);
    if (set) waits.push(set.whenReady);
  }
  await Promise.all(waits);
}

/** True when every key the document reads has loaded. */
export function storesLoaded(): boolean {
  if (!partiesSet.ready() || !activityHandle().status().ready) return false;
  return documentStoreKeys().every((name) => setOf(name)?.ready() ?? true);
}

/**
 * The record set of any stored key. A small key without an owner is adopted as a set of its
 * own; its handle follows the direct writes of the code that keeps it.
 */
export function ownerOfKey(name: string): RecordSet<unknown> {
  const set = setOf(name);
  if (set) return set;
  const fallback = Object.hasOwn(STORE_KEYS, name)
    ? catalogueDefault(name as StoreKeyName)
    : undefined;
  return registerSharedKey<unknown>(name, fallback);
}

/** Tells the screens that the layout preferences changed under them. */
export function announcePreferences(): void {
  if (typeof window !== "undefined" && window.dispatchEvent) {
    window.dispatchEvent(new Event("kv-prefs"));
  }
}

export { normaliseSettings, partiesSet };
