// The stretched hash of passwords, recovery codes, linked e-mails and the delete PIN. Users
// travel in backups and sync to other devices, so every device must compute the very same
// value: 3000 rounds of the synchronous SHA-256 the activity log already uses.
import { sha256Hex } from "../activity/sha256";

export const HASH_ROUNDS = 3000;

/** hash(secret, salt): a = salt|secret, then 3000 times a = hex SHA-256 of a + salt + secret. */
export function secretHash(secret: string, salt: string): string {
  let a = salt + "|" + secret;
  for (let i = 0; i < HASH_ROUNDS; i++) a = sha256Hex(a + salt + secret);
  return a;
}

/** Lower-case hex of cryptographically random bytes. */
export function randomHex(bytes: number): string {
  const buffer = new Uint8Array(bytes);
  globalThis.crypto.getRandomValues(buffer);
  return Array.from(buffer, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** A new salt: 12 random bytes as 24 hex characters. */
export function newSalt(): string {
  return randomHex(12);
}

const CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

/** A recovery code: 12 characters of the 32-letter alphabet, in three groups of four. */
export function newRecoveryCode(): string {
  const buffer = new Uint8Array(12);
  globalThis.crypto.getRandomValues(buffer);
  const chars = Array.from(buffer, (b) => CODE_ALPHABET[b % 32]).join("");
  return `${chars.slice(0, 4)}-${chars.slice(4, 8)}-${chars.slice(8, 12)}`;
}

/** A typed recovery code as it is hashed: upper case, letters and digits only. */
export function normaliseCode(code: string): string {
  return code.toUpperCase().replace(/[^A-Z0-9]/g, "");
}

export function recoveryHash(code: string, userId: string): string {
  return secretHash(normaliseCode(code), "rec-" + userId);
}

export function emailHash(email: string, userId: string): string {
  return secretHash(email.trim().toLowerCase(), "gm-" + userId);
}

export function pinHash(pin: string, salt: string): string {
  return secretHash("dp|" + pin, salt);
}
