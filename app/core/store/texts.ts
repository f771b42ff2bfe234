// The store's own user-facing texts.

export const STORAGE_FULL = "مساحة التخزين على هذا الجهاز امتلأت. انسخ نسخة احتياطية أولا.";
export const RESTORE_TOO_BIG = "الحجم أكبر من المساحة المتاحة.";
export const BIN_RESTORE_FULL = "مساحة التخزين ممتلئة. اعمل نسخة احتياطية الأول.";

export const VERIFY_ACTION = "فحص سلامة البيانات";
export const VERIFY_UNAVAILABLE = "فحص السلامة غير متاح هنا.";

const MB = 1_048_576;

export interface VerifyFigures {
  readonly ok: boolean;
  readonly err?: string;
  readonly keys: number;
  readonly chunks: number;
  readonly bad: readonly string[];
  readonly usage?: number;
  /** The engine's status: small keys whose late write failed are held in the journal. */
  readonly engine?: { readonly held?: readonly string[] };
}

/** Small keys held in the journal because their localStorage write failed. */
export function heldText(held: readonly string[]): string {
  if (held.length === 0) return "";
  return ` ${held.length} بيان صغير ما اتكتبش في مساحة المتصفح (${held.slice(0, 3).join("، ")})، ومحفوظ في قاعدة البيانات لحد ما يتكتب: فضّي مساحة أو اعمل نسخة احتياطية.`;
}

/** The settings screen's answer to an integrity check; null means the check is not available. */
export function verifyText(report: VerifyFigures | null): string {
  // Without a database there is nothing the check could have looked at.
  if (!report || report.err !== undefined) return VERIFY_UNAVAILABLE;
  if (report.bad.length === 0) {
    const usage = ((report.usage ?? 0) / MB).toFixed(1);
    return (
      `البيانات سليمة: ${report.keys} ملف و${report.chunks} جزء اتفحصوا، والمساحة المستخدمة ${usage} ميجا.` +
      heldText(report.engine?.held ?? [])
    );
  }
  const first = report.bad.slice(0, 3).join("، ");
  return (
    `فيه ${report.bad.length} جزء تالف أو ناقص: ${first}. اعمل نسخة احتياطية واستعد من النسخة الأخيرة.` +
    heldText(report.engine?.held ?? [])
  );
}

/** Data size as shown in settings: MB with one decimal from 1 MB up, else whole KB (at least 1). */
export function sizeText(units: number): string {
  if (units >= MB) return `${(units / MB).toFixed(1)} ميجا`;
  return `${Math.max(1, Math.round(units / 1024))} كيلو`;
}
