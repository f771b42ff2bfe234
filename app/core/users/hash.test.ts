import { describe, expect, it } from "vitest";
import {
  emailHash,
  newRecoveryCode,
  normaliseCode,
  pinHash,
  recoveryHash,
  secretHash,
} from "./hash";

// Expected values computed independently with Python's hashlib:
//   def h(secret, salt):
//       a = salt + "|" + secret
//       for _ in range(3000):
//           a = hashlib.sha256((a + salt + secret).encode("utf-8")).hexdigest()
//       return a
describe("the stretched hash", () => {
  it.each([
    [
      "an Arabic password",
      () => secretHash("كلمة-سر1", "00112233445566778899aabb"),
      "eaa7b81857fd5682d4408966889fb5406ebaeac34a593620879ff7bb2cd576b5",
    ],
    [
      // h("ABCD2345EFGH", "rec-u-0a1b2c3d4e5f")
      "a recovery code typed in lower case with spaces",
      () => recoveryHash(" abcd 2345-efgh ", "u-0a1b2c3d4e5f"),
      "a2e19d2298b1aa9b9e401226bd222257897d92a68f42cba26237f73585f9fd5b",
    ],
    [
      // h("dp|4821", "ffeeddccbbaa998877665544")
      "a delete PIN",
      () => pinHash("4821", "ffeeddccbbaa998877665544"),
      "31b65beeeae93daf83d8fa831de2cb32e4c8710b3f38dd8586ee125ff96352a3",
    ],
  ])("matches the independent value for %s", (_case, compute, expected) => {
    expect(compute()).toBe(expected);
  });

  it("hashes a linked e-mail trimmed and lower-cased, salted with the user id", () => {
    expect(emailHash("  Owner@Example.COM ", "u-1")).toBe(emailHash("owner@example.com", "u-1"));
    expect(emailHash("owner@example.com", "u-1")).not.toBe(emailHash("owner@example.com", "u-2"));
  });

  it("writes recovery codes that survive their own normalisation", () => {
    const code = newRecoveryCode();
    expect(code).toMatch(/^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
    expect(normaliseCode(code.toLowerCase().replace(/-/g, " "))).toBe(code.replace(/-/g, ""));
  });
});
