import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

export default tseslint.config(
  { ignores: ["node_modules", ".tools", "build", "build-test", "web", "web-test", "test-results"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  {
    // The import graph runs one way: business modules register with core, never the reverse.
    files: ["app/core/**/*.{ts,tsx}", "app/export/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/accounts", "**/accounts/**", "**/money", "**/money/**"],
              message:
                "core and export never import a business module; register with core instead.",
            },
            {
              group: ["**/stock", "**/stock/**", "**/safety", "**/safety/**"],
              message:
                "core and export never import a business module; register with core instead.",
            },
            {
              group: ["**/assistant", "**/assistant/**", "**/business", "**/business/**"],
              message:
                "core and export never import a business module; register with core instead.",
            },
            {
              group: ["**/testing/**"],
              message: "the browser tests' probes never reach the product.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["**/*.{js,mjs}"],
    languageOptions: { globals: { ...globals.node } },
  },
);
