// The shell's door to persisted data: the keyed store, plus two small JSON helpers over its
// raw accessors.
import { rawGet, rawSet } from "../store";

export {
  openKey,
  rawDel,
  rawGet,
  rawSet,
  useStoreKey,
  type KeyHandle,
  type KeySnapshot,
  type KeyStatus,
  type SetValue,
} from "../store";

/** Reads a JSON key directly; undefined when missing or unreadable. */
export function readJson(name: string): unknown {
  const text = rawGet(name);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function writeJson(name: string, value: unknown): boolean {
  return rawSet(name, JSON.stringify(value) ?? "null");
}
