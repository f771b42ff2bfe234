import { defineConfig } from "vitest/config";

// The app in WebKitGTK: the test build of the host driven through WebKitWebDriver. Each test
// starts the host itself, so there is no shared set-up; files run one after another because
// every copy of the host takes the same port.
export default defineConfig({
  test: {
    include: ["e2e-webkit/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 60_000,
  },
});
