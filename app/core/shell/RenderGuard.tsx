// The render-failure screen: a screen that fails to draw replaces the main screen with a
// calm message instead of a blank page. Nothing is written, so the data stays as it was. Where
// the same screen fails again on every draw, a second button opens the backup screen.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { lastErrorOfRender } from "./errorCapture";
import { writeLastError } from "./lastError";
import { BACKUP_SCREEN, openAfterRecovery } from "./recovery";

interface State {
  readonly error: Error | null;
  /** Bumped on "رجوع" so the main screen is drawn from scratch. */
  readonly round: number;
}

export class RenderGuard extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null, round: 0 };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    const stack =
      (error instanceof Error ? error.stack || error.message : String(error)) ||
      info.componentStack ||
      "";
    writeLastError(lastErrorOfRender(Date.now(), stack));
  }

  private back = () => this.reopen(null);

  /** Draws the main screen again, opening on the given screen (the dashboard when null). */
  private reopen(screen: string | null) {
    openAfterRecovery(screen);
    try {
      sessionStorage.clear();
    } catch {
      // no per-tab storage
    }
    this.setState((state) => ({ error: null, round: state.round + 1 }));
  }

  override render(): ReactNode {
    const { error, round } = this.state;
    if (!error) return <RoundKey key={round}>{this.props.children}</RoundKey>;
    return (
      <div className="flex min-h-full items-center justify-center p-6" data-testid="render-failure">
        <div className="w-full max-w-lg rounded-2xl border border-line bg-card p-8 text-center shadow-lg">
          <div className="mx-auto mb-4 flex size-14 items-center justify-center rounded-full bg-gold-l text-2xl font-bold text-gold">
            !
          </div>
          <h1 className="text-xl font-bold text-ink">حصلت مشكلة في الشاشة دي</h1>
          <p className="mt-2 leading-7 text-mute">
            بياناتك سليمة ومتحفظة زي ما هي. دوس رجوع وكمّل شغل.
          </p>
          <pre
            dir="ltr"
            className="mt-4 max-h-32 overflow-auto rounded-lg bg-page px-3 py-2 text-left text-xs whitespace-pre-wrap text-mute"
          >
            {error.message.slice(0, 300)}
          </pre>
          <button
            type="button"
            onClick={this.back}
            className="mt-6 h-11 rounded-xl bg-kv px-8 font-bold text-white shadow-sm hover:bg-kv-d"
          >
            رجوع
          </button>
          <p className="mt-6 leading-7 text-mute">
            لو المشكلة بتتكرر كل مرة، افتح النسخ الاحتياطي وارجع لنقطة استرجاع قبل المشكلة.
          </p>
          <button
            type="button"
            data-testid="render-failure-backup"
            onClick={() => this.reopen(BACKUP_SCREEN)}
            className="mt-3 h-11 rounded-xl border border-line px-6 font-bold text-ink hover:bg-page"
          >
            النسخ الاحتياطي والاسترجاع
          </button>
        </div>
      </div>
    );
  }
}

function RoundKey({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
