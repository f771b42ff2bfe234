// Every button of the application passes through these rules: buttons that delete or edit
// are not shown to a user without the deletion permission, and a button that deletes or
// clears asks for the delete PIN before it acts.

/** True when the button must be hidden from a user without "del". */
export function editsOrDeletes(text: string): boolean {
  const trimmed = text.trim();
  return (
    text.includes("حذف") ||
    text.includes("احذف") ||
    trimmed.startsWith("تعديل") ||
    text.includes("حفظ التعديل")
  );
}

/** Section titles hidden from a user without "del". */
export function hiddenSection(title: string): boolean {
  return title.trim() === "حذف العميل";
}

// "مسح" also means scanning; scanning with the camera or a barcode is no deletion. Clearing
// the filters of a list or one cell of a workbook being typed destroys no stored data either.
const NOT_CLEARING = /مسح\s*(بالكاميرا|الباركود|باركود|الترشيحات|الخلية)/g;

/** True when pressing the button must first pass the delete PIN check. */
export function needsDeleteCheck(text: string): boolean {
  if (text.includes("سجل الحذف")) return false;
  if (text.includes("حذف") || text.includes("احذف")) return true;
  return text.replace(NOT_CLEARING, "").includes("مسح");
}

export type DeleteCheck = () => Promise<boolean>;

// No PIN set means the check passes at once; the delete-PIN work installs the real check.
let deleteCheck: DeleteCheck = () => Promise.resolve(true);

/** Installs the delete PIN check that guarded buttons run. */
export function setDeleteCheck(check: DeleteCheck): void {
  deleteCheck = check;
}

/** Runs the delete PIN check; false when it fails or throws. */
export async function runDeleteCheck(): Promise<boolean> {
  try {
    return await deleteCheck();
  } catch {
    return false;
  }
}
