// The failure counter of the login gate (login and both recovery paths share it) and of the
// delete PIN: the fifth failure starts a 30-second wait and starts the count again.

export const LOCK_AFTER = 5;
export const LOCK_MS = 30_000;
export const LOCKED_TEXT = "محاولات كتير غلط. استنى 30 ثانية.";

export class Lockout {
  private failures = 0;
  private until = 0;

  /** Epoch ms the current wait ends, 0 when there is none. */
  lockedUntil(now: number): number {
    return now < this.until ? this.until : 0;
  }

  /** Seconds left of the current wait, 0 when there is none. */
  secondsLeft(now: number): number {
    return now < this.until ? Math.ceil((this.until - now) / 1000) : 0;
  }

  /** Counts one failure; true when it started a wait. */
  fail(now: number): boolean {
    this.failures += 1;
    if (this.failures < LOCK_AFTER) return false;
    this.failures = 0;
    this.until = now + LOCK_MS;
    return true;
  }

  succeed(): void {
    this.failures = 0;
  }
}

/** The wait text with its seconds left, " (N)". */
export function lockedText(seconds: number): string {
  return `${LOCKED_TEXT} (${seconds})`;
}

export const HIDDEN_LOGOUT_MS = 300_000;

/** Remembers when the page was hidden; shown again after more than 5 minutes means logout. */
export class HiddenWatch {
  private hiddenAt: number | null = null;

  hidden(now: number): void {
    this.hiddenAt ??= now;
  }

  /** True when the page was hidden for more than 300,000 ms. */
  shown(now: number): boolean {
    const since = this.hiddenAt;
    this.hiddenAt = null;
    return since !== null && now - since > HIDDEN_LOGOUT_MS;
  }
}
