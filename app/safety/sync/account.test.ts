import { beforeEach, describe, expect, it } from "vitest";
import type { DriveReply } from "../../core/bridge";
import { reopenRecordSets } from "../../core/records/recordSet";
import { freshStoreEnv } from "../../core/store/test-env";
import { accountSet, currentAccount, readAccount, updateAccount } from "./account";
import type { Relay } from "./run";
import { pasteLink, pollStatus, signIn, signOut } from "./signin";

/** A relay that answers each operation from a table and records what it was asked. */
function relayOf(answers: Record<string, DriveReply>) {
  const calls: [string, Readonly<Record<string, string>>][] = [];
  const relay: Relay = async (op, args = {}) => {
    calls.push([op, args]);
    return answers[op] ?? { ok: false, err: "bad_op" };
  };
  return { relay, calls, ops: () => calls.map(([op]) => op) };
}

beforeEach(async () => {
  await freshStoreEnv();
  reopenRecordSets();
  await accountSet.whenReady;
});

describe("the account record", () => {
  it("a built-in client replaces the stored one; other members stay", () => {
    const stored = { on: true, email: "a@b.eg", cid: "typed", sec: "s", mod: 5 };
    expect(readAccount(stored, null)).toEqual({
      on: true,
      email: "a@b.eg",
      cid: "typed",
      sec: "s",
    });
    expect(readAccount(stored, { cid: "built", sec: "in" })).toMatchObject({
      cid: "built",
      sec: "in",
    });
    expect(readAccount("broken", null)).toEqual({ on: false, email: "", cid: "", sec: "" });
    expect(updateAccount({ on: true })).toBe("");
    expect(accountSet.get()).toMatchObject({ mod: 0, tomb: {}, on: true });
  });
});

describe("sign-in", () => {
  it("without a client asks for one and calls nothing", async () => {
    const drive = relayOf({});
    const notes: string[] = [];
    expect(await signIn({ cid: " ", sec: "" }, (n) => notes.push(n), drive.relay)).toBe(
      "ادخل Client ID وClient secret الأول.",
    );
    expect(drive.calls).toEqual([]);
    expect(notes).toEqual([]);
  });

  it("keeps the typed client, says the browser opened, and switches on with the e-mail", async () => {
    const drive = relayOf({ signin: { ok: true, signed: true, email: "shop@example.com" } });
    const notes: string[] = [];
    expect(await signIn({ cid: " id ", sec: "secret" }, (n) => notes.push(n), drive.relay)).toBe(
      "",
    );
    expect(drive.calls).toEqual([["signin", { cid: "id", sec: "secret" }]]);
    expect(notes).toEqual(["اتفتحت صفحة جوجل. سجّل الدخول ووافق، وبعدين ارجع هنا."]);
    expect(currentAccount()).toEqual({
      on: true,
      email: "shop@example.com",
      cid: "id",
      sec: "secret",
    });
  });

  it.each<[string, Record<string, DriveReply>, string]>([
    [
      "a refusal, with the diagnosis",
      { signin: { ok: false, err: "denied" }, diag: { ok: true, diag: "redirect 0" } },
      "ما تمش تسجيل الدخول. [تشخيص: redirect 0]",
    ],
    [
      "a timeout, where the relay has no diagnosis",
      { signin: { ok: false, err: "timeout" } },
      "انتهى الوقت. جرب تاني.",
    ],
    [
      "an answer that is not signed",
      { signin: { ok: true, signed: false } },
      "ما تمش تسجيل الدخول.",
    ],
  ])("%s stays off and shows the message", async (_name, answers, message) => {
    expect(updateAccount({ cid: "stored", sec: "kept" })).toBe("");
    const drive = relayOf(answers);
    expect(await signIn({ cid: "", sec: "" }, () => undefined, drive.relay)).toBe(message);
    expect(drive.ops()).toEqual(["signin", "diag"]);
    expect(drive.calls[0]![1]).toEqual({ cid: "stored", sec: "kept" });
    expect(currentAccount().on).toBe(false);
  });

  it.each([
    [
      "bad_link",
      "الرابط مش مظبوط. انسخ الرابط كله من شريط العنوان بعد ما جوجل يرجّعك، لازم فيه code=.",
    ],
    ["bad_op", "تعذرت المزامنة (bad_op)."],
  ])("completing by pasted address failing with %s", async (err, message) => {
    const drive = relayOf({ paste: { ok: false, err } });
    expect(
      await pasteLink({ cid: "id", sec: "s" }, " http://127.0.0.1/?code=x ", drive.relay),
    ).toBe(message);
    expect(drive.calls[0]).toEqual([
      "paste",
      { cid: "id", sec: "s", url: "http://127.0.0.1/?code=x" },
    ]);
    expect(currentAccount().on).toBe(false);
  });
});

describe("status poll and sign-out", () => {
  it("a stored sign-in switches on; while on nothing is asked", async () => {
    const drive = relayOf({ status: { ok: true, signed: true, email: "shop@example.com" } });
    await pollStatus(drive.relay);
    expect(currentAccount()).toMatchObject({ on: true, email: "shop@example.com" });
    await pollStatus(drive.relay);
    expect(drive.ops()).toEqual(["status"]);
  });

  it("no stored sign-in leaves it off", async () => {
    const drive = relayOf({ status: { ok: true, signed: false, email: "" } });
    await pollStatus(drive.relay);
    expect(currentAccount().on).toBe(false);
  });

  it("sign-out tells the relay and forgets the e-mail, keeping the client", async () => {
    expect(updateAccount({ on: true, email: "shop@example.com", cid: "id", sec: "s" })).toBe("");
    const drive = relayOf({ signout: { ok: true } });
    expect(await signOut(drive.relay)).toBe("");
    expect(drive.ops()).toEqual(["signout"]);
    expect(currentAccount()).toEqual({ on: false, email: "", cid: "id", sec: "s" });
  });
});
