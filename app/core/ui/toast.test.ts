import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast, toastText } from "./toast";

describe("the toast", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    toast("");
    vi.useRealTimers();
  });

  it("clears itself after its time, and a newer text gets a fresh time", () => {
    toast("أول");
    vi.advanceTimersByTime(2000);
    toast("تاني", 2500);
    vi.advanceTimersByTime(2000);
    expect(toastText()).toBe("تاني");
    vi.advanceTimersByTime(500);
    expect(toastText()).toBe("");
  });

  it("the empty text hides it at once", () => {
    toast("تنبيه");
    toast("");
    expect(toastText()).toBe("");
  });
});
