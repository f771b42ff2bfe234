// The file around a backup document: counts, integrity fingerprint and optional encryption.
// Also the structural check every restore path runs first.

export const APP_VERSION_MARK = "2.17.124";
export const PBKDF2_ROUNDS = 200_000;
export const MIN_PASSWORD = 6;

import { documentFault } from "./validate";

type Rec = Record<string, unknown>;

function isObject(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export interface Counts {
  readonly acc: number;
  readonly mov: number;
  readonly inv: number;
  readonly doc: number;
  readonly cash: number;
  readonly chq: number;
}

/** The party list of a parsed document in any accepted shape, or undefined. */
export function partyList(value: unknown): readonly unknown[] | undefined {
  if (Array.isArray(value)) return value;
  if (!isObject(value)) return undefined;
  if (Array.isArray(value.customersA)) return value.customersA;
  if (Array.isArray(value.customers)) return value.customers;
  return undefined;
}

function validParty(party: unknown): boolean {
  return isObject(party) && typeof party.id === "string" && Array.isArray(party.e);
}

function lengthOf(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

/**
 * Why a parsed document fails the check of its records: the refusal naming the set and the
 * position, "" when every record is sound or when it has no sound party list at all (that is
 * the structural check's own refusal).
 */
export function recordFaultOf(value: unknown): string {
  const parties = partyList(value);
  if (!parties || !parties.every(validParty)) return "";
  return documentFault(value, parties);
}

/** The record fault of a document text, "" when it is sound or does not parse. */
export function recordFaultOfText(text: string): string {
  try {
    return recordFaultOf(JSON.parse(text));
  } catch {
    return "";
  }
}

/**
 * Counts of a parsed document; undefined when it fails the structural check, which includes
 * the check of every record the document brings.
 */
export function countsOf(value: unknown): Counts | undefined {
  const parties = partyList(value);
  if (!parties || !parties.every(validParty)) return undefined;
  if (documentFault(value, parties)) return undefined;
  const doc = isObject(value) ? value : {};
  let mov = 0;
  for (const party of parties) mov += (party as { e: unknown[] }).e.length;
  return {
    acc: parties.length,
    mov,
    inv: lengthOf(doc.inv),
    doc: lengthOf(doc.docs),
    cash: lengthOf(doc.cash),
    chq: lengthOf(doc.chq),
  };
}

/** The structural check of a text: its counts, or undefined. */
export function checkStructure(text: string): Counts | undefined {
  try {
    return countsOf(JSON.parse(text));
  } catch {
    return undefined;
  }
}

// ---- Fingerprint ----

/** 53-bit string hash over UTF-16 code units. */
export function cyrb53(str: string, seed = 0): number {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < str.length; i++) {
    const ch = str.charCodeAt(i);
    h1 = Math.imul(h1 ^ ch, 2654435761);
    h2 = Math.imul(h2 ^ ch, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 4294967296 * (2097151 & h2) + (h1 >>> 0);
}

function subtle(): SubtleCrypto | undefined {
  return globalThis.crypto?.subtle;
}

function hex(bytes: ArrayBuffer): string {
  return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, "0")).join("");
}

/** "sha256:" + hex digest of the UTF-8 bytes, or "fnv:" + cyrb53 where no digest exists. */
export async function fingerprint(text: string): Promise<string> {
  const crypto = subtle();
  if (crypto) {
    try {
      return "sha256:" + hex(await crypto.digest("SHA-256", new TextEncoder().encode(text)));
    } catch {
      // fall through to the hash that needs no digest function
    }
  }
  return "fnv:" + cyrb53(text).toString(16);
}

/**
 * The fingerprint of a text by the algorithm a stored fingerprint names, so a point made with
 * the fallback hash still checks once the digest exists. Null when this page cannot compute
 * that algorithm.
 */
export async function fingerprintAs(text: string, algorithm: string): Promise<string | null> {
  if (algorithm === "fnv") return "fnv:" + cyrb53(text).toString(16);
  if (algorithm !== "sha256") return null;
  const crypto = subtle();
  if (!crypto) return null;
  try {
    return "sha256:" + hex(await crypto.digest("SHA-256", new TextEncoder().encode(text)));
  } catch {
    return null;
  }
}

export function algorithmOf(sum: string): string {
  const colon = sum.indexOf(":");
  return colon < 0 ? "" : sum.slice(0, colon);
}

/** The algorithms this page can check. */
export const KNOWN_ALGORITHMS = ["sha256", "fnv"] as const;

// ---- Base64 in chunks (a spread of a large array overflows the call stack) ----

const CHUNK = 3 * 8192;

export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    parts.push(btoa(String.fromCharCode(...bytes.subarray(start, start + CHUNK))));
  }
  return parts.join("");
}

