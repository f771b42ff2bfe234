// The choices the appearance screen offers, with their Arabic names, and the rule for the
// new-look banner on the dashboard.
import type { Prefs } from "./theme";

export const GLOW_SEEN_KEY = "kv.glow.seen";

export const LOOK_NAMES: Readonly<Record<string, string>> = {
  orig: "الأصلي",
  clean: "نظيف",
  glass: "زجاجي",
  navy: "كحلي رسمي",
  formal: "رسمي",
  warm: "دافئ",
  cream: "كريمي",
  glow: "مشرق",
  sage: "مريمية",
};

export interface FontChoice {
  readonly key: string;
  readonly name: string;
  readonly use: "b" | "d";
}

export const FONT_CHOICES: readonly FontChoice[] = [
  { key: "s", name: "الأساسي", use: "b" },
  { key: "k", name: "كوفي عصري", use: "b" },
  { key: "n", name: "نسخ هادئ", use: "b" },
  { key: "a", name: "أميري كلاسيكي", use: "b" },
  { key: "r", name: "رقعة مزخرف", use: "d" },
  { key: "e", name: "كوفي هندسي", use: "d" },
  { key: "l", name: "عريض للعناوين", use: "d" },
];

/** The banner shows until it was answered, and not while one of the new looks is chosen. */
export function showsGlowBanner(prefs: Prefs, seen: string | null): boolean {
  return prefs.look !== "glow" && prefs.look !== "sage" && seen !== "1";
}

/** The record with one field changed; a font back to the default is left out. */
export function withPref<K extends keyof Prefs>(prefs: Prefs, key: K, value: Prefs[K]): Prefs {
  const next: Record<string, unknown> = { ...prefs, [key]: value };
  if (key === "fnt" && (value === "s" || value === undefined)) delete next.fnt;
  return next as unknown as Prefs;
}
