// The delete PIN: every deletion and every clearing button asks for it when one is set. A
// correct PIN unlocks deletions for 45 seconds; five wrong ones in a row lock the dialog for
// 30 seconds. The record stays on this device only (it is not part of backups).
import { rawDel, rawGet, rawSet } from "../store";
import { setDeleteCheck } from "../ui/buttonGuard";
import { newSalt, pinHash, secretHash } from "./hash";
import { LOCKED_TEXT, Lockout } from "./lockout";
import { type UserRecord, activeAdmins } from "./users";

export const PIN_KEY = "acct.dpin.v1";
export const UNLOCK_MS = 45_000;

export const PIN_WAIT = "استنى شوية وجرّب تاني.";
export const PIN_WRONG = "الرقم السري غلط.";
export const PIN_FORM_INVALID = "الرقم لازم يكون 4 إلى 8 أرقام ومتطابق في الخانتين.";
export const PIN_CURRENT_WRONG = "الرقم الحالي غلط.";
export const ADMIN_PASSWORD_WRONG = "كلمة سر المدير غلط.";
export const PIN_SET = "اتفعّل الرقم السري. من دلوقتي أي حذف أو مسح بيطلبه.";
export const PIN_CHANGED = "اتغيّر الرقم السري.";
export const PIN_REMOVED = "اتوقف الرقم السري للحذف.";
export const PIN_DAMAGED =
  "الرقم السري المتسجل على الجهاز ده تالف ومش مقروء. غيّره من الإعدادات في «رقم سري للحذف والمسح».";
export const PIN_DAMAGED_PROOF =
  "الرقم السري المتسجل تالف ومش مقروء. استخدم «نسيت الرقم (بكلمة سر المدير)».";

export interface PinRecord {
  readonly s: string;
  readonly h: string;
}

/**
 * True when a PIN record is stored, readable or not. A damaged record is still a PIN: reading
 * it as "no PIN" would let every deletion pass unasked.
 */
export function pinStored(): boolean {
  return !!rawGet(PIN_KEY);
}

/** True when a PIN record is stored that cannot be read. */
export function pinDamaged(): boolean {
  return pinStored() && readPin() === null;
}

/** The stored PIN when it can be read; null when none is stored or it is damaged. */
export function readPin(): PinRecord | null {
  const text = rawGet(PIN_KEY);
  if (!text) return null;
  try {
    const value = JSON.parse(text) as PinRecord;
    return value && typeof value.s === "string" && typeof value.h === "string" ? value : null;
  } catch {
    return null;
  }
}

/** Answers one PIN request: true when a correct PIN was entered, false when cancelled. */
export type PinAnswer = (passed: boolean) => void;

/** The dialog's side: shows the dialog for a request (replacing any earlier one). */
export type PinOpener = (answer: PinAnswer) => void;

export interface PinClock {
  now(): number;
}

/** The PIN's memory: unlock time and lockout; both reset with the page. */
export class DeletePin {
  private unlockedUntil = 0;
  private readonly lockout = new Lockout();
  private opener: PinOpener | null = null;
  private waiting: PinAnswer | null = null;

  constructor(private readonly clock: PinClock = { now: () => Date.now() }) {}

  /** The dialog registers itself; null when it goes away (open requests answer false). */
  setOpener(opener: PinOpener | null): void {
    this.opener = opener;
    if (!opener) this.drop();
  }

  private drop(): void {
    const waiting = this.waiting;
    this.waiting = null;
    waiting?.(false);
  }

  /**
   * Passes at once with no PIN or within the unlock time; otherwise asks the dialog. A
   * request replaced by a newer one, or with no dialog to ask, answers false.
   */
  check(): Promise<boolean> {
    if (!pinStored() || this.clock.now() < this.unlockedUntil) return Promise.resolve(true);
    const opener = this.opener;
    if (!opener) return Promise.resolve(false);
    this.drop();
    return new Promise<boolean>((resolve) => {
      const answer: PinAnswer = (passed) => {
        if (this.waiting === answer) this.waiting = null;
        resolve(passed);
      };
      this.waiting = answer;
      opener(answer);
    });
  }

  /** The dialog's confirm: "" when the PIN is right (the request passes), else the message. */
  confirm(pin: string): string {
    const now = this.clock.now();
    if (this.lockout.lockedUntil(now)) return PIN_WAIT;
    const record = readPin();
    // No typed PIN can match a damaged record; the way out is the settings' recovery.
    if (!record && pinStored()) return PIN_DAMAGED;
    if (!record || pinHash(pin, record.s) === record.h) {
      this.unlockedUntil = now + UNLOCK_MS;
      this.lockout.succeed();
      const waiting = this.waiting;
      this.waiting = null;
      waiting?.(true);
      return "";
    }
    return this.lockout.fail(now) ? LOCKED_TEXT : PIN_WRONG;
  }

  /** The dialog's cancel. */
  cancel(): void {
    this.drop();
  }

  /** A new or removed PIN ends any unlock. */
  endUnlock(): void {
    this.unlockedUntil = 0;
  }
}

export const deletePin = new DeletePin();

/** Makes the guarded buttons and the deletion flow ask this PIN. */
export function installDeletePin(): void {
  setDeleteCheck(() => deletePin.check());
}

/** What proves the right to change the PIN: the current PIN, or an administrator's password. */
export type PinProof = { readonly pin: string } | { readonly adminPassword: string };

/**
 * Why the proof does not hold; "" when it does. A damaged record can be replaced with an
 * administrator's password, or by anyone when no administrator exists (the application runs
 * open, and nothing could ever prove the unreadable PIN).
 */
function proofError(proof: PinProof, users: readonly UserRecord[]): string {
  if (!pinStored()) return "";
  const record = readPin();
  if ("pin" in proof) {
    if (record) return pinHash(proof.pin, record.s) === record.h ? "" : PIN_CURRENT_WRONG;
    return activeAdmins(users).length === 0 ? "" : PIN_DAMAGED_PROOF;
  }
  const admin = activeAdmins(users).find((u) => secretHash(proof.adminPassword, u.s) === u.h);
  return admin ? "" : ADMIN_PASSWORD_WRONG;
}

export function validPin(pin: string, again: string): boolean {
  return /^[0-9]{4,8}$/.test(pin) && pin === again;
}

/** Sets or changes the PIN: the message to show and whether it was stored. */
export function savePin(
  proof: PinProof,
  pin: string,
  again: string,
  users: readonly UserRecord[],
): { ok: boolean; message: string } {
  if (!validPin(pin, again)) return { ok: false, message: PIN_FORM_INVALID };
  const had = pinStored();
  const refused = proofError(proof, users);
  if (refused) return { ok: false, message: refused };
  const s = newSalt();
  if (!rawSet(PIN_KEY, JSON.stringify({ s, h: pinHash(pin, s) }))) {
    return { ok: false, message: "مساحة التخزين على هذا الجهاز امتلأت. انسخ نسخة احتياطية أولا." };
  }
  deletePin.endUnlock();
  return { ok: true, message: had ? PIN_CHANGED : PIN_SET };
}

export function removePin(
  proof: PinProof,
  users: readonly UserRecord[],
): { ok: boolean; message: string } {
  const refused = proofError(proof, users);
  if (refused) return { ok: false, message: refused };
  rawDel(PIN_KEY);
  deletePin.endUnlock();
  return { ok: true, message: PIN_REMOVED };
}
