// Online dollar rates from a public exchange-rate service. This only asks and checks the
// reply; the user looks at the rates and confirms before anything is stored.
import type { OnlineRates } from "./rates";

export const RATE_FETCH_FAILED_TEXT =
  "مقدرتش أجيب الأسعار دلوقتي (النت أو الموقع). الأسعار اللي عندك زي ما هي، وتقدر تكتبها بإيدك تحت.";

export const RATE_FETCH_TIMEOUT_MS = 15_000;

export type RateFetchResult =
  { readonly ok: true; readonly value: OnlineRates } | { readonly ok: false; readonly err: string };

export interface RateFetchOptions {
  readonly fetch: typeof fetch;
  /** Service base address, e.g. the settings' rate service base. */
  readonly base: string;
  readonly timeoutMs?: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Accepted only when `result` is "success" and the EGP rate is positive. */
export function readRateReply(reply: unknown): OnlineRates | null {
  if (!isRecord(reply) || reply.result !== "success" || !isRecord(reply.rates)) return null;
  const rates: Record<string, number> = {};
  for (const [code, value] of Object.entries(reply.rates)) {
    if (typeof value === "number" && Number.isFinite(value) && value > 0) rates[code] = value;
  }
  if (!rates.EGP) return null;
  const time = reply.time_last_update_unix;
  return { rates, time: typeof time === "number" && Number.isFinite(time) && time > 0 ? time : 0 };
}

/** GET base + "/v6/latest/USD", aborted after 15 s; any failure gives the one failure text. */
export async function fetchOnlineRates(options: RateFetchOptions): Promise<RateFetchResult> {
  const failed: RateFetchResult = { ok: false, err: RATE_FETCH_FAILED_TEXT };
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), options.timeoutMs ?? RATE_FETCH_TIMEOUT_MS);
  try {
    const url = options.base.trim().replace(/\/+$/, "") + "/v6/latest/USD";
    const response = await options.fetch(url, { method: "GET", signal: controller.signal });
    if (!response.ok) return failed;
    const value = readRateReply(await response.json());
    return value ? { ok: true, value } : failed;
  } catch {
    return failed;
  } finally {
    clearTimeout(timer);
  }
}
