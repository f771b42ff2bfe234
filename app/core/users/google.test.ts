import { describe, expect, it } from "vitest";
import type { DriveReply } from "../bridge";
import {
  GOOGLE_NOT_LINKED,
  GOOGLE_NO_CONFIG,
  GOOGLE_SHORT_PASSWORD,
  GOOGLE_WAIT,
  type Relay,
  linked,
  recoverByGoogle,
  unlinked,
} from "./google";
import { PASSWORDS_DIFFER, matchLogin, newAdministrator } from "./users";

const client = { cid: "cid", sec: "sec" };
const { user: owner } = newAdministrator("", "owner", "old-pass");
const ownerLinked = linked(owner, " Owner.Shop@Gmail.com ");

/** A relay that answers the sign-in with the reply given and writes down every call. */
function relay(reply: DriveReply, calls: string[]): Relay {
  return async (operation) => {
    calls.push(operation);
    return operation === "signin" ? reply : { ok: true };
  };
}

describe("recovery through the linked Google account", () => {
  it("stores the e-mail hashed and shows it masked; unlinking removes both", () => {
    expect(ownerLinked.gm).toBe("Ow***@Gmail.com");
    expect(ownerLinked.g).toMatch(/^[0-9a-f]{64}$/);
    expect(JSON.stringify(ownerLinked)).not.toContain("Owner.Shop");
    expect(unlinked(ownerLinked)).toEqual(owner);
  });

  it("resets the administrator who signed in with the linked account", async () => {
    const calls: string[] = [];
    const waits: string[] = [];
    const result = await recoverByGoogle(
      [ownerLinked],
      "new-pass",
      "new-pass",
      (text) => waits.push(text),
      relay({ ok: true, signed: true, email: "owner.shop@gmail.com" }, calls),
      client,
    );
    expect(waits).toEqual([GOOGLE_WAIT]);
    expect(calls).toEqual(["signin"]);
    if (result.kind !== "recovered") throw new Error("not recovered");
    expect(matchLogin([result.user], "owner", "new-pass")?.id).toBe(owner.id);
  });

  it.each<[string, string, string, DriveReply, string, boolean, string[]]>([
    ["short password", "abc", "abc", { ok: true }, GOOGLE_SHORT_PASSWORD, false, []],
    ["passwords differ", "abcd", "abce", { ok: true }, PASSWORDS_DIFFER, false, []],
    [
      "another account",
      "abcd",
      "abcd",
      { ok: true, signed: true, email: "someone@gmail.com" },
      GOOGLE_NOT_LINKED,
      true,
      ["signin", "signout"],
    ],
    [
      "sign-in timed out",
      "abcd",
      "abcd",
      { ok: false, err: "timeout" },
      "انتهى الوقت. جرب تاني.",
      false,
      ["signin"],
    ],
  ])(
    "%s: refused, counted %s",
    async (_case, password, again, reply, message, counts, expectedCalls) => {
      const calls: string[] = [];
      const result = await recoverByGoogle(
        [ownerLinked],
        password,
        again,
        () => {},
        relay(reply, calls),
        client,
      );
      expect(result).toEqual({ kind: "refused", message, counts });
      expect(calls).toEqual(expectedCalls);
    },
  );

  it("refuses without an OAuth client, before opening anything", async () => {
    const calls: string[] = [];
    const result = await recoverByGoogle(
      [ownerLinked],
      "abcd",
      "abcd",
      () => {},
      relay({ ok: true }, calls),
      null,
    );
    expect(result).toEqual({ kind: "refused", message: GOOGLE_NO_CONFIG, counts: false });
    expect(calls).toEqual([]);
  });
});
