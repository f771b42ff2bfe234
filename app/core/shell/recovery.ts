// The screen the main screen opens with after the render-failure screen. A screen that fails
// on every draw (the dashboard over damaged data) must not be the only way back: the failure
// screen can send the user to the backup screen and its restore points instead.
let startScreen: string | null = null;

/** The backup screen's id; core names it without importing the module that draws it. */
export const BACKUP_SCREEN = "backup";

export function openAfterRecovery(id: string | null): void {
  startScreen = id;
}

/** The screen to open first: the one the failure screen asked for, else the dashboard. */
export function firstScreen(): string {
  return startScreen ?? "dash";
}
