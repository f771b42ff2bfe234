// When runs start: every few seconds while the page shows, shortly after a local edit, when
// the window gains focus, when the page shows again and when the network comes back. Timers
// and events are handed in, so the rules can be tried without a page.
import type { Runner } from "./run";

export const CHANGE_DELAY_MS = 4000;

export interface ScheduleEnv {
  readonly runner: Pick<Runner, "run">;
  /** Milliseconds between runs (the option's seconds, read once at start). */
  readonly periodMs: number;
  readonly hidden: () => boolean;
  /** Calls the listener after every local edit; returns the stop. */
  readonly onLocalChange: (listener: () => void) => () => void;
  /** Window and document events that ask for a run; returns the stop. */
  readonly onWake: (listener: () => void) => () => void;
}

/** Starts the schedule with a first run now; returns the stop. */
export function startSchedule(env: ScheduleEnv): () => void {
  let changeTimer: ReturnType<typeof setTimeout> | undefined;
  const run = () => void env.runner.run();
  const every = setInterval(() => {
    if (!env.hidden()) run();
  }, env.periodMs);
  const stopChange = env.onLocalChange(() => {
    // A later edit restarts the wait, so a burst of typing ends in one run.
    if (changeTimer !== undefined) clearTimeout(changeTimer);
    changeTimer = setTimeout(() => {
      changeTimer = undefined;
      run();
    }, CHANGE_DELAY_MS);
  });
  const stopWake = env.onWake(run);
  run();
  return () => {
    clearInterval(every);
    if (changeTimer !== undefined) clearTimeout(changeTimer);
    stopChange();
    stopWake();
  };
}
