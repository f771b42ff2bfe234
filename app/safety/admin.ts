// The administration screen's tiles: every screen that keeps the system itself in order, in
// one place, with the backup tile saying how old the last backup file is.

/** The screens the administration screen offers, in its order, each with a short hint. */
export const ADMIN_TILES: readonly { readonly id: string; readonly hint: string }[] = [
  { id: "backup", hint: "" },
  { id: "usr", hint: "مين يدخل البرنامج وبيقدر يعمل إيه" },
  { id: "sync", hint: "نفس البيانات على الموبايل والكمبيوتر" },
  { id: "hc", hint: "فحص البيانات وإصلاح المشاكل" },
  { id: "act", hint: "كل اللي اتعمل ومين عمله" },
  { id: "aud", hint: "كل حذف وإلغاء وسببه" },
  { id: "bin", hint: "استرجاع اللي اتحذف" },
  { id: "upd", hint: "نسخة البرنامج والتحديثات" },
  { id: "set", hint: "العملات والشركة والفروع" },
];

export const BACKUP_TILE_TITLE = "نسخة احتياطية واسترجاع";
export const BACKUP_NOW = "اعمل نسخة احتياطية دلوقتي";

/** The backup tile's status line; `days` is 999 when no backup file was ever made. */
export function backupTileStatus(days: number): { text: string; warn: boolean } {
  if (days >= 999) return { text: "لسه ما عملتش نسخة ملف. اعمل واحدة دلوقتي", warn: true };
  if (days <= 0) return { text: "آخر نسخة ملف: النهاردة", warn: false };
  return { text: `آخر نسخة ملف من ${days} يوم`, warn: days > 3 };
}
