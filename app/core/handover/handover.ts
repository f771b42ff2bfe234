// Hands a finished file to the desktop save dialog, the phone shell, the share sheet or a
// browser download, and prints the page.
import {
  type AndroidBridge,
  type DesktopExport,
  androidBridge,
  desktopExport,
  hostText,
} from "../bridge";
import { cleanFileName } from "../../export/cells";
import { BOM } from "../../export/spreadsheet";

export const MSG_SAVED = "تم حفظ الملف: ";
export const MSG_CANCELLED = "اتلغى الحفظ.";
export const MSG_SAVE_FAILED = "تعذر حفظ الملف.";

/** What the page can reach; read from the page at call time, replaced in tests. */
export interface HandoverEnv {
  readonly desktopExport?: DesktopExport;
  readonly android?: AndroidBridge;
  /** Shares a file through the browser, or answers false when the browser cannot share it. */
  readonly shareFile?: (file: File, title: string) => Promise<boolean>;
  readonly download: (name: string, blob: Blob) => void;
  readonly print: () => void;
  readonly log: (sentence: string) => void;
}

let activityLog: (sentence: string) => void = () => {};

/** The shell connects the activity log here once at start. */
export function setExportActivityLog(log: (sentence: string) => void): void {
  activityLog = log;
}

async function browserShare(file: File, title: string): Promise<boolean> {
  const nav = globalThis.navigator as Navigator | undefined;
  if (!nav || typeof nav.share !== "function" || typeof nav.canShare !== "function") return false;
  if (!nav.canShare({ files: [file] })) return false;
  await nav.share({ files: [file], title });
  return true;
}

function browserDownload(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Revoking at once can cancel the download in some browsers.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export function pageHandover(): HandoverEnv {
  return {
    desktopExport: desktopExport(),
    android: androidBridge(),
    shareFile: browserShare,
    download: browserDownload,
    print: () => globalThis.print(),
    log: (sentence) => activityLog(sentence),
  };
}

/** A share the user closed; every other rejection is a failure. */
export function isCancelledShare(error: unknown): boolean {
  return error instanceof Error && error.name === "AbortError";
}

/**
 * The desktop host answers a path, or the empty text when the dialog was cancelled; anything
 * else (no text at all, a rejected call) is a failed save and must not read as a cancel.
 */
export type DesktopResult = { saved: string } | "cancelled" | "failed";

export async function callDesktopExport(
  exporter: DesktopExport,
  name: string,
  data: string,
): Promise<DesktopResult> {
  const answer = await hostText(exporter, [name, data]);
  if (!answer.ok) return "failed";
  return answer.text === "" ? "cancelled" : { saved: answer.text };
}

function logQuietly(env: HandoverEnv, sentence: string): void {
  try {
    env.log(sentence);
  } catch {
    // A failure to log never stops the file from leaving.
  }
}

/** Saves a text file; answers the message to show, "" when handed over without a path. */
export async function saveFile(
  name: string,
  mediaType: string,
  text: string,
  env: HandoverEnv = pageHandover(),
): Promise<string> {
  const fileName = cleanFileName(name);
  try {
    if (env.desktopExport) {
      const result = await callDesktopExport(env.desktopExport, fileName, text);
      if (result === "cancelled") return MSG_CANCELLED;
      if (result === "failed") return MSG_SAVE_FAILED;
      return MSG_SAVED + result.saved;
    }
    if (env.android) {
      env.android.save(fileName, mediaType, text);
      return "";
    }
    env.download(fileName, new Blob([text], { type: mediaType }));
    return "";
  } catch {
    return MSG_SAVE_FAILED;
  }
}

/** Shares a text file, falling back to saving it; "" when shared or cancelled. */
export async function shareFile(
  name: string,
  mediaType: string,
  text: string,
  env: HandoverEnv = pageHandover(),
): Promise<string> {
  const fileName = cleanFileName(name);
  logQuietly(env, (/backup/i.test(fileName) ? "نسخة احتياطية: " : "تصدير ملف: ") + fileName);
  try {
    if (env.android?.share) {
      env.android.share(fileName, mediaType, text);
      return "";
    }
    if (env.shareFile) {
      // Shared files carry a byte-order mark; a CSV that already has one must not get a second,
      // which would stick to its first cell.
      const content = text.startsWith(BOM) ? text : BOM + text;
      const file = new File([content], fileName, { type: mediaType });
      if (await env.shareFile(file, fileName)) return "";
    }
  } catch (error) {
    if (isCancelledShare(error)) return "";
  }
  return saveFile(fileName, mediaType, text, env);
}

/** Prints through the phone shell when it can, else the page's own print. */
export function printPage(title: string, env: HandoverEnv = pageHandover()): void {
  try {
    if (env.android?.print) {
      env.android.print(title);
      return;
    }
  } catch {
    // fall back to the page print below
  }
  env.print();
}
