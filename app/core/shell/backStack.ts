// The in-page back stack tied to the browser view's history. Every entry owns one history
// state; the browser's back gesture (or our back button) pops the newest entry and runs its
// close action. A dialog closed by its own button gives its history state back, so a later
// back press never lands on a stale state.

export interface HistoryPort {
  /** Pushes one history state. */
  push(): void;
  /** One history back; answers later with a pop. */
  back(): void;
}

/** The phone shell, present only when the pages run inside it. */
export interface MobilePort {
  exit(): void;
}

export const EXIT_HINT = "اضغط رجوع مرة تانية للخروج من البرنامج.";
export const EXIT_WINDOW_MS = 2500;
export const PRESS_GUARD_MS = 300;

export interface BackHandle {
  readonly id: number;
}

interface Entry {
  readonly id: number;
  readonly close: () => void;
  dead: boolean;
}

export class BackStack {
  private entries: Entry[] = [];
  private skip = 0;
  private nextId = 1;
  private lastRootBack = -Infinity;
  private lastPress = -Infinity;
  private readonly history: HistoryPort;
  private readonly mobile: MobilePort | null;
  private readonly toast: (text: string, ms: number) => void;

  constructor(
    history: HistoryPort,
    mobile: MobilePort | null,
    toast: (text: string, ms: number) => void,
  ) {
    this.history = history;
    this.mobile = mobile;
    this.toast = toast;
    // Inside the phone shell one guard state catches the back press at the root, so the
    // shell does not close before the user confirmed with a second press.
    if (mobile) this.guarded(() => history.push());
  }

  /** Adds a back entry whose close action the back gesture runs. */
  push(close: () => void): BackHandle {
    const entry: Entry = { id: this.nextId++, close, dead: false };
    this.entries.push(entry);
    this.guarded(() => this.history.push());
    return { id: entry.id };
  }

  /** Gives up an entry whose panel was closed another way. */
  drop(handle: BackHandle): void {
    const index = this.entries.findIndex((entry) => entry.id === handle.id);
    if (index < 0) return;
    if (index === this.entries.length - 1) {
      this.entries.pop();
      this.skip++;
      this.guarded(() => this.history.back());
    } else {
      this.entries[index]!.dead = true;
    }
  }

  /** The browser popped a history state. */
  onPop(now: number): void {
    if (this.skip > 0) {
      this.skip--;
      return;
    }
    const entry = this.entries.pop();
    if (!entry) {
      this.atRoot(now);
      return;
    }
    if (entry.dead) {
      this.guarded(() => this.history.back());
      return;
    }
    entry.close();
  }

  /** One history back, for the back button, Alt+Left and the mouse's back button; presses
   * closer than 300 ms are ignored. Answers whether the press counted. */
  press(now: number): boolean {
    if (now - this.lastPress < PRESS_GUARD_MS) return false;
    this.lastPress = now;
    this.guarded(() => this.history.back());
    return true;
  }

  /** The panels behind every entry are gone (the main screen was drawn anew): their
   * history states are passed over by later back presses. */
  abandonAll(): void {
    for (const entry of this.entries) entry.dead = true;
  }

  canGoBack(): boolean {
    return this.entries.length > 0;
  }

  /** Live (not dead) entries, newest last; for diagnostics and tests. */
  depth(): number {
    return this.entries.filter((entry) => !entry.dead).length;
  }

  private atRoot(now: number): void {
    if (!this.mobile) return;
    if (now - this.lastRootBack < EXIT_WINDOW_MS) {
      const mobile = this.mobile;
      this.guarded(() => mobile.exit());
      return;
    }
    this.lastRootBack = now;
    this.guarded(() => this.history.push());
    this.toast(EXIT_HINT, EXIT_WINDOW_MS);
  }

  // History and phone-shell calls may throw inside some hosts; the stack must survive that.
  private guarded(call: () => void): void {
    try {
      call();
    } catch {
      // ignored: the next gesture tries again
    }
  }
}
