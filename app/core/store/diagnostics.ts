// A diagnostic handle on the store for the browser tests and for inspection from the console.

import { LARGE_KEYS } from "./catalogue";
import { chunkHash, sizeEstimate } from "./chunks";
import * as engine from "./engine";
import { verifyText } from "./texts";

export const storeDiagnostics = {
  ...engine,
  chunkHash,
  sizeEstimate,
  verifyText,
  LARGE_KEYS,
};

export type StoreDiagnostics = typeof storeDiagnostics;

export function installStoreDiagnostics(): void {
  (window as unknown as { __kvStore?: StoreDiagnostics }).__kvStore = storeDiagnostics;
}
