import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  AUTO_PIECE,
  UPDATE_CALL_LIMIT_MS,
  autoBackup,
  driveCall,
  driveCallId,
  exportFile,
  hasDriveRelay,
  hasUpdates,
  hostKind,
  openBackupFile,
  pendingCalls,
  readDriveReply,
  saveBackupFile,
  updateCall,
  updateCallId,
} from "./bridge";

const GLOBAL_NAMES = [
  "kelvorSave",
  "kelvorExport",
  "kelvorOpen",
  "kelvorAuto",
  "kelvorAutoPart",
  "kelvorDrive",
  "kelvorUpd",
  "kelvorAndroid",
  "__driveCb",
] as const;

type Globals = Record<string, unknown>;
const page = globalThis as unknown as Globals;

function setGlobals(values: Globals): void {
  for (const [name, value] of Object.entries(values)) page[name] = value;
}

/** What the host does when an asynchronous call finishes. */
function hostAnswers(id: unknown, text: unknown): void {
  (page.__driveCb as (id: unknown, text: unknown) => void)(id, text);
}

/** A stand-in for an asynchronous host function: records each call, answers null at once. */
function asyncHost() {
  const calls: string[][] = [];
  const fn = vi.fn((...args: string[]) => {
    calls.push(args);
    return Promise.resolve(null);
  });
  return { fn, calls };
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.useRealTimers();
  for (const name of GLOBAL_NAMES) delete page[name];
});

describe("host detection", () => {
  const fn = () => null;
  it.each<[string, Globals, string, boolean, boolean]>([
    ["nothing: a plain browser", {}, "browser", false, false],
    ["desktop without updates", { kelvorSave: fn, kelvorDrive: fn }, "desktop", false, true],
    ["desktop with updates", { kelvorExport: fn, kelvorUpd: fn }, "desktop", true, false],
    ["phone shell with save", { kelvorAndroid: { save: fn } }, "android", false, false],
    ["phone shell with drive", { kelvorAndroid: { save: fn, drive: fn } }, "android", false, true],
    ["phone object without save", { kelvorAndroid: { share: fn } }, "browser", false, false],
    ["phone object is null", { kelvorAndroid: null }, "browser", false, false],
    [
      "desktop beats the phone shell",
      { kelvorOpen: fn, kelvorAndroid: { save: fn } },
      "desktop",
      false,
      false,
    ],
    [
      "a non-function global is no bridge",
      { kelvorSave: "x", kelvorUpd: {} },
      "browser",
      false,
      false,
    ],
  ])("%s", (_name, globals, kind, updates, relay) => {
    setGlobals(globals);
    expect(hostKind()).toBe(kind);
    expect(hasUpdates()).toBe(updates);
    expect(hasDriveRelay()).toBe(relay);
  });

  it("sees a bridge injected after the first look", () => {
    expect(hostKind()).toBe("browser");
    setGlobals({ kelvorAndroid: { save: fn } });
    expect(hostKind()).toBe("android");
  });
});

