// Normalised forms of Arabic text used for matching and searching names. Each key exists for
// its own users, so the three differ slightly on purpose (which marks and letters they fold).
import { latinDigits } from "./values";

/** Party search, item matching, fuzzy scores. */
export function nameKey(text: string): string {
  return text
    .replace(/[\u064B-\u065F\u0640]/g, "")
    .replace(/[أإآ]/g, "ا")
    .replace(/ى/g, "ي")
    .replace(/ة/g, "ه")
    .replace(/\s+/g, " ")
    .trim()
    .toLowerCase();
}

/** Screen search, activity and bin filters, drug catalogue. */
export function searchKey(text: string): string {
  return latinDigits(
    text
      .toLowerCase()
      .replace(/[\u064B-\u0652\u0640]/g, "")
      .replace(/[أإآٱ]/g, "ا")
      .replace(/ى/g, "ي")
      .replace(/ة/g, "ه")
      .replace(/ؤ/g, "و")
      .replace(/ئ/g, "ي"),
  )
    .replace(/\s+/g, " ")
    .trim();
}

/** General search screen and duplicate detection; inner spaces stay as typed. */
export function matchKey(text: string): string {
  return latinDigits(
    text
      .replace(/[\u064B-\u065F\u0670\u0640]/g, "")
      .replace(/[أإآٱ]/g, "ا")
      .replace(/ى/g, "ي")
      .replace(/ة/g, "ه"),
  )
    .toLowerCase()
    .trim();
}

const nameCollator = new Intl.Collator("ar", { sensitivity: "base", numeric: true });

/** Name order: Arabic collation, base letters only, digit runs compared as numbers. */
export function compareNames(a: string, b: string): number {
  return nameCollator.compare(a, b);
}
