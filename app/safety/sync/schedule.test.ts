import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startSchedule } from "./schedule";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function scheduled(periodMs = 15_000) {
  let hidden = false;
  let change: () => void = () => undefined;
  let wake: () => void = () => undefined;
  const run = vi.fn(async () => undefined);
  const stop = startSchedule({
    runner: { run },
    periodMs,
    hidden: () => hidden,
    onLocalChange: (listener) => {
      change = listener;
      return () => (change = () => undefined);
    },
    onWake: (listener) => {
      wake = listener;
      return () => (wake = () => undefined);
    },
  });
  return {
    run,
    stop,
    edit: () => change(),
    wake: () => wake(),
    hide: (value: boolean) => (hidden = value),
  };
}

describe("the schedule", () => {
  it("runs at once, then every period while the page shows", async () => {
    const s = scheduled(5000);
    expect(s.run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(s.run).toHaveBeenCalledTimes(3);
    s.hide(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(s.run).toHaveBeenCalledTimes(3);
    s.wake();
    expect(s.run).toHaveBeenCalledTimes(4);
    s.stop();
    s.hide(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(s.run).toHaveBeenCalledTimes(4);
  });

  it("runs 4 s after the last of a burst of edits", async () => {
    const s = scheduled(3_600_000);
    s.run.mockClear();
    s.edit();
    await vi.advanceTimersByTimeAsync(3000);
    s.edit();
    await vi.advanceTimersByTimeAsync(3999);
    expect(s.run).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(s.run).toHaveBeenCalledTimes(1);
  });
});
