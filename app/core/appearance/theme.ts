// Appearance: reading the preference record and applying it to the page as document
// attributes and the five colour variables every component's colours come from.

export const PREFS_KEY = "kv-prefs-v1";
export const PREFS_EVENT = "kv-prefs";

export interface Palette {
  readonly name: string;
  readonly g: string;
  readonly gd: string;
  readonly gl: string;
  readonly au: string;
  readonly al: string;
}

export const BASE_THEME = "base";

export const THEMES: Readonly<Record<string, Palette>> = {
  base: {
    name: "الأساسي (الأخضر والذهبي)",
    g: "#0f5f52",
    gd: "#083f37",
    gl: "#e6f0ed",
    au: "#c99a2e",
    al: "#fbf3df",
  },
  navy: { name: "كحلي", g: "#1f3a5f", gd: "#122540", gl: "#e7edf5", au: "#c8963e", al: "#f9f1e2" },
  plum: {
    name: "برقوقي",
    g: "#5b2a5e",
    gd: "#3b173d",
    gl: "#f1e8f1",
    au: "#d08c3a",
    al: "#fbf0e1",
  },
  teal: {
    name: "فيروزي",
    g: "#0e6e7a",
    gd: "#084a52",
    gl: "#e3f1f3",
    au: "#e0a33b",
    al: "#fcf2df",
  },
  brick: { name: "طوبي", g: "#8a3b2a", gd: "#5e2519", gl: "#f6e9e5", au: "#b58a2e", al: "#f8f0dc" },
  slate: {
    name: "رمادي",
    g: "#394a59",
    gd: "#232f3a",
    gl: "#e9edf1",
    au: "#b88a3b",
    al: "#f7efe0",
  },
};

export const LOOKS = ["clean", "glass", "navy", "formal", "warm", "cream", "glow", "sage", "orig"];
export const FONTS = ["s", "k", "n", "a", "r", "e", "l"];

export interface Prefs {
  readonly theme: string;
  readonly dark: "auto" | "light" | "dark";
  readonly off: Readonly<Record<string, boolean>>;
  readonly dens: "compact" | "normal";
  readonly cc: string;
  readonly ca: string;
  readonly look: string;
  readonly fnt?: string;
  readonly bar?: readonly string[];
  readonly tl?: readonly string[];
}

export const DEFAULT_PREFS: Prefs = {
  theme: BASE_THEME,
  dark: "light",
  off: {},
  dens: "normal",
  cc: "",
  ca: "",
  look: "orig",
};

const HEX = /^#[0-9a-fA-F]{6}$/;

function textList(value: unknown, max: number): string[] | undefined {
  if (!Array.isArray(value) || !value.every((x) => typeof x === "string")) return undefined;
  return value.slice(0, max) as string[];
}

/** Reads the stored record field by field; every invalid field takes its default. */
export function readPrefs(text: string | null): Prefs {
  let raw: Record<string, unknown> = {};
  try {
    const parsed = text === null ? null : (JSON.parse(text) as unknown);
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) {
      raw = parsed as Record<string, unknown>;
    }
  } catch {
    // unreadable: all defaults
  }
  const off: Record<string, boolean> = {};
  if (raw.off && typeof raw.off === "object" && !Array.isArray(raw.off)) {
    for (const [id, hidden] of Object.entries(raw.off)) if (hidden === true) off[id] = true;
  }
  const theme =
    typeof raw.theme === "string" && (raw.theme === "custom" || raw.theme in THEMES)
      ? raw.theme
      : BASE_THEME;
  const bar = textList(raw.bar, 5);
  const tl = textList(raw.tl, 40);
  return {
    theme,
    dark: raw.dark === "auto" || raw.dark === "dark" ? raw.dark : "light",
    off,
    dens: raw.dens === "compact" ? "compact" : "normal",
    cc: typeof raw.cc === "string" && HEX.test(raw.cc) ? raw.cc : "",
    ca: typeof raw.ca === "string" && HEX.test(raw.ca) ? raw.ca : "",
    look: typeof raw.look === "string" && LOOKS.includes(raw.look) ? raw.look : "orig",
    ...(typeof raw.fnt === "string" && FONTS.includes(raw.fnt) && raw.fnt !== "s"
      ? { fnt: raw.fnt }
      : {}),
    ...(bar ? { bar } : {}),
    ...(tl ? { tl } : {}),
  };
}

function channels(hex: string): number[] {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

/** Mixes two colours channel by channel: round(a × (1 − t) + b × t). */
export function mix(a: string, b: string, t: number): string {
  const [x, y] = [channels(a), channels(b)];
  return (
    "#" +
    x
      .map((c, i) => Math.round(c * (1 - t) + y[i]! * t))
      .map((c) => c.toString(16).padStart(2, "0"))
      .join("")
  );
}

export interface Colours {
  readonly "--kv-green": string;
  readonly "--kv-green-d": string;
  readonly "--kv-green-l": string;
  readonly "--kv-gold": string;
  readonly "--kv-gold-l": string;
}

/** The colour variables for the preferences, or null when the look's own colours apply. */
export function themeColours(prefs: Prefs, dark: boolean): Colours | null {
  const custom = prefs.theme === "custom" && prefs.cc !== "";
  if (prefs.look !== "orig" && prefs.theme === BASE_THEME && !custom && !prefs.ca) return null;
  const palette = THEMES[prefs.theme] ?? THEMES[BASE_THEME]!;
  const main = custom ? prefs.cc : palette.g;
  const mainDark = custom ? mix(prefs.cc, "#000000", 0.35) : palette.gd;
  let mainLight = custom ? mix(prefs.cc, "#ffffff", 0.9) : palette.gl;
  if (dark) mainLight = mix(main, "#1b2326", 0.8);
  const accent = prefs.ca && (prefs.theme === "custom" || custom) ? prefs.ca : palette.au;
  return {
    "--kv-green": main,
    "--kv-green-d": mainDark,
    "--kv-green-l": mainLight,
    "--kv-gold": accent,
    "--kv-gold-l": mix(accent, "#ffffff", 0.85),
  };
}

const COLOUR_NAMES: readonly (keyof Colours)[] = [
  "--kv-green",
  "--kv-green-d",
  "--kv-green-l",
  "--kv-gold",
  "--kv-gold-l",
];

/** Applies the preferences to the document element. */
export function applyPrefs(prefs: Prefs, root: HTMLElement, systemDark: boolean): void {
  const dark = prefs.dark === "dark" || (prefs.dark === "auto" && systemDark);
  root.dataset.th = prefs.theme;
  root.dataset.off = Object.keys(prefs.off).join(" ");
  root.dataset.dark = dark ? "1" : "0";
  root.dataset.dens = prefs.dens;
  root.dataset.look = prefs.look;
  root.dataset.fnt = prefs.fnt ?? "s";
  const colours = themeColours(prefs, dark);
  for (const name of COLOUR_NAMES) {
    if (colours) root.style.setProperty(name, colours[name]);
    else root.style.removeProperty(name);
  }
}
