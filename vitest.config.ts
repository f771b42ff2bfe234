import { defineConfig } from "vitest/config";

export default defineConfig({
  define: {
    __KELVORA_OAUTH_CID__: JSON.stringify(""),
    __KELVORA_OAUTH_SEC__: JSON.stringify(""),
    __KELVORA_APP_VC__: "188",
  },
  test: {
    include: ["app/**/*.test.{ts,tsx}", "scripts/**/*.test.ts"],
    environment: "node",
    // A loaded 2-core CI machine runs the heavier tables slowly; the limit only catches hangs.
    testTimeout: 30_000,
  },
});
