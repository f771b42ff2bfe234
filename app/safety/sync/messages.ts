// What the synchronisation tells the user: the relay's error codes as sentences, and the
// fixed texts of the run and of the sign-in.
import { signInErrorText } from "../../core/users/google";

/** Every run stops with this while the device keeps an archive of old ledger years. */
export const ARCHIVE_STOP = "المزامنة موقوفة لأن فيه أرشيف على الجهاز ده. رجّع الأرشيف الأول.";
/** The error text of a Drive file the reader refuses; shown through the message table. */
export const DAMAGED_FILE = "ملف المزامنة على Drive تالف";
/** The error text of a merged result that would not fit in this device's storage. */
export const TOO_BIG = "الحجم أكبر من المساحة المتاحة";

export const SIGNIN_WAIT = "اتفتحت صفحة جوجل. سجّل الدخول ووافق، وبعدين ارجع هنا.";

/** The message for a failed run or sign-in. */
export function syncMessage(err: string): string {
  return signInErrorText(err);
}

/** The message for a failed completion by pasted address. */
export function pasteMessage(err: string): string {
  if (err === "bad_link") {
    return "الرابط مش مظبوط. انسخ الرابط كله من شريط العنوان بعد ما جوجل يرجّعك، لازم فيه code=.";
  }
  if (err === "no_pending" || err === "pending_old") {
    return "ابدأ تسجيل الدخول من الأول (الزر اللي فوق) وبعدين الصق الرابط خلال 10 دقايق.";
  }
  return syncMessage(err);
}

/** A sign-in message followed by the relay's diagnosis, when it gave one. */
export function withDiagnosis(message: string, diag: unknown): string {
  if (typeof diag !== "string" || diag === "") return message;
  return message + " [تشخيص: " + diag + "]";
}
