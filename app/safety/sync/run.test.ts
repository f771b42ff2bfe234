import { afterEach, describe, expect, it, vi } from "vitest";
import type { DriveReply } from "../../core/bridge";
import type { SyncAccount } from "./account";
import { pasteMessage, syncMessage, withDiagnosis } from "./messages";
import { type Relay, type SyncData, type SyncStatus, clockText, createRunner } from "./run";
import { SYNC_CALL_LIMIT_MS, syncRelay } from "./relay";

const DRIVE_403 = "جوجل رفض الوصول للمساحة. اتأكد إن Google Drive API متفعل في المشروع.";

describe("messages", () => {
  it.each([
    ["drive_403", DRIVE_403],
    ["drive_403_quota", DRIVE_403],
    ["drive_500", "تعذرت المزامنة (drive_500)."],
    ["drive_404", "تعذرت المزامنة (drive_404)."],
    ["signed_out", "لازم تسجل الدخول بجوجل تاني."],
    ["missing_config", "ادخل Client ID وClient secret الأول."],
    ["denied", "ما تمش تسجيل الدخول."],
    ["timeout", "انتهى الوقت. جرب تاني."],
    ["access_denied", "جوجل رفض الدخول. اتأكد إن إيميلك مضاف كمستخدم تجريبي."],
    ["unsupported", "تعذرت المزامنة (unsupported)."],
    ["ملف المزامنة على Drive تالف", "تعذرت المزامنة (ملف المزامنة على Drive تالف)."],
  ])("%s reads as its sentence", (err, text) => {
    expect(syncMessage(err)).toBe(text);
  });

  it.each([
    [
      "bad_link",
      "الرابط مش مظبوط. انسخ الرابط كله من شريط العنوان بعد ما جوجل يرجّعك، لازم فيه code=.",
    ],
    ["no_pending", "ابدأ تسجيل الدخول من الأول (الزر اللي فوق) وبعدين الصق الرابط خلال 10 دقايق."],
    ["pending_old", "ابدأ تسجيل الدخول من الأول (الزر اللي فوق) وبعدين الصق الرابط خلال 10 دقايق."],
    ["bad_op", "تعذرت المزامنة (bad_op)."],
  ])("a pasted address failing with %s", (err, text) => {
    expect(pasteMessage(err)).toBe(text);
  });

  it("adds the relay's diagnosis only when there is one", () => {
    expect(withDiagnosis("ما تمش تسجيل الدخول.", "port 0")).toBe(
      "ما تمش تسجيل الدخول. [تشخيص: port 0]",
    );
    expect(withDiagnosis("ما تمش تسجيل الدخول.", "")).toBe("ما تمش تسجيل الدخول.");
    expect(withDiagnosis("ما تمش تسجيل الدخول.", undefined)).toBe("ما تمش تسجيل الدخول.");
  });
});

// A small device for the run's control flow: records by id with their stamps, a file made of
// the same shape, and a merge that keeps the higher stamp per id.
interface Snap {
  readonly recs: Readonly<Record<string, { v: string; s: number }>>;
  readonly mod: number;
}

function device(initial: Snap["recs"] = {}) {
  let current: Snap = { recs: initial, mod: 1 };
  const applied: Snap[] = [];
  let refuse = "";
  const data: SyncData<Snap> = {
    local: () => current,
    read(text) {
      try {
        const value = JSON.parse(text) as Snap;
        return value && typeof value.recs === "object" && value.recs !== null ? value : null;
      } catch {
        return null;
      }
    },
    merge(local, other) {
      const recs = { ...local.recs };
      for (const [id, rec] of Object.entries(other.recs)) {
        if (!recs[id] || recs[id].s < rec.s) recs[id] = rec;
      }
      return { recs, mod: Math.max(local.mod, other.mod) };
    },
    changed: (merged, local) => JSON.stringify(merged.recs) !== JSON.stringify(local.recs),
    sameAsFile: (merged, file) => JSON.stringify(merged.recs) === JSON.stringify(file.recs),
    apply(merged) {
      if (refuse) return refuse;
      applied.push(merged);
      current = merged;
      return "";
    },
    fileText: (merged, mod) => JSON.stringify({ recs: merged.recs, mod }),
    mod: (snap) => snap.mod,
  };
  return {
    data,
    applied,
    refuseWith: (text: string) => (refuse = text),
    edit: (id: string, v: string, s: number) => {
      current = { ...current, recs: { ...current.recs, [id]: { v, s } } };
    },
  };
}

