import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

// The feature folders of app/ from the bottom up. A folder imports only folders on lower rows;
// folders on one row never import each other. Business folders reach a screen or a list of a
// lower folder through the registries there (core's screens, slots, find groups; the ledger's
// entry parts and add-ons), never the other way.
const LAYERS = [
  ["export"],
  ["core"],
  ["readers"],
  ["accounts"],
  ["money"],
  ["stock"],
  ["dues", "cheques", "cashier"],
  ["documents"],
  ["treasury"],
  ["safety"],
  ["business"],
];

const PRODUCT = LAYERS.flat();

function folderPattern(folders) {
  return "^(\\.\\./)+(" + folders.join("|") + ")(/|$)";
}

const PROBES = {
  regex: folderPattern(["testing"]),
  message: "the browser tests' probes never reach the product.",
};

/** Per folder: no folder of its own row or a higher one, and never the test probes. */
function layerRules() {
  const folderRules = LAYERS.flatMap((row, level) =>
    row.map((folder) => ({
      files: [`app/${folder}/**/*.{ts,tsx}`],
      ignores: ["**/*.test.{ts,tsx}"],
      rules: {
        "no-restricted-imports": [
          "error",
          {
            patterns: [
              {
                regex: folderPattern(
                  LAYERS.slice(level)
                    .flat()
                    .filter((f) => f !== folder),
                ),
                message: `${folder} imports only the folders below it (the layer table in README.md); reach a higher folder through a registry.`,
              },
              PROBES,
            ],
          },
        ],
      },
    })),
  );
  // Tests may join folders to check them together, but never reach the probes either.
  const testRule = {
    files: PRODUCT.map((folder) => `app/${folder}/**/*.test.{ts,tsx}`),
    rules: { "no-restricted-imports": ["error", { patterns: [PROBES] }] },
  };
  return [...folderRules, testRule];
}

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
  ...layerRules(),
  {
    files: ["**/*.{js,mjs}"],
    languageOptions: { globals: { ...globals.node } },
  },
);
