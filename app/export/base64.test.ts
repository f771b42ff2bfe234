import { describe, expect, it } from "vitest";
import { base64FromBytes } from "./base64";

function pseudoRandomBytes(length: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let seed = 12345;
  for (let i = 0; i < length; i++) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    bytes[i] = seed >>> 24;
  }
  return bytes;
}

describe("base64FromBytes", () => {
  // Lengths around the old 32,768-byte chunk size and past several chunks.
  it.each([0, 1, 2, 3, 32_767, 32_768, 32_769, 24_576, 24_577, 200_001])(
    "round-trips %i bytes exactly",
    (length) => {
      const bytes = pseudoRandomBytes(length);
      const text = base64FromBytes(bytes);
      expect(text).toBe(Buffer.from(bytes).toString("base64"));
      expect(text.slice(0, -2)).not.toContain("=");
      // Compared as buffers: an element-by-element deep equal of 200,001 bytes is needlessly slow.
      expect(Buffer.from(text, "base64").equals(Buffer.from(bytes))).toBe(true);
    },
  );
});
