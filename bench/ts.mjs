// Runs a TypeScript bench module through Vite's module runner and calls its main().
//   node bench/ts.mjs bench/crash-trial.ts
import { runnerImport } from "vite";

const file = process.argv[2];
if (!file) {
  console.error("usage: node bench/ts.mjs <module.ts>");
  process.exit(2);
}
const { module } = await runnerImport(file);
await module.main();
