import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { RATE_FETCH_FAILED_TEXT, fetchOnlineRates, readRateReply } from "./rateFetch";

// A real local service: the first path segment picks how it answers.
const requests: string[] = [];
let server: Server;
let origin = "";

const replies: Record<string, { status: number; body: string } | "hang"> = {
  ok: {
    status: 200,
    body: JSON.stringify({
      result: "success",
      time_last_update_unix: 1_772_668_800,
      rates: { USD: 1, EGP: 50.62, KWD: 0.3071, SAR: 3.75, BAD: "x", NEG: -1 },
    }),
  },
  error: {
    status: 200,
    body: JSON.stringify({ result: "error", "error-type": "unsupported-code" }),
  },
  noegp: { status: 200, body: JSON.stringify({ result: "success", rates: { USD: 1, EGP: 0 } }) },
  badjson: { status: 200, body: "<html>not json" },
  status500: { status: 500, body: JSON.stringify({ result: "success", rates: { EGP: 50 } }) },
  slow: "hang",
};

beforeAll(async () => {
  server = createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    const reply = replies[(req.url ?? "").split("/")[1] ?? ""];
    if (reply === "hang" || !reply) return; // never answers
    res.writeHead(reply.status, { "content-type": "application/json" });
    res.end(reply.body);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

describe("online rate fetch", () => {
  it("asks GET base + /v6/latest/USD and returns the positive rates", async () => {
    const result = await fetchOnlineRates({ fetch, base: origin + "/ok/" });
    expect(requests).toContain("GET /ok/v6/latest/USD");
    expect(result).toEqual({
      ok: true,
      value: { rates: { USD: 1, EGP: 50.62, KWD: 0.3071, SAR: 3.75 }, time: 1_772_668_800 },
    });
  });

  it.each(["error", "noegp", "badjson", "status500"])(
    "gives the failure text for the %s reply",
    async (kind) => {
      const result = await fetchOnlineRates({ fetch, base: `${origin}/${kind}` });
      expect(result).toEqual({ ok: false, err: RATE_FETCH_FAILED_TEXT });
    },
  );

  it("gives up after the time limit", async () => {
    const started = Date.now();
    const result = await fetchOnlineRates({ fetch, base: `${origin}/slow`, timeoutMs: 150 });
    expect(result).toEqual({ ok: false, err: RATE_FETCH_FAILED_TEXT });
    expect(Date.now() - started).toBeLessThan(3000);
  });

  it("gives the failure text when nothing listens", async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((resolve) => closed.close(resolve));
    const result = await fetchOnlineRates({ fetch, base: `http://127.0.0.1:${port}` });
    expect(result).toEqual({ ok: false, err: RATE_FETCH_FAILED_TEXT });
  });

  it("has the exact failure text", () => {
    expect(RATE_FETCH_FAILED_TEXT).toBe(
      "مقدرتش أجيب الأسعار دلوقتي (النت أو الموقع). الأسعار اللي عندك زي ما هي، وتقدر تكتبها بإيدك تحت.",
    );
  });
});

describe("rate reply check", () => {
  it.each([
    [{ result: "success", rates: { EGP: 50 } }, true],
    [{ result: "success", rates: { EGP: "50" } }, false],
    [{ result: "success", rates: { KWD: 0.3 } }, false],
    [{ result: "success" }, false],
    [{ result: "ok", rates: { EGP: 50 } }, false],
    [null, false],
    [[], false],
  ])("%j accepted: %s", (reply, accepted) => {
    expect(readRateReply(reply) !== null).toBe(accepted);
  });
});
