// Recovery and linking through the administrator's Google account: the host's sign-in
// returns the account's e-mail, whose hash the administrator's record keeps.
import { type DriveReply, driveCall, hasDriveRelay } from "../bridge";
import { OAUTH_CLIENT } from "../oauth";
import { readJson } from "../shell/storage";
import { emailHash } from "./hash";
import { type UserRecord, PASSWORDS_DIFFER, maskEmail, matchEmail, recovered } from "./users";

export const GOOGLE_SHORT_PASSWORD = "اكتب الباسورد الجديد الأول (4 على الأقل).";
export const GOOGLE_NO_CONFIG = "بيانات جوجل مش متاحة على الجهاز ده.";
export const GOOGLE_WAIT = "اتفتحت صفحة جوجل. سجّل الدخول وارجع هنا.";
export const GOOGLE_NOT_LINKED = "حساب جوجل ده مش المربوط بالمدير.";
export const LINK_NO_CONFIG = "ادخل بيانات جوجل في شاشة المزامنة الأول.";
export const LINK_WAIT = "اتفتحت صفحة جوجل. سجّل الدخول بالحساب اللي عايز تسترجع بيه.";

/** Sign-in errors as the user reads them. */
export function signInErrorText(err: string): string {
  if (err === "missing_config") return "ادخل Client ID وClient secret الأول.";
  if (err === "signed_out") return "لازم تسجل الدخول بجوجل تاني.";
  if (err === "denied") return "ما تمش تسجيل الدخول.";
  if (err === "timeout") return "انتهى الوقت. جرب تاني.";
  if (err === "access_denied") return "جوجل رفض الدخول. اتأكد إن إيميلك مضاف كمستخدم تجريبي.";
  if (err.startsWith("drive_403"))
    return "جوجل رفض الوصول للمساحة. اتأكد إن Google Drive API متفعل في المشروع.";
  return "تعذرت المزامنة (" + err + ").";
}

export interface GoogleClient {
  readonly cid: string;
  readonly sec: string;
}

/** The OAuth client: built in, else the one typed in the synchronisation settings. */
export function googleClient(): GoogleClient | null {
  if (OAUTH_CLIENT.cid && OAUTH_CLIENT.sec) return OAUTH_CLIENT;
  const meta = readJson("acct.meta.v1") as { cid?: unknown; sec?: unknown } | undefined;
  const cid = typeof meta?.cid === "string" ? meta.cid : "";
  const sec = typeof meta?.sec === "string" ? meta.sec : "";
  return cid && sec ? { cid, sec } : null;
}

export type Relay = (
  operation: string,
  args?: Readonly<Record<string, string>>,
) => Promise<DriveReply>;

export function googleAvailable(): boolean {
  return hasDriveRelay();
}

/** The signed-in e-mail, or the error text to show. */
export async function signedInEmail(
  client: GoogleClient,
  relay: Relay = driveCall,
): Promise<{ email: string } | { error: string }> {
  const reply = await relay("signin", { cid: client.cid, sec: client.sec });
  if (!reply.ok) return { error: signInErrorText(reply.err) };
  const email = typeof reply.email === "string" ? reply.email : "";
  if (reply.signed !== true || !email) return { error: signInErrorText("denied") };
  return { email };
}

export type GoogleRecovery =
  | { readonly kind: "refused"; readonly message: string; readonly counts: boolean }
  | { readonly kind: "recovered"; readonly user: UserRecord; readonly code: string };

/** Recovery through the linked account, after the checks of the new password. */
export async function recoverByGoogle(
  users: readonly UserRecord[],
  password: string,
  again: string,
  onWaiting: (text: string) => void,
  relay: Relay = driveCall,
  client: GoogleClient | null = googleClient(),
): Promise<GoogleRecovery> {
  if (password.length < 4)
    return { kind: "refused", message: GOOGLE_SHORT_PASSWORD, counts: false };
  if (password !== again) return { kind: "refused", message: PASSWORDS_DIFFER, counts: false };
  if (!client) return { kind: "refused", message: GOOGLE_NO_CONFIG, counts: false };
  onWaiting(GOOGLE_WAIT);
  const signed = await signedInEmail(client, relay);
  if ("error" in signed) return { kind: "refused", message: signed.error, counts: false };
  const admin = matchEmail(users, signed.email);
  if (!admin) {
    await relay("signout");
    return { kind: "refused", message: GOOGLE_NOT_LINKED, counts: true };
  }
  const next = recovered(admin, password);
  return { kind: "recovered", user: next.user, code: next.code };
}

/** The administrator linked to an e-mail (hash and masked form). */
export function linked(user: UserRecord, email: string): UserRecord {
  return { ...user, g: emailHash(email, user.id), gm: maskEmail(email) };
}

export function unlinked(user: UserRecord): UserRecord {
  const { g, gm, ...rest } = user;
  void g;
  void gm;
  return rest;
}
