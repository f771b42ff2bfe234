// The page's side of bundle updates. The host downloads and installs a newer bundle by itself;
// the page confirms that the bundle it runs works ("ok:" + its own code), asks now and then
// whether a newer one is installed, and offers to reload into it.
import { UPDATE_ERR, hasUpdates, updateCall } from "./bridge";

/** Version code of this bundle (the host's appVC setting); the host rolls back a bundle that
 * never confirms it. */
export const APP_VERSION_CODE: number = __KELVORA_APP_VC__;

export const STATUS_FIRST_POLL_MS = 40_000;
export const STATUS_POLL_EVERY_MS = 30 * 60_000;

export const UPD_TEXTS = {
  sectionTitle: "التحديث التلقائي",
  explanation:
    'النسخة دي بتفحص لوحدها كل كام ساعة. لو فيه تحديث بينزل في الخلفية وبيتفعّل لما تضغط "حدّث دلوقتي" أو في المرة الجاية اللي تفتح فيها البرنامج. بياناتك مش بتتلمس.',
  checkButton: "افحص التحديث التلقائي",
  checking: "بيفحص...",
  noConnection: "مفيش اتصال أو مفيش إصدار موقّع متاح دلوقتي.",
  upToDate: "إنت على آخر إصدار.",
  updateNow: "حدّث دلوقتي",
  dismiss: "×",
  dismissLabel: "إخفاء",
} as const;

export function barText(version: string): string {
  return "فيه تحديث جديد " + version + " جاهز. بياناتك زي ما هي.";
}

export function readyCardText(version: string): string {
  return "تحديث جاهز " + version;
}

export function confirmOperation(ownCode: number = APP_VERSION_CODE): string {
  return "ok:" + ownCode;
}

/**
 * Reads the host's "status" answer (code, "|", version text) and answers the version text when
 * the installed code is newer than `ownCode`; "" otherwise, also for "", "err" and garbage.
 */
export function newerVersion(statusAnswer: string, ownCode: number): string {
  const bar = statusAnswer.indexOf("|");
  if (bar < 0) return "";
  const codeText = statusAnswer.slice(0, bar);
  if (!/^\d{1,15}$/.test(codeText)) return "";
  if (Number(codeText) <= ownCode) return "";
  // A record always carries its version text; the code stands in should one ever be empty.
  return statusAnswer.slice(bar + 1) || codeText;
}

export interface UpdateState {
  /** The host bound its update function; without it nothing is ever shown. */
  readonly supported: boolean;
  /** Version text of a newer installed bundle, "" while none is known. */
  readonly available: string;
  readonly note: string;
  readonly checking: boolean;
  /** The user closed the bar; kept for this page session only. */
  readonly dismissed: boolean;
}

export function barVisible(state: UpdateState): boolean {
  return state.supported && state.available !== "" && !state.dismissed;
}

type TimerHandle = ReturnType<typeof setTimeout>;

export interface UpdateDeps {
  readonly call: (operation: string) => Promise<string>;
  readonly supported: () => boolean;
  readonly ownCode: number;
  readonly reload: () => void;
  readonly setTimeout: (run: () => void, ms: number) => TimerHandle;
  readonly clearTimeout: (handle: TimerHandle) => void;
  readonly setInterval: (run: () => void, ms: number) => TimerHandle;
  readonly clearInterval: (handle: TimerHandle) => void;
}

export function pageUpdateDeps(): UpdateDeps {
  return {
    call: updateCall,
    supported: hasUpdates,
    ownCode: APP_VERSION_CODE,
    reload: () => globalThis.location.reload(),
    setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
    clearTimeout: (handle) => globalThis.clearTimeout(handle),
    setInterval: (run, ms) => globalThis.setInterval(run, ms),
    clearInterval: (handle) => globalThis.clearInterval(handle),
  };
}

/** Holds the update state of the page and runs its calls and timers. */
export class UpdateWatch {
  private state: UpdateState;
  private readonly listeners = new Set<() => void>();
  private firstPoll: TimerHandle | undefined;
  private everyPoll: TimerHandle | undefined;

  constructor(private readonly deps: UpdateDeps) {
    this.state = {
      supported: deps.supported(),
      available: "",
      note: "",
      checking: false,
      dismissed: false,
    };
  }

  getState = (): UpdateState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<UpdateState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  /**
   * The update bar starts once the stores have loaded: confirm this bundle at once, ask for
   * the status after 40 s and then every 30 min. A second start changes nothing.
   */
  start(): void {
    this.update({ supported: this.deps.supported() });
    if (!this.state.supported || this.firstPoll !== undefined) return;
    void this.confirm();
    this.firstPoll = this.deps.setTimeout(() => {
      void this.pollStatus();
      this.everyPoll = this.deps.setInterval(() => void this.pollStatus(), STATUS_POLL_EVERY_MS);
    }, STATUS_FIRST_POLL_MS);
  }

  stop(): void {
    if (this.firstPoll !== undefined) this.deps.clearTimeout(this.firstPoll);
    if (this.everyPoll !== undefined) this.deps.clearInterval(this.everyPoll);
    this.firstPoll = undefined;
    this.everyPoll = undefined;
  }

  /** Opening the update section confirms again. */
  sectionOpened(): void {
    this.update({ supported: this.deps.supported() });
    if (this.state.supported) void this.confirm();
  }

  private async confirm(): Promise<void> {
    await this.deps.call(confirmOperation(this.deps.ownCode));
  }

  /** Remembers a newer installed version; any other answer leaves the state as it is. */
  async pollStatus(): Promise<string> {
    const version = newerVersion(await this.deps.call("status"), this.deps.ownCode);
    if (version) this.update({ available: version });
    return version;
  }

  /**
   * The manual check: let the host look for a newer bundle, then read what is installed. "You
   * are on the latest version" is said only when the check itself worked: after a failed check
   * (or a failed status) the failure note stays, so a broken connection never reads as success.
   */
  async check(): Promise<void> {
    if (this.state.checking) return;
    this.update({ checking: true });
    try {
      const checked = await this.deps.call("check");
      if (checked === UPDATE_ERR) this.update({ note: UPD_TEXTS.noConnection });
      const status = await this.deps.call("status");
      const version = newerVersion(status, this.deps.ownCode);
      if (version) this.update({ available: version, note: "" });
      else if (status === UPDATE_ERR) this.update({ note: UPD_TEXTS.noConnection });
      else if (checked !== UPDATE_ERR) this.update({ note: UPD_TEXTS.upToDate });
    } finally {
      this.update({ checking: false });
    }
  }

  dismiss(): void {
    this.update({ dismissed: true });
  }

  /** The asset server serves the installed tree to every request, so a reload runs it. */
  reloadNow(): void {
    this.deps.reload();
  }
}

let pageWatch: UpdateWatch | undefined;

/** The page-wide watch, made on first use. */
export function updateWatch(): UpdateWatch {
  pageWatch ??= new UpdateWatch(pageUpdateDeps());
  return pageWatch;
}
