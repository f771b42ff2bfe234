// The general options record "acct.opt.v1": a value that is not a number reads as the
// default, one below its minimum reads as the minimum.

export interface GeneralOptions {
  /** Days a removed record stays in the recycle bin. */
  readonly binDays: number;
  /** Seconds between synchronisation runs. */
  readonly syncSec: number;
  /** Minutes between market-price refreshes. */
  readonly rateMin: number;
  /** Idle seconds after which the work-time counter pauses. */
  readonly idleSec: number;
}

export const OPTION_DEFAULTS: GeneralOptions = {
  binDays: 90,
  syncSec: 15,
  rateMin: 10,
  idleSec: 60,
};

export const OPTION_MINIMUMS: GeneralOptions = { binDays: 90, syncSec: 5, rateMin: 5, idleSec: 20 };

function readOne(raw: unknown, name: keyof GeneralOptions): number {
  const value =
    typeof raw === "object" && raw !== null ? (raw as Record<string, unknown>)[name] : undefined;
  if (typeof value !== "number" || !Number.isFinite(value)) return OPTION_DEFAULTS[name];
  return Math.max(value, OPTION_MINIMUMS[name]);
}

export function readOptions(raw: unknown): GeneralOptions {
  return {
    binDays: readOne(raw, "binDays"),
    syncSec: readOne(raw, "syncSec"),
    rateMin: readOne(raw, "rateMin"),
    idleSec: readOne(raw, "idleSec"),
  };
}
