// The backup screen's computed lines: status, ages, sizes and the data check.
import { dateTimeText } from "./check";
import { type BackupMeta, daysSinceFile } from "./points";

export function whenText(ms: number): string {
  return ms ? dateTimeText(ms) : "لسه ما اتعملتش";
}

export function ageText(ms: number, now: number): string {
  const minutes = Math.floor((now - ms) / 60_000);
  if (minutes < 1) return "دلوقتي";
  if (minutes < 60) return `من ${minutes} دقيقة`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `من ${hours} ساعة`;
  return `من ${Math.floor(hours / 24)} يوم`;
}

export interface StatusHeader {
  readonly tone: "error" | "warn" | "ok";
  readonly title: string;
  readonly lines: readonly string[];
}

export function statusHeader(meta: BackupMeta, now: number): StatusHeader {
  const days = daysSinceFile(meta, now);
  const fileLine =
    "آخر نسخة ملف: " +
    whenText(meta.file) +
    (meta.file ? " (" + ageText(meta.file, now) + ")" : "");
  const lines = [fileLine, "آخر نقطة داخل البرنامج: " + whenText(meta.snap)];
  if (!meta.file) return { tone: "error", title: "ما فيش نسخة ملف لحد دلوقتي", lines };
  if (days > 7) return { tone: "warn", title: "محتاج نسخة جديدة", lines };
  return { tone: "ok", title: "بياناتك محمية", lines };
}

/** A point's or data's size: MB with one decimal from 1,048,576 up, else KB with one decimal. */
export function pointSizeText(units: number): string {
  return units >= 1_048_576
    ? (units / 1_048_576).toFixed(1) + " MB"
    : (units / 1024).toFixed(1) + " KB";
}

/** The backup's size in the speed section: whole KB under one MB (at least 1), else MB. */
export function backupSizeText(units: number): string {
  const mb = units / 1_048_576;
  return mb < 1 ? Math.max(1, Math.round(mb * 1024)) + " KB" : mb.toFixed(1) + " MB";
}

export function speedLevel(entries: number): string {
  if (entries < 50_000) return "سريع: الحجم ده مريح للموبايل.";
  if (entries < 150_000) {
    return "قرّب من الحد المريح: ممكن تحس ببطء في الفتح والبحث. اعمل نسخة ملف وخلي بالك من الحجم.";
  }
  return "كبير على الموبايل: ممكن البرنامج يبطأ أو يقفل لو الجهاز ضعيف. اعمل نسخة ملف دلوقتي وكلّمنا قبل ما تكمل.";
}

/** Repeated party ids and entries without a finite debit or credit, from the document. */
export function dataCheckText(documentText: string): string {
  try {
    const doc = JSON.parse(documentText) as { customers?: unknown };
    const parties = Array.isArray(doc.customers) ? doc.customers : [];
    const seen = new Set<unknown>();
    let duplicates = 0;
    let entries = 0;
    let bad = 0;
    for (const party of parties as { id?: unknown; e?: unknown }[]) {
      if (seen.has(party.id)) duplicates += 1;
      seen.add(party.id);
      for (const entry of Array.isArray(party.e) ? (party.e as Record<string, unknown>[]) : []) {
        entries += 1;
        if (
          !Number.isFinite(Number(entry.db ?? NaN)) ||
          !Number.isFinite(Number(entry.cr ?? NaN))
        ) {
          bad += 1;
        }
      }
    }
    if (duplicates === 0 && bad === 0) {
      return `✓ البيانات سليمة: ${parties.length} حساب و ${entries} حركة، لا يوجد تكرار ولا قيم تالفة.`;
    }
    return `⚠ لقينا ${duplicates} حساب مكرر و ${bad} حركة بقيمة غير سليمة من ${entries} حركة.`;
  } catch {
    return "⚠ تعذر فحص البيانات.";
  }
}
