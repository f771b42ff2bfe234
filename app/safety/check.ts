// The check every restore passes before anything can change: read the file, decrypt it, check
// its structure and fingerprint, and describe what it holds.
import { T } from "./texts";
import {
  type Counts,
  KNOWN_ALGORITHMS,
  algorithmOf,
  checkStructure,
  fingerprint,
  recordFaultOfText,
  unseal,
} from "./wrapper";

export interface Preview {
  /** The document text that a merge or replace applies. */
  readonly inner: string;
  /** "ok": a fingerprint was compared and matched; "none": only the structure was checked. */
  readonly sum: "ok" | "none";
  readonly encrypted: boolean;
  readonly counts: Counts;
  readonly source: string;
  /** Creation time of the file, when the wrapper has one. */
  readonly ts?: number;
}

export type CheckResult =
  | { readonly kind: "preview"; readonly preview: Preview }
  | { readonly kind: "password" }
  | { readonly kind: "refused"; readonly text: string };

type Rec = Record<string, unknown>;

const refused = (text: string): CheckResult => ({ kind: "refused", text });

export async function checkBeforeRestore(
  text: string,
  source: string,
  password?: string,
): Promise<CheckResult> {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return refused(T.unreadable);
  }
  const wrapper = value as Rec | null;
  if (wrapper && typeof wrapper === "object" && wrapper.kelvora === "backup") {
    const encrypted = wrapper.enc !== undefined;
    let inner: string;
    if (encrypted) {
      if (password === undefined) return { kind: "password" };
      const plain = await unseal(wrapper.enc, password);
      if (plain === undefined) return refused(T.wrongPassword);
      inner = plain;
    } else {
      if (typeof wrapper.data !== "string") return refused(T.damaged);
      inner = wrapper.data;
    }
    const counts = checkStructure(inner);
    if (!counts) return refused(recordFaultOfText(inner) || T.damaged);
    // A sum is worth its line only when it was compared with one made the same way.
    let sum: "ok" | "none" = "none";
    if (typeof wrapper.sum === "string") {
      const algorithm = algorithmOf(wrapper.sum);
      if ((KNOWN_ALGORITHMS as readonly string[]).includes(algorithm)) {
        const own = await fingerprint(inner);
        if (algorithmOf(own) === algorithm) {
          if (own !== wrapper.sum) return refused(T.sumFailed);
          sum = "ok";
        }
      }
    }
    const ts = typeof wrapper.ts === "number" ? wrapper.ts : undefined;
    return {
      kind: "preview",
      preview: { inner, sum, encrypted, counts, source, ...(ts !== undefined ? { ts } : {}) },
    };
  }
  const counts = checkStructure(text);
  if (!counts) return refused(recordFaultOfText(text) || T.notBackup);
  return {
    kind: "preview",
    preview: { inner: text, sum: "none", encrypted: false, counts, source },
  };
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** DD/MM/YYYY HH:MM in local time. */
export function dateTimeText(ms: number): string {
  const d = new Date(ms);
  return `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** The preview's lines, top to bottom. */
export function previewLines(preview: Preview, syncOn: boolean): string[] {
  const lines = [
    T.previewTitle,
    (preview.sum === "ok" ? T.sumOk : T.sumNone) + (preview.encrypted ? T.encryptedMark : ""),
    `${preview.counts.acc} حساب · ${preview.counts.mov} حركة · ${preview.counts.inv} صنف · ${preview.counts.doc} فاتورة`,
    T.source +
      preview.source +
      (preview.ts !== undefined ? T.madeAt + dateTimeText(preview.ts) : ""),
  ];
  if (syncOn) lines.push(T.syncOnNote);
  return lines;
}