/** A relay in memory: one file, every call recorded; `fail` makes an operation fail. */
function fakeDrive(file?: string) {
  const calls: { op: string; args: Readonly<Record<string, string>> }[] = [];
  const fail: Record<string, string> = {};
  let hold: Promise<void> | undefined;
  const relay: Relay = async (op, args = {}) => {
    calls.push({ op, args });
    if (hold) await hold;
    if (fail[op]) return { ok: false, err: fail[op] };
    if (op === "get") {
      return (
        file === undefined ? { ok: true, found: false } : { ok: true, found: true, text: file }
      ) as DriveReply;
    }
    if (op === "put") file = args.text;
    return { ok: true };
  };
  return {
    relay,
    calls,
    fail,
    ops: () => calls.map((c) => c.op),
    file: () => file,
    holdUntil(gate: Promise<void>) {
      hold = gate;
    },
  };
}

const ON: SyncAccount = { on: true, email: "a@b.eg", cid: "cid", sec: "sec" };
const NOW = Date.UTC(2026, 11, 16, 9, 5);

function runnerFor(
  drive: ReturnType<typeof fakeDrive>,
  dev: ReturnType<typeof device>,
  extra: { archived?: boolean; account?: SyncAccount; ready?: boolean } = {},
) {
  const switchOff = vi.fn();
  const runner = createRunner({
    relay: drive.relay,
    data: dev.data,
    account: () => extra.account ?? ON,
    switchOff,
    ready: () => extra.ready ?? true,
    archived: () => extra.archived ?? false,
    now: () => NOW,
  });
  return { runner, switchOff };
}

const fileOf = (recs: Snap["recs"], mod = 5) => JSON.stringify({ recs, mod });

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("a run", () => {
  it("against an empty Drive uploads the local records unchanged and applies nothing", async () => {
    const drive = fakeDrive();
    const dev = device({ p1: { v: "P1", s: 3 } });
    const { runner } = runnerFor(drive, dev);
    await runner.run();
    expect(drive.ops()).toEqual(["get", "put"]);
    expect(drive.calls[0]!.args).toEqual({ cid: "cid", sec: "sec" });
    expect(JSON.parse(drive.file()!)).toEqual({ recs: { p1: { v: "P1", s: 3 } }, mod: 1 });
    expect(dev.applied).toEqual([]);
    expect(runner.status()).toEqual({ kind: "ok", at: clockText(NOW) });
  });

  it("takes what the file adds, applies it here and uploads the merge with the time now", async () => {
    const drive = fakeDrive(fileOf({ p2: { v: "P2", s: 4 } }));
    const dev = device({ p1: { v: "P1", s: 3 } });
    const { runner } = runnerFor(drive, dev);
    await runner.run();
    const both = { p1: { v: "P1", s: 3 }, p2: { v: "P2", s: 4 } };
    expect(dev.applied.map((s) => s.recs)).toEqual([both]);
    expect(JSON.parse(drive.file()!)).toEqual({ recs: both, mod: NOW });
  });

  it("uploads nothing when the file already holds this device's records", async () => {
    const recs = { p1: { v: "P1", s: 3 } };
    const drive = fakeDrive(fileOf(recs));
    const dev = device(recs);
    const { runner } = runnerFor(drive, dev);
    await runner.run();
    expect(drive.ops()).toEqual(["get"]);
    expect(dev.applied).toEqual([]);
    expect(runner.status().kind).toBe("ok");
  });

  it("keeps a local edit that the file lacks and uploads it without applying anything", async () => {
    const drive = fakeDrive(fileOf({ p1: { v: "P1", s: 3 } }, 9));
    const dev = device({ p1: { v: "P1 new", s: 7 } });
    const { runner } = runnerFor(drive, dev);
    await runner.run();
    expect(dev.applied).toEqual([]);
    expect(JSON.parse(drive.file()!)).toEqual({ recs: { p1: { v: "P1 new", s: 7 } }, mod: 9 });
  });

  it.each([
    ["off", { account: { ...ON, on: false } }],
    ["without a client id", { account: { ...ON, cid: "" } }],
    ["before the records loaded", { ready: false }],
  ])("does nothing %s", async (_name, extra) => {
    const drive = fakeDrive();
    const { runner } = runnerFor(drive, device(), extra);
    await runner.run();
    expect(drive.calls).toEqual([]);
    expect(runner.status()).toEqual({ kind: "idle" });
  });
});

