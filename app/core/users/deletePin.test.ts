import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runDeletion } from "../activity/deletion";
import { activityHandle, resetActivityLog, startActivityLog } from "../activity/log";
import { setDeleteCheck } from "../ui/buttonGuard";
import { freshStoreEnv } from "../store/test-env";
import { LOCKED_TEXT } from "./lockout";
import {
  ADMIN_PASSWORD_WRONG,
  DeletePin,
  PIN_CHANGED,
  PIN_CURRENT_WRONG,
  PIN_DAMAGED,
  PIN_DAMAGED_PROOF,
  PIN_KEY,
  PIN_FORM_INVALID,
  PIN_SET,
  PIN_WAIT,
  PIN_WRONG,
  type PinAnswer,
  UNLOCK_MS,
  readPin,
  removePin,
  pinDamaged,
  savePin,
} from "./deletePin";
import { rawGet, rawSet } from "../store";
import { newAdministrator } from "./users";

let now = 1_000_000;
let pin: DeletePin;
let asked: PinAnswer[];

beforeEach(async () => {
  freshStoreEnv();
  resetActivityLog();
  startActivityLog();
  await activityHandle().ready;
  now = 1_000_000;
  pin = new DeletePin({ now: () => now });
  asked = [];
  pin.setOpener((answer) => asked.push(answer));
});

afterEach(() => {
  setDeleteCheck(() => Promise.resolve(true));
  resetActivityLog();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const admin = newAdministrator("", "owner", "secret1").user;

describe("the delete PIN check", () => {
  it("passes at once while no PIN is set", async () => {
    expect(await pin.check()).toBe(true);
    expect(asked).toHaveLength(0);
  });

  it("asks once for two deletions within 45 seconds, and again after", async () => {
    savePin({ pin: "" }, "4821", "4821", [admin]);
    let items = ["قيد 1", "قيد 2", "قيد 3"];
    const removing = (name: string) => ({
      kind: "ledger",
      what: name,
      sentence: "حذف " + name,
      remove: () => {
        items = items.filter((x) => x !== name);
      },
    });
    const steps = {
      pinCheck: () => pin.check(),
      audit: () => ({ id: "au1", message: "" }),
      withdraw: () => {},
      log: () => {},
    };

    const first = runDeletion(removing("قيد 1"), "اتسجل غلط", steps);
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    expect(pin.confirm("4821")).toBe("");
    expect(await first).toEqual({ done: true, message: "" });

    now += UNLOCK_MS - 1;
    expect(await runDeletion(removing("قيد 2"), "اتسجل غلط", steps)).toEqual({
      done: true,
      message: "",
    });
    expect(asked).toHaveLength(1);
    expect(items).toEqual(["قيد 3"]);

    now += 1;
    const third = runDeletion(removing("قيد 3"), "اتسجل غلط", steps);
    await vi.waitFor(() => expect(asked).toHaveLength(2));
    pin.cancel();
    expect(await third).toEqual({ done: false, message: "" });
    expect(items).toEqual(["قيد 3"]);
  });

  it("locks for 30 seconds after five wrong PINs", async () => {
    savePin({ pin: "" }, "4821", "4821", [admin]);
    const answer = pin.check();
    for (let i = 0; i < 4; i++) expect(pin.confirm("0000")).toBe(PIN_WRONG);
    expect(pin.confirm("0000")).toBe(LOCKED_TEXT);
    expect(pin.confirm("4821")).toBe(PIN_WAIT);
    now += 30_000;
    expect(pin.confirm("4821")).toBe("");
    expect(await answer).toBe(true);
  });

  it("answers false to a request that a newer one replaced, and when no dialog exists", async () => {
    savePin({ pin: "" }, "4821", "4821", [admin]);
    const earlier = pin.check();
    const later = pin.check();
    expect(await earlier).toBe(false);
    pin.setOpener(null);
    expect(await later).toBe(false);
    expect(await pin.check()).toBe(false);
  });
});

describe("setting the PIN", () => {
  it.each([
    ["123", "123"],
    ["123456789", "123456789"],
    ["12a4", "12a4"],
    ["١٢٣٤", "١٢٣٤"],
    ["1234", "1243"],
  ])("refuses %j / %j", (value, again) => {
    expect(savePin({ pin: "" }, value, again, [admin])).toEqual({
      ok: false,
      message: PIN_FORM_INVALID,
    });
    expect(readPin()).toBeNull();
  });

  it("changes with the current PIN or an administrator's password, and stops likewise", () => {
    expect(savePin({ pin: "" }, "1234", "1234", [admin]).message).toBe(PIN_SET);
    const first = readPin();
    expect(first?.s).toMatch(/^[0-9a-f]{24}$/);
    expect(savePin({ pin: "9999" }, "5678", "5678", [admin]).message).toBe(PIN_CURRENT_WRONG);
    expect(savePin({ adminPassword: "nope" }, "5678", "5678", [admin]).message).toBe(
      ADMIN_PASSWORD_WRONG,
    );
    expect(readPin()).toEqual(first);
    expect(savePin({ pin: "1234" }, "5678", "5678", [admin]).message).toBe(PIN_CHANGED);
    expect(savePin({ adminPassword: "secret1" }, "87654321", "87654321", [admin]).ok).toBe(true);
    expect(removePin({ pin: "5678" }, [admin]).ok).toBe(false);
    expect(removePin({ pin: "87654321" }, [admin]).ok).toBe(true);
    expect(readPin()).toBeNull();
  });
});

describe("a damaged PIN record", () => {
  it.each([["{not json"], ['{"s":1}'], ["[]"], ["null"]])(
    "%s still guards deletions, and only the recovery replaces it",
    async (stored) => {
      rawSet(PIN_KEY, stored);
      expect(pinDamaged()).toBe(true);
      const answer = pin.check();
      expect(asked).toHaveLength(1);
      expect(pin.confirm("1234")).toBe(PIN_DAMAGED);
      pin.cancel();
      expect(await answer).toBe(false);

      expect(savePin({ pin: "1234" }, "5678", "5678", [admin]).message).toBe(PIN_DAMAGED_PROOF);
      expect(removePin({ pin: "" }, [admin]).ok).toBe(false);
      expect(rawGet(PIN_KEY)).toBe(stored);
      expect(savePin({ adminPassword: "secret1" }, "5678", "5678", [admin])).toEqual({
        ok: true,
        message: PIN_CHANGED,
      });
      expect(pinDamaged()).toBe(false);
      const next = pin.check();
      expect(pin.confirm("5678")).toBe("");
      expect(await next).toBe(true);
    },
  );

  it("is replaced by anyone when no administrator exists to prove anything", () => {
    rawSet(PIN_KEY, "{not json");
    expect(savePin({ pin: "" }, "5678", "5678", []).ok).toBe(true);
    expect(readPin()).not.toBeNull();
  });
});
