// English mode translates the application's Arabic phrases as they appear on the page. A text
// is translated whole, by a pattern, or phrase by phrase; a text that would keep any Arabic is
// left exactly as it was, so a half-translated label never shows.
import { latinDigits } from "../values";

const ARABIC = /[\u0600-\u06FF]/;
const CACHE_LIMIT = 6000;

export function hasArabic(text: string): boolean {
  return ARABIC.test(text);
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** Arabic-Indic and Persian digits, the Arabic decimal sign and thousands sign as Latin. */
export function latinNumbers(text: string): string {
  return latinDigits(text).replace(/٫/g, ".").replace(/٬/g, ",");
}

export type Translate = (text: string) => string;

/** A translator over a dictionary of Arabic phrases; patterns carry "{}" for any text. */
export function makeTranslator(dictionary: Readonly<Record<string, string>>): Translate {
  // The pattern with the most literal text is tried first, so "{} ج له" wins over "{} له"
  // whatever order the dictionary lists them in.
  const patterns = Object.entries(dictionary)
    .filter(([ar]) => ar.includes("{}"))
    .sort((a, b) => b[0].replace(/\{\}/g, "").length - a[0].replace(/\{\}/g, "").length)
    .map(([ar, en]) => ({
      re: new RegExp("^" + ar.split("{}").map(escapeRegExp).join("(.+?)") + "$", "s"),
      parts: en.split("{}"),
    }));
  const phrases = Object.entries(dictionary)
    .filter(([ar]) => !ar.includes("{}") && ar.length >= 2)
    .sort((a, b) => b[0].length - a[0].length)
    .map(([ar, en]) => ({
      re: new RegExp(`(?<![\\u0600-\\u06FF])${escapeRegExp(ar)}(?![\\u0600-\\u06FF])`, "g"),
      en,
    }));
  const cache = new Map<string, string>();

  const attempt = (text: string): string => {
    const direct = dictionary[text];
    if (direct !== undefined) return direct;
    for (const { re, parts } of patterns) {
      const match = re.exec(text);
      if (!match) continue;
      let out = parts[0] ?? "";
      for (let i = 1; i < parts.length; i++) out += (match[i] ?? "") + parts[i];
      return out;
    }
    let out = text;
    for (const { re, en } of phrases) {
      if (!hasArabic(out)) break;
      out = out.replace(re, en);
    }
    return out;
  };

  return (text) => {
    const cached = cache.get(text);
    if (cached !== undefined) return cached;
    const trimmed = text.trim();
    let result = text;
    if (trimmed && hasArabic(trimmed)) {
      let translated = attempt(latinNumbers(trimmed));
      if (hasArabic(translated)) translated = attempt(trimmed);
      if (!hasArabic(translated)) {
        const start = text.indexOf(trimmed);
        result = text.slice(0, start) + translated + text.slice(start + trimmed.length);
      }
    }
    if (cache.size >= CACHE_LIMIT) cache.clear();
    cache.set(text, result);
    return result;
  };
}