describe("a failed run shows its message and uploads nothing", () => {
  const GENERIC_500 = "تعذرت المزامنة (drive_500).";
  it.each<[string, (drive: ReturnType<typeof fakeDrive>) => void, string]>([
    ["download refused by Drive", (d) => (d.fail.get = "drive_403"), DRIVE_403],
    ["download with a server error", (d) => (d.fail.get = "drive_500"), GENERIC_500],
    ["reply that was not JSON", (d) => (d.fail.get = "bad_reply"), "تعذرت المزامنة (bad_reply)."],
    ["no relay", (d) => (d.fail.get = "unsupported"), "تعذرت المزامنة (unsupported)."],
    ["upload refused", (d) => (d.fail.put = "drive_403_rate"), DRIVE_403],
  ])("%s", async (_name, arrange, message) => {
    const drive = fakeDrive(fileOf({ p2: { v: "P2", s: 4 } }));
    arrange(drive);
    const before = drive.file();
    const dev = device({ p1: { v: "P1", s: 3 } });
    const { runner, switchOff } = runnerFor(drive, dev);
    await runner.run();
    expect(runner.status()).toEqual({ kind: "error", message });
    expect(drive.file()).toBe(before);
    expect(switchOff).not.toHaveBeenCalled();
  });

  it("a lost sign-in switches synchronisation off", async () => {
    const drive = fakeDrive();
    drive.fail.get = "signed_out";
    const { runner, switchOff } = runnerFor(drive, device());
    await runner.run();
    expect(runner.status()).toEqual({ kind: "error", message: "لازم تسجل الدخول بجوجل تاني." });
    expect(switchOff).toHaveBeenCalledOnce();
    expect(drive.ops()).toEqual(["get"]);
  });

  it.each(["{not json", '{"recs":null}', "[]"])(
    "a damaged Drive file (%s) changes nothing here or there",
    async (text) => {
      const drive = fakeDrive(text);
      const dev = device({ p1: { v: "P1", s: 3 } });
      const { runner } = runnerFor(drive, dev);
      await runner.run();
      expect(runner.status()).toEqual({
        kind: "error",
        message: "تعذرت المزامنة (ملف المزامنة على Drive تالف).",
      });
      expect(drive.ops()).toEqual(["get"]);
      expect(dev.applied).toEqual([]);
    },
  );

  it("a merge too big for this device is neither applied nor uploaded", async () => {
    const drive = fakeDrive(fileOf({ p2: { v: "P2", s: 4 } }));
    const dev = device({ p1: { v: "P1", s: 3 } });
    dev.refuseWith("مساحة التخزين على هذا الجهاز امتلأت. انسخ نسخة احتياطية أولا.");
    const { runner } = runnerFor(drive, dev);
    await runner.run();
    expect(runner.status()).toEqual({
      kind: "error",
      message: "تعذرت المزامنة (الحجم أكبر من المساحة المتاحة).",
    });
    expect(drive.ops()).toEqual(["get"]);
  });

  it("an archive on the device stops every run before any relay call", async () => {
    const drive = fakeDrive();
    const { runner } = runnerFor(drive, device(), { archived: true });
    await runner.run();
    expect(runner.status()).toEqual({
      kind: "error",
      message: "المزامنة موقوفة لأن فيه أرشيف على الجهاز ده. رجّع الأرشيف الأول.",
    });
    expect(drive.calls).toEqual([]);
  });
});

describe("one run at a time", () => {
  it("requests during a run become one follow-up 800 ms after it ends", async () => {
    vi.useFakeTimers();
    const drive = fakeDrive();
    let open!: () => void;
    drive.holdUntil(new Promise<void>((done) => (open = done)));
    const dev = device({ p1: { v: "P1", s: 3 } });
    const { runner } = runnerFor(drive, dev);
    const seen: SyncStatus["kind"][] = [];
    runner.subscribe(() => seen.push(runner.status().kind));
    const first = runner.run();
    await runner.run();
    await runner.run();
    expect(drive.ops()).toEqual(["get"]);
    drive.holdUntil(Promise.resolve());
    open();
    await first;
    expect(drive.ops()).toEqual(["get", "put"]);
    dev.edit("p2", "P2", 8);
    await vi.advanceTimersByTimeAsync(799);
    expect(drive.ops()).toEqual(["get", "put"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(drive.ops()).toEqual(["get", "put", "get", "put"]);
    expect(JSON.parse(drive.file()!).recs).toHaveProperty("p2");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(drive.ops()).toHaveLength(4);
    expect(seen).toEqual(["busy", "ok", "busy", "ok"]);
  });

  it("a relay that never answers ends the run with a message, and its late answer is ignored", async () => {
    vi.useFakeTimers();
    const page = globalThis as Record<string, unknown>;
    const ids: string[] = [];
    page.kelvorDrive = (_op: string, _args: string, id: string) => {
      ids.push(id);
      return null;
    };
    try {
      const dev = device({ p1: { v: "P1", s: 3 } });
      const runner = createRunner({
        relay: syncRelay,
        data: dev.data,
        account: () => ON,
        switchOff: () => undefined,
        ready: () => true,
        archived: () => false,
      });
      const run = runner.run();
      await vi.advanceTimersByTimeAsync(SYNC_CALL_LIMIT_MS);
      await run;
      expect(runner.status()).toEqual({ kind: "error", message: "انتهى الوقت. جرب تاني." });
      expect(runner.running()).toBe(false);
      (page.__driveCb as (id: string, text: string) => void)(ids[0]!, '{"found":false,"ok":true}');
      await vi.advanceTimersByTimeAsync(0);
      expect(ids).toHaveLength(1);
      expect(dev.applied).toEqual([]);
    } finally {
      delete page.kelvorDrive;
      delete page.__driveCb;
    }
  });
});
