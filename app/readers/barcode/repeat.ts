// A code held in front of the camera is read again and again; the same code seen again within
// the quiet time is one scan, not many. Every read, kept or not, restarts the quiet time, so a
// code left in view adds its item once.
export const REPEAT_MS = 1800;

export interface RepeatFilter {
  /** True when the code counts as a new scan. */
  accept(code: string, now?: number): boolean;
}

export function repeatFilter(quietMs: number = REPEAT_MS): RepeatFilter {
  let last = "";
  let seen = -Infinity;
  return {
    accept(code, now = Date.now()) {
      const repeat = code === last && now - seen < quietMs;
      last = code;
      seen = now;
      return !repeat;
    },
  };
}
