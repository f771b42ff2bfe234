// The dashboard clock's settings: where it sits, which face it shows and which time zone it
// keeps. A shop trading with the Gulf may want Kuwait's time beside its own.
import { registerSharedKey } from "../core/records/shared";

export const CLOCK_KEY = "acct.clk.v1";

export type ClockFace = "d" | "a";
export type ClockPlace = "top" | "bottom" | "off";

export interface ClockSettings {
  readonly face: ClockFace;
  readonly pos: ClockPlace;
  /** An IANA time zone, or "" for the computer's own. */
  readonly tz: string;
  readonly hijri: boolean;
}

export const CLOCK_DEFAULT: ClockSettings = { face: "d", pos: "top", tz: "", hijri: true };

export const clockSet = registerSharedKey<unknown>(CLOCK_KEY, {});

export const TIME_ZONES: readonly { tz: string; label: string }[] = [
  { tz: "", label: "توقيت الجهاز" },
  { tz: "Africa/Cairo", label: "القاهرة" },
  { tz: "Asia/Kuwait", label: "الكويت" },
  { tz: "Asia/Riyadh", label: "الرياض" },
  { tz: "Asia/Dubai", label: "دبي" },
  { tz: "Europe/London", label: "لندن" },
];

function knownZone(tz: unknown): tz is string {
  if (typeof tz !== "string" || tz === "") return false;
  try {
    new Intl.DateTimeFormat("en", { timeZone: tz });
    return true;
  } catch {
    return false;
  }
}

/** The stored settings, each member falling back on its own when missing or damaged. */
export function readClock(value: unknown): ClockSettings {
  const r = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  return {
    face: r.face === "a" ? "a" : "d",
    pos: r.pos === "bottom" || r.pos === "off" ? r.pos : "top",
    tz: knownZone(r.tz) ? r.tz : "",
    hijri: r.hijri !== false,
  };
}

export interface ClockHands {
  readonly hour: number;
  readonly minute: number;
  readonly second: number;
}

/** The wall-clock time of a moment in a time zone ("" for the computer's own). */
export function wallTime(now: Date, tz: string): ClockHands {
  if (!tz) return { hour: now.getHours(), minute: now.getMinutes(), second: now.getSeconds() };
  const parts = new Intl.DateTimeFormat("en-GB", {
    timeZone: tz,
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
    hourCycle: "h23",
  }).formatToParts(now);
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  return { hour: part("hour"), minute: part("minute"), second: part("second") };
}

/** Hand angles in degrees, clockwise from twelve. */
export function handAngles(time: ClockHands): { hour: number; minute: number; second: number } {
  return {
    hour: ((time.hour % 12) + time.minute / 60) * 30,
    minute: (time.minute + time.second / 60) * 6,
    second: time.second * 6,
  };
}