export function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// ---- Encryption ----

export interface Sealed {
  readonly salt: string;
  readonly iv: string;
  readonly ct: string;
}

async function deriveKey(crypto: SubtleCrypto, password: string, salt: Uint8Array) {
  const material = await crypto.importKey(
    "raw",
    new TextEncoder().encode(password),
    "PBKDF2",
    false,
    ["deriveKey"],
  );
  return crypto.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: salt as BufferSource, iterations: PBKDF2_ROUNDS },
    material,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

/** Encrypts a text; undefined when the page has no encryption. */
export async function seal(text: string, password: string): Promise<Sealed | undefined> {
  const crypto = subtle();
  if (!crypto) return undefined;
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(16));
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
  const key = await deriveKey(crypto, password, salt);
  const ct = await crypto.encrypt(
    { name: "AES-GCM", iv: iv as BufferSource },
    key,
    new TextEncoder().encode(text),
  );
  return { salt: toBase64(salt), iv: toBase64(iv), ct: toBase64(new Uint8Array(ct)) };
}

/** Decrypts; undefined on a wrong password, damaged data or no encryption. */
export async function unseal(sealed: unknown, password: string): Promise<string | undefined> {
  const crypto = subtle();
  if (!crypto || !isObject(sealed)) return undefined;
  const { salt, iv, ct } = sealed;
  if (typeof salt !== "string" || typeof iv !== "string" || typeof ct !== "string") {
    return undefined;
  }
  try {
    const key = await deriveKey(crypto, password, fromBase64(salt));
    const plain = await crypto.decrypt(
      { name: "AES-GCM", iv: fromBase64(iv) as BufferSource },
      key,
      fromBase64(ct) as BufferSource,
    );
    return new TextDecoder("utf-8", { fatal: true }).decode(plain);
  } catch {
    return undefined;
  }
}

// ---- The file ----

export type FileResult = { ok: true; text: string } | { ok: false; err: string };

/**
 * The backup file around a full document, encrypted when a password is given. Members in a
 * fixed order so files of the same data compare by eye.
 */
export async function makeBackupFile(
  full: string,
  counts: Counts,
  options: { readonly password?: string; readonly now?: number } = {},
): Promise<FileResult> {
  const { password } = options;
  if (password !== undefined && password.length < MIN_PASSWORD) {
    return { ok: false, err: "short" };
  }
  const sum = await fingerprint(full);
  const head = {
    kelvora: "backup",
    fmt: 2,
    ts: options.now ?? Date.now(),
    app: APP_VERSION_MARK,
    counts,
    algo: algorithmOf(sum),
    sum,
    size: full.length,
  };
  if (password === undefined) return { ok: true, text: JSON.stringify({ ...head, data: full }) };
  let enc: Sealed | undefined;
  try {
    enc = await seal(full, password);
  } catch {
    return { ok: false, err: "failed" };
  }
  if (!enc) return { ok: false, err: "nocrypto" };
  return { ok: true, text: JSON.stringify({ ...head, enc }) };
}
