// Shares or saves a finished PDF through whichever host the page runs in.
import { base64FromBytes } from "../../export/base64";
import { cleanFileName } from "../../export/cells";
import {
  type HandoverEnv,
  MSG_CANCELLED,
  callDesktopExport,
  isCancelledShare,
  pageHandover,
} from "./handover";

export const MSG_PDF_SAVED = "تم حفظ ملف PDF: ";
export const MSG_SHARE_FAILED = "تعذرت المشاركة.";

const PDF = "application/pdf";
const PDF_BASE64 = "application/pdf;base64";

export async function sharePdf(
  name: string,
  bytes: Uint8Array,
  title: string,
  env: HandoverEnv = pageHandover(),
): Promise<string> {
  const fileName = cleanFileName(name);
  try {
    env.log("تصدير ملف PDF: " + title);
  } catch {
    // A failure to log never stops the file from leaving.
  }
  try {
    if (env.android?.share) {
      env.android.share(fileName, PDF_BASE64, base64FromBytes(bytes));
      return "";
    }
    if (env.shareFile) {
      const file = new File([bytes as Uint8Array<ArrayBuffer>], fileName, { type: PDF });
      if (await env.shareFile(file, title)) return "";
    }
    if (env.desktopExport) {
      const data = "base64:" + base64FromBytes(bytes);
      const result = await callDesktopExport(env.desktopExport, fileName, data);
      if (result === "cancelled") return MSG_CANCELLED;
      if (result === "failed") return MSG_SHARE_FAILED;
      return MSG_PDF_SAVED + result.saved;
    }
    if (env.android) {
      env.android.save(fileName, PDF_BASE64, base64FromBytes(bytes));
      return "";
    }
    env.download(fileName, new Blob([bytes as Uint8Array<ArrayBuffer>], { type: PDF }));
    return "";
  } catch (error) {
    return isCancelledShare(error) ? "" : MSG_SHARE_FAILED;
  }
}

/**
 * Paints a PDF and shares it. A painting failure (no canvas, a page that cannot be encoded)
 * ends with "تعذرت المشاركة." like a failed share, and nothing is shared or logged.
 */
export async function paintAndSharePdf(
  paint: () => Promise<Uint8Array>,
  name: string,
  title: string,
  env?: HandoverEnv,
): Promise<string> {
  let bytes: Uint8Array;
  try {
    bytes = await paint();
  } catch {
    return MSG_SHARE_FAILED;
  }
  return sharePdf(name, bytes, title, env);
}
