import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  APP_VERSION_CODE,
  STATUS_FIRST_POLL_MS,
  STATUS_POLL_EVERY_MS,
  UPD_TEXTS,
  type UpdateDeps,
  UpdateWatch,
  barText,
  barVisible,
  confirmOperation,
  newerVersion,
  pageUpdateDeps,
} from "./updates";

/** A host whose answers per operation are scripted; every call is recorded. */
function scriptedHost(answers: Record<string, string | string[]> = {}) {
  const calls: string[] = [];
  const call = async (operation: string): Promise<string> => {
    calls.push(operation);
    const answer = answers[operation];
    if (Array.isArray(answer)) return answer.shift() ?? "";
    return answer ?? "";
  };
  return { calls, call };
}

function makeWatch(
  answers: Record<string, string | string[]> = {},
  options: { supported?: boolean; ownCode?: number } = {},
) {
  const host = scriptedHost(answers);
  const reload = vi.fn();
  const deps: UpdateDeps = {
    ...pageUpdateDeps(),
    call: host.call,
    supported: () => options.supported ?? true,
    ownCode: options.ownCode ?? 188,
    reload,
  };
  return { watch: new UpdateWatch(deps), calls: host.calls, reload };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("status answers", () => {
  it.each<[string, string, number, string]>([
    ["newer code", "190|2.18.0", 188, "2.18.0"],
    ["same code", "188|2.17.128", 188, ""],
    ["older code", "150|2.10.0", 188, ""],
    ["no record", "", 188, ""],
    ["failed call", "err", 188, ""],
    ["code compared as a number, not as text", "1000|3.0", 999, "3.0"],
    ["text order would call 99 newer than 188", "99|1.0", 188, ""],
    ["a code that is not a number", "abc|2.18.0", 188, ""],
    ["a negative code", "-5|x", -10, ""],
    ["the version is everything after the first bar", "190|2.18|beta", 188, "2.18|beta"],
    ["an empty version shows the code", "190|", 188, "190"],
  ])("%s", (_name, answer, ownCode, version) => {
    expect(newerVersion(answer, ownCode)).toBe(version);
  });
});

describe("confirmation", () => {
  it("the bundle confirms with its own code when the bar starts and when the section opens", async () => {
    const { watch, calls } = makeWatch();
    watch.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(["ok:188"]);
    watch.sectionOpened();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(["ok:188", "ok:188"]);
    expect(confirmOperation()).toBe("ok:" + APP_VERSION_CODE);
    watch.stop();
  });

  it("a second start neither confirms again nor doubles the polling", async () => {
    const { watch, calls } = makeWatch();
    watch.start();
    watch.start();
    await vi.advanceTimersByTimeAsync(STATUS_FIRST_POLL_MS + STATUS_POLL_EVERY_MS);
    expect(calls).toEqual(["ok:188", "status", "status"]);
    watch.stop();
  });

  it("without update support nothing is sent and nothing is scheduled", async () => {
    const { watch, calls } = makeWatch({ status: "190|2.18.0" }, { supported: false });
    watch.start();
    watch.sectionOpened();
    await vi.advanceTimersByTimeAsync(STATUS_FIRST_POLL_MS + 3 * STATUS_POLL_EVERY_MS);
    expect(calls).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    expect(barVisible(watch.getState())).toBe(false);
  });
});

describe("status poll", () => {
  it.each<[string, number, number]>([
    ["nothing before 40 s", STATUS_FIRST_POLL_MS - 1, 0],
    ["the first ask at 40 s", STATUS_FIRST_POLL_MS, 1],
    [
      "still one just before the next half hour",
      STATUS_FIRST_POLL_MS + STATUS_POLL_EVERY_MS - 1,
      1,
    ],
    ["the second ask 30 min later", STATUS_FIRST_POLL_MS + STATUS_POLL_EVERY_MS, 2],
    ["then every 30 min", STATUS_FIRST_POLL_MS + 4 * STATUS_POLL_EVERY_MS, 5],
  ])("%s", async (_name, elapsed, asks) => {
    const { watch, calls } = makeWatch();
    watch.start();
    await vi.advanceTimersByTimeAsync(elapsed);
    expect(calls.filter((op) => op === "status")).toHaveLength(asks);
    expect(calls.filter((op) => op !== "status")).toEqual(["ok:188"]);
    watch.stop();
  });

  it("stop ends the polling", async () => {
    const { watch, calls } = makeWatch();
    watch.start();
    await vi.advanceTimersByTimeAsync(STATUS_FIRST_POLL_MS);
    watch.stop();
    await vi.advanceTimersByTimeAsync(3 * STATUS_POLL_EVERY_MS);
    expect(calls).toEqual(["ok:188", "status"]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a newer installed bundle shows the bar; older answers never hide it again", async () => {
    const { watch } = makeWatch({ status: ["", "190|2.18.0", "err", ""] });
    watch.start();
    await vi.advanceTimersByTimeAsync(STATUS_FIRST_POLL_MS);
    expect(barVisible(watch.getState())).toBe(false);
    await vi.advanceTimersByTimeAsync(STATUS_POLL_EVERY_MS);
    expect(watch.getState().available).toBe("2.18.0");
    expect(barVisible(watch.getState())).toBe(true);
    expect(barText(watch.getState().available)).toBe(
      "فيه تحديث جديد 2.18.0 جاهز. بياناتك زي ما هي.",
    );
    await vi.advanceTimersByTimeAsync(2 * STATUS_POLL_EVERY_MS);
    expect(watch.getState().available).toBe("2.18.0");
    expect(watch.getState().note).toBe("");
    watch.stop();
  });

  it("dismissing hides the bar for the session and keeps the known version", async () => {
    const { watch } = makeWatch({ status: "190|2.18.0" });
    const seen: boolean[] = [];
    watch.subscribe(() => seen.push(barVisible(watch.getState())));
    await watch.pollStatus();
    watch.dismiss();
    await watch.pollStatus();
    expect(barVisible(watch.getState())).toBe(false);
    expect(watch.getState().available).toBe("2.18.0");
    expect(seen.at(-1)).toBe(false);
  });
});

describe("manual check", () => {
  it.each<[string, Record<string, string>, string, string]>([
    ["a new bundle was just installed", { check: "2.18.0", status: "190|2.18.0" }, "2.18.0", ""],
    ["nothing newer anywhere", { check: "", status: "188|2.17.128" }, "", UPD_TEXTS.upToDate],
    ["nothing newer and no record", { check: "", status: "" }, "", UPD_TEXTS.upToDate],
    ["no connection, nothing installed", { check: "err", status: "" }, "", UPD_TEXTS.noConnection],
    [
      "no connection, but an earlier download is waiting",
      { check: "err", status: "190|2.18.0" },
      "2.18.0",
      "",
    ],
    [
      "the check worked, the status call failed",
      { check: "", status: "err" },
      "",
      UPD_TEXTS.noConnection,
    ],
  ])("%s", async (_name, answers, available, note) => {
    const { watch, calls } = makeWatch(answers);
    await watch.check();
    expect(calls).toEqual(["check", "status"]);
    expect(watch.getState()).toMatchObject({ available, note, checking: false });
  });

  it("a newer code clears an earlier note", async () => {
    const { watch } = makeWatch({ check: ["err", ""], status: ["", "190|2.18.0"] });
    await watch.check();
    expect(watch.getState().note).toBe(UPD_TEXTS.noConnection);
    await watch.check();
    expect(watch.getState()).toMatchObject({ available: "2.18.0", note: "" });
  });

  it("shows checking while running and ignores a second press", async () => {
    let release: (text: string) => void = () => {};
    const calls: string[] = [];
    const watch = new UpdateWatch({
      ...pageUpdateDeps(),
      supported: () => true,
      call: (operation) => {
        calls.push(operation);
        if (operation === "check") return new Promise((resolve) => (release = resolve));
        return Promise.resolve("188|2.17.128");
      },
    });
    const running = watch.check();
    expect(watch.getState().checking).toBe(true);
    void watch.check();
    release("");
    await running;
    expect(calls).toEqual(["check", "status"]);
    expect(watch.getState()).toMatchObject({ checking: false, note: UPD_TEXTS.upToDate });
  });

  it("update now reloads the page", () => {
    const { watch, reload } = makeWatch();
    watch.reloadNow();
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