describe("call ids", () => {
  it.each([
    ["drive", () => driveCallId(), /^cb-[0-9a-z]{8,}$/],
    ["update", () => updateCallId(), /^u[0-9a-z]+$/],
  ])("%s ids have their form", (_kind, make, form) => {
    for (let i = 0; i < 50; i++) expect(make()).toMatch(form);
  });

  it("drive ids never repeat within the page, even in one millisecond with one random draw", () => {
    const ids = Array.from({ length: 2000 }, () => driveCallId(1_800_000_000_000, () => 0.25));
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("a drive id carries the time in base 36 after the prefix", () => {
    const now = Date.UTC(2026, 2, 5, 10, 0, 0);
    const id = driveCallId(now, () => 0.5);
    expect(parseInt(id.slice(3, 3 + now.toString(36).length), 36)).toBe(now);
  });

  it.each([
    ["drive", "kelvorDrive", () => driveCall("status")],
    ["update", "kelvorUpd", () => updateCall("status")],
  ])(
    "two %s calls in the same instant with the same random draw get different ids",
    async (kind, globalName, call) => {
      const host = asyncHost();
      setGlobals({ [globalName]: host.fn });
      vi.spyOn(Date, "now").mockReturnValue(1_800_000_000_000);
      const draws = [0.25, 0.25, 0.75];
      vi.spyOn(Math, "random").mockImplementation(() => draws.shift() ?? 0.9);
      const first = call();
      const second = call();
      vi.restoreAllMocks();
      const ids = host.calls.map((args) => args[args.length - 1]);
      expect(ids).toHaveLength(2);
      expect(ids[0]).not.toBe(ids[1]);
      const firstText = kind === "drive" ? '{"ok":true,"n":1}' : "one";
      const secondText = kind === "drive" ? '{"ok":true,"n":2}' : "two";
      hostAnswers(ids[1], secondText);
      hostAnswers(ids[0], firstText);
      const answers = await Promise.all([first, second]);
      expect(answers).toEqual(
        kind === "drive"
          ? [
              { ok: true, n: 1 },
              { ok: true, n: 2 },
            ]
          : ["one", "two"],
      );
    },
  );
});

describe("pending-call registry", () => {
  it("routes answers that arrive out of order to the call that waits for them", async () => {
    const drive = asyncHost();
    const upd = asyncHost();
    setGlobals({ kelvorDrive: drive.fn, kelvorUpd: upd.fn });
    const status = driveCall("status");
    const put = driveCall("put", { cid: "c", sec: "s", text: "{}" });
    const check = updateCall("check");
    expect(pendingCalls()).toBe(3);
    expect(drive.calls.map(([op, args]) => [op, args])).toEqual([
      ["status", "{}"],
      ["put", '{"cid":"c","sec":"s","text":"{}"}'],
    ]);
    expect(upd.calls[0]![0]).toBe("check");
    hostAnswers(upd.calls[0]![1], "2.18.0");
    hostAnswers(drive.calls[1]![2], '{"ok":true}');
    hostAnswers(drive.calls[0]![2], '{"email":"a@b.eg","ok":true,"signed":true}');
    expect(await status).toEqual({ email: "a@b.eg", ok: true, signed: true });
    expect(await put).toEqual({ ok: true });
    expect(await check).toBe("2.18.0");
    expect(pendingCalls()).toBe(0);
  });

  it.each<[string, unknown]>([
    ["an id nobody waits for", "cb-nobody"],
    ["an id that is not text", 17],
    ["no id at all", undefined],
  ])("drops an answer with %s and keeps waiting", async (_name, strayId) => {
    const drive = asyncHost();
    setGlobals({ kelvorDrive: drive.fn });
    let settled = false;
    const call = driveCall("status").then((reply) => {
      settled = true;
      return reply;
    });
    expect(() => hostAnswers(strayId, '{"ok":true,"stray":true}')).not.toThrow();
    await flush();
    expect(settled).toBe(false);
    expect(pendingCalls()).toBe(1);
    hostAnswers(drive.calls[0]![2], '{"ok":true}');
    expect(await call).toEqual({ ok: true });
  });

  it("answers a call only once: a repeated answer for the same id is dropped", async () => {
    const upd = asyncHost();
    setGlobals({ kelvorUpd: upd.fn });
    const first = updateCall("status");
    const id = upd.calls[0]![1];
    hostAnswers(id, "190|2.18.0");
    const second = updateCall("status");
    hostAnswers(id, "stale");
    hostAnswers(upd.calls[1]![1], "");
    expect(await first).toBe("190|2.18.0");
    expect(await second).toBe("");
  });
});

describe("update calls", () => {
  beforeEach(() => vi.useFakeTimers());

  it("gives up after 120 s with err and drops the late answer", async () => {
    const upd = asyncHost();
    setGlobals({ kelvorUpd: upd.fn });
    let answer: string | undefined;
    void updateCall("check").then((text) => (answer = text));
    await vi.advanceTimersByTimeAsync(UPDATE_CALL_LIMIT_MS - 1);
    expect(answer).toBeUndefined();
    expect(pendingCalls()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(answer).toBe("err");
    expect(pendingCalls()).toBe(0);
    expect(() => hostAnswers(upd.calls[0]![1], "2.18.0")).not.toThrow();
    expect(answer).toBe("err");
  });

  it("an answer just in time wins and clears the timer", async () => {
    const upd = asyncHost();
    setGlobals({ kelvorUpd: upd.fn });
    const call = updateCall("status");
    await vi.advanceTimersByTimeAsync(UPDATE_CALL_LIMIT_MS - 1);
    hostAnswers(upd.calls[0]![1], "190|2.18.0");
    expect(await call).toBe("190|2.18.0");
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each<[string, Globals]>([
    ["no update function", {}],
    [
      "a call that throws",
      {
        kelvorUpd: () => {
          throw new Error("bridge gone");
        },
      },
    ],
    [
      "a call the view rejects",
      { kelvorUpd: () => Promise.reject(new Error("function arguments mismatch")) },
    ],
  ])("%s answers err at once and leaves nothing waiting", async (_name, globals) => {
    setGlobals(globals);
    const call = updateCall("status");
    await vi.advanceTimersByTimeAsync(0);
    expect(await call).toBe("err");
    expect(pendingCalls()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("drive calls", () => {
  it.each<[string, Globals, { ok: false; err: string }]>([
    ["without any relay", {}, { ok: false, err: "unsupported" }],
    [
      "with a phone shell that has no relay",
      { kelvorAndroid: { save: () => null } },
      { ok: false, err: "unsupported" },
    ],
    [
      "when the call throws",
      {
        kelvorDrive: () => {
          throw new Error("x");
        },
      },
      { ok: false, err: "bridge" },
    ],
    [
      "when the view rejects the call",
      { kelvorDrive: () => Promise.reject(new Error("x")) },
      { ok: false, err: "bridge" },
    ],
  ])("fails %s", async (_name, globals, reply) => {
    setGlobals(globals);
    expect(await driveCall("status")).toEqual(reply);
    expect(pendingCalls()).toBe(0);
  });

  it("uses the phone shell's relay with the same convention", async () => {
    const drive = asyncHost();
    setGlobals({ kelvorAndroid: { save: () => null, drive: drive.fn } });
    const call = driveCall("gem", { key: "k", model: "m", text: "{}" });
    const [op, args, id] = drive.calls[0]!;
    expect([op, JSON.parse(args!)]).toEqual(["gem", { key: "k", model: "m", text: "{}" }]);
    hostAnswers(id, '{"ok":true,"text":"body"}');
    expect(await call).toEqual({ ok: true, text: "body" });
  });

  it("with a time limit answers timeout once it passes and drops the late answer", async () => {
    vi.useFakeTimers();
    const drive = asyncHost();
    setGlobals({ kelvorDrive: drive.fn });
    let reply: unknown;
    void driveCall("get", { cid: "c", sec: "s" }, 1000).then((r) => (reply = r));
    await vi.advanceTimersByTimeAsync(999);
    expect(reply).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(reply).toEqual({ ok: false, err: "timeout" });
    expect(pendingCalls()).toBe(0);
    hostAnswers(drive.calls[0]![2], '{"found":false,"ok":true}');
    await vi.advanceTimersByTimeAsync(0);
    expect(reply).toEqual({ ok: false, err: "timeout" });
  });

  it("without a time limit waits as long as the host takes", async () => {
    vi.useFakeTimers();
    const drive = asyncHost();
    setGlobals({ kelvorDrive: drive.fn });
    let reply: unknown;
    void driveCall("signin", { cid: "c", sec: "s" }).then((r) => (reply = r));
    await vi.advanceTimersByTimeAsync(10 * UPDATE_CALL_LIMIT_MS);
    expect(reply).toBeUndefined();
    hostAnswers(drive.calls[0]![2], '{"email":"a@b.eg","ok":true,"signed":true}');
    await vi.advanceTimersByTimeAsync(0);
    expect(reply).toEqual({ email: "a@b.eg", ok: true, signed: true });
  });

  it.each<[string, string, unknown]>([
    ["success with fields", '{"found":false,"ok":true}', { found: false, ok: true }],
    ["relay failure", '{"err":"signed_out","ok":false}', { ok: false, err: "signed_out" }],
    ["failure without a text err", '{"err":5,"ok":false}', { ok: false, err: "bad_reply" }],
    ["not JSON", "<html>", { ok: false, err: "bad_reply" }],
    ["empty text", "", { ok: false, err: "bad_reply" }],
    ["a JSON array", "[true]", { ok: false, err: "bad_reply" }],
    ["an object without ok", '{"email":"x"}', { ok: false, err: "bad_reply" }],
    ["ok as text", '{"ok":"true"}', { ok: false, err: "bad_reply" }],
    ["null", "null", { ok: false, err: "bad_reply" }],
  ])("reads a reply: %s", (_name, text, reply) => {
    expect(readDriveReply(text)).toEqual(reply);
  });
});

describe("file functions", () => {
  it.each<[string, unknown, unknown]>([
    ["a path", "/home/u/Kelvora-backup.json", { ok: true, text: "/home/u/Kelvora-backup.json" }],
    ["the empty text (cancelled)", "", { ok: true, text: "" }],
    ["no text at all", null, { ok: false, why: "failed" }],
  ])("hand over the host's answer: %s", async (_name, answer, expected) => {
    const seen: string[][] = [];
    const host = (...args: string[]) => {
      seen.push(args);
      return Promise.resolve(answer);
    };
    setGlobals({ kelvorSave: host, kelvorExport: host, kelvorOpen: host, kelvorAuto: host });
    expect(await saveBackupFile("{}")).toEqual(expected);
    expect(await exportFile("r.xls", "base64:AA==")).toEqual(expected);
    expect(await openBackupFile()).toEqual(expected);
    expect(await autoBackup("{}")).toEqual(expected);
    expect(seen).toEqual([["{}"], ["r.xls", "base64:AA=="], [], ["{}"]]);
  });

  it("hands a long daily backup over in pieces, never splitting a character", async () => {
    // An emoji straddles the first boundary; the host joins what it gets.
    const text = "a".repeat(AUTO_PIECE - 1) + "😀" + "ب".repeat(AUTO_PIECE + 5);
    const calls: string[][] = [];
    const whole: string[] = [];
    setGlobals({
      kelvorAuto: () => Promise.resolve("whole"),
      kelvorAutoPart: (index: string, last: string, piece: string) => {
        calls.push([index, last]);
        whole.push(piece);
        return Promise.resolve(last === "1" ? "saved" : "");
      },
    });
    expect(await autoBackup(text)).toEqual({ ok: true, text: "saved" });
    expect(calls).toEqual([
      ["0", "0"],
      ["1", "0"],
      ["2", "1"],
    ]);
    expect(whole.join("")).toBe(text);
    expect(whole[0]!.endsWith("a")).toBe(true);
    // A short text, or a failed piece, ends the handing over with the host's answer.
    expect(await autoBackup("{}")).toEqual({ ok: true, text: "whole" });
    setGlobals({ kelvorAutoPart: () => Promise.resolve("تعذر الحفظ التلقائي") });
    expect(await autoBackup(text)).toEqual({ ok: true, text: "تعذر الحفظ التلقائي" });
  });

  it.each<[string, Globals, unknown]>([
    ["missing", {}, { ok: false, why: "missing" }],
    [
      "throwing",
      {
        kelvorSave: () => {
          throw new Error("x");
        },
      },
      { ok: false, why: "failed" },
    ],
    [
      "rejected",
      { kelvorSave: () => Promise.reject(new Error("x")) },
      { ok: false, why: "failed" },
    ],
  ])("a %s function is a failure, never a cancel", async (_name, globals, expected) => {
    setGlobals(globals);
    expect(await saveBackupFile("{}")).toEqual(expected);
  });
});
