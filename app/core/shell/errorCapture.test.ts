import { describe, expect, it } from "vitest";
import {
  ErrorThrottle,
  errorEventText,
  lastErrorOfEvent,
  lastErrorOfRejection,
  lastErrorOfRender,
  readErrors,
  rejectionText,
  withError,
  type ErrorRecord,
} from "./errorCapture";

describe("recording uncaught errors", () => {
  it("twenty errors within four seconds give one record", () => {
    const throttle = new ErrorThrottle();
    let list: ErrorRecord[] = [];
    for (let i = 0; i < 20; i++) {
      const record = throttle.take(`فشل ${i}`, 1000 + i * 200);
      if (record) list = withError(list, record);
    }
    expect(list).toEqual([{ t: 1000, m: "فشل 0" }]);
  });

  it.each([
    [3999, false],
    [4000, true],
  ])("an error %i ms after the recorded one is recorded: %s", (gap, recorded) => {
    const throttle = new ErrorThrottle();
    throttle.take("a", 50_000);
    expect(throttle.take("b", 50_000 + gap) !== null).toBe(recorded);
  });

  it.each(["ResizeObserver loop limit exceeded", "resizeobserver loop completed"])(
    "ignores %s and does not start the quiet period",
    (text) => {
      const throttle = new ErrorThrottle();
      expect(throttle.take(text, 1)).toBeNull();
      expect(throttle.take("حقيقي", 2)).toEqual({ t: 2, m: "حقيقي" });
    },
  );

  it("cuts messages to 220 characters and keeps the newest 30 records", () => {
    const throttle = new ErrorThrottle();
    expect(throttle.take("x".repeat(500), 0)!.m).toHaveLength(220);
    let list: ErrorRecord[] = [];
    for (let i = 0; i < 35; i++) list = withError(list, { t: i, m: String(i) });
    expect(list).toHaveLength(30);
    expect(list[0]).toEqual({ t: 34, m: "34" });
    expect(list.at(-1)).toEqual({ t: 5, m: "5" });
  });

  it.each<[unknown, string]>([
    [new TypeError("x is undefined"), "x is undefined"],
    ["نص السبب", "نص السبب"],
    [42, "42"],
    [{ message: "" }, "[object Object]"],
    [undefined, "خطأ"],
    [null, "خطأ"],
  ])("a rejection with %j reads %j", (reason, text) => {
    expect(rejectionText(reason)).toBe(text);
  });

  it.each<[unknown, string | undefined, string]>([
    [new Error("boom"), "Uncaught Error: boom", "boom"],
    [null, "Script error.", "Script error."],
    [undefined, "", "خطأ"],
  ])("an error event with %j and message %j reads %j", (error, message, text) => {
    expect(errorEventText(error, message)).toBe(text);
  });

  it("reads only well-formed stored records", () => {
    expect(readErrors("junk")).toEqual([]);
    expect(readErrors([{ t: 1, m: "a" }, { t: "2", m: "b" }, null, { t: 3, m: "c" }])).toEqual([
      { t: 1, m: "a" },
      { t: 3, m: "c" },
    ]);
  });
});

describe("the last-error record", () => {
  it("names the script file and line of an uncaught error", () => {
    expect(lastErrorOfEvent(5, "boom", "http://127.0.0.1:38417/app.js?v=2", 120)).toEqual({
      t: 5,
      m: "boom @app.js:120",
    });
  });

  it("prefixes rejections and render failures and keeps 600 characters", () => {
    expect(lastErrorOfRejection(1, new Error("no net")).m).toBe("promise: no net");
    const render = lastErrorOfRender(1, "s".repeat(900)).m;
    expect(render).toBe("render: " + "s".repeat(560));
    expect(lastErrorOfEvent(1, "m".repeat(700), "a.js", 1).m).toHaveLength(600);
  });
});
