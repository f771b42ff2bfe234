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
  emerald: {
    name: "زمردي",
    g: "#046c4e",
    gd: "#034633",
    gl: "#e6f0ed",
    au: "#d4a017",
    al: "#faf4e3",
  },
  forest: {
    name: "أخضر الغابة",
    g: "#1e4d2b",
    gd: "#14321c",
    gl: "#e9edea",
    au: "#c9a227",
    al: "#f9f4e5",
  },
  olive: {
    name: "زيتوني",
    g: "#556b2f",
    gd: "#37461f",
    gl: "#eef0ea",
    au: "#c58b2b",
    al: "#f8f1e6",
  },
  mint: {
    name: "نعناعي",
    g: "#21705e",
    gd: "#15493d",
    gl: "#e9f1ef",
    au: "#e3a857",
    al: "#fcf5eb",
  },
  sage: {
    name: "مريمية",
    g: "#4f6a51",
    gd: "#334535",
    gl: "#edf0ee",
    au: "#c49a5a",
    al: "#f8f3eb",
  },
  lime: {
    name: "ليموني",
    g: "#3f6b0c",
    gd: "#294608",
    gl: "#ecf0e7",
    au: "#d97706",
    al: "#faefe1",
  },
  pine: {
    name: "صنوبري",
    g: "#01443a",
    gd: "#012c26",
    gl: "#e6eceb",
    au: "#b8860b",
    al: "#f6f0e2",
  },
  jade: { name: "يشمي", g: "#00695c", gd: "#00443c", gl: "#e6f0ef", au: "#ffb300", al: "#fff6e0" },
  moss: { name: "طحلبي", g: "#4a5d23", gd: "#303c17", gl: "#edefe9", au: "#d9a03f", al: "#faf4e8" },
  ocean: {
    name: "أزرق المحيط",
    g: "#0b4f6c",
    gd: "#073346",
    gl: "#e7edf0",
    au: "#f4a259",
    al: "#fef4eb",
  },
  sky: { name: "سماوي", g: "#1a6496", gd: "#114162", gl: "#e8f0f5", au: "#f2b134", al: "#fdf6e7" },
  royal: {
    name: "أزرق ملكي",
    g: "#27408b",
    gd: "#192a5a",
    gl: "#e9ecf3",
    au: "#e0b040",
    al: "#fbf6e8",
  },
  indigo: {
    name: "نيلي",
    g: "#3730a3",
    gd: "#241f6a",
    gl: "#ebeaf6",
    au: "#f59e0b",
    al: "#fef3e2",
  },
  cobalt: {
    name: "كوبالت",
    g: "#0047ab",
    gd: "#002e6f",
    gl: "#e6edf7",
    au: "#ffb347",
    al: "#fff6e9",
  },
  steel: {
    name: "أزرق رصاصي",
    g: "#46647e",
    gd: "#2e4152",
    gl: "#edf0f2",
    au: "#d2a24c",
    al: "#faf4ea",
  },
  petrol: {
    name: "بترولي",
    g: "#005f6a",
    gd: "#003e45",
    gl: "#e6eff0",
    au: "#e8a33d",
    al: "#fcf4e8",
  },
  midnight: {
    name: "كحلي ليلي",
    g: "#191970",
    gd: "#101049",
    gl: "#e8e8f1",
    au: "#c0a060",
    al: "#f7f4ec",
  },
  denim: { name: "جينز", g: "#2a4f7a", gd: "#1b334f", gl: "#eaedf2", au: "#e5a84b", al: "#fcf5e9" },
  ink: {
    name: "أزرق حبري",
    g: "#22304a",
    gd: "#161f30",
    gl: "#e9eaed",
    au: "#d6a44b",
    al: "#faf4e9",
  },
  nile: {
    name: "أزرق النيل",
    g: "#1c6685",
    gd: "#124256",
    gl: "#e8f0f3",
    au: "#e2b23a",
    al: "#fcf6e7",
  },
  pharaoh: {
    name: "فرعوني",
    g: "#1d4e89",
    gd: "#133359",
    gl: "#e8edf3",
    au: "#d4af37",
    al: "#faf5e7",
  },
  sea: { name: "بحري", g: "#00628a", gd: "#00405a", gl: "#e6eff3", au: "#f7b32b", al: "#fef6e6" },
  turquoise: {
    name: "تركواز",
    g: "#0f7275",
    gd: "#0a4a4c",
    gl: "#e7f1f1",
    au: "#f18f01",
    al: "#fdf2e1",
  },
  violet: {
    name: "بنفسجي",
    g: "#5b3f8c",
    gd: "#3b295b",
    gl: "#efecf4",
    au: "#e0a030",
    al: "#fbf4e6",
  },
  lavender: {
    name: "لافندر",
    g: "#6b5b95",
    gd: "#463b61",
    gl: "#f0eff4",
    au: "#d9a441",
    al: "#faf4e8",
  },
  mauve: { name: "موف", g: "#835079", gd: "#55344f", gl: "#f3eef2", au: "#d9a05b", al: "#faf4eb" },
  grape: { name: "عنبي", g: "#4b2e5c", gd: "#311e3c", gl: "#edeaef", au: "#c99a2e", al: "#f9f3e6" },
  eggplant: {
    name: "باذنجاني",
    g: "#472d47",
    gd: "#2e1d2e",
    gl: "#edeaed",
    au: "#c9a227",
    al: "#f9f4e5",
  },
  lotus: { name: "لوتس", g: "#8f4f7c", gd: "#5d3351", gl: "#f4edf2", au: "#e8b04c", al: "#fcf6ea" },
  fuchsia: {
    name: "فوشيا",
    g: "#a0236b",
    gd: "#681746",
    gl: "#f6e9f0",
    au: "#f2b33d",
    al: "#fdf6e8",
  },
  rose: { name: "وردي", g: "#a8345c", gd: "#6d223c", gl: "#f6ebef", au: "#d9a441", al: "#faf4e8" },
  pink: { name: "بمبي", g: "#ad4670", gd: "#702e49", gl: "#f7edf1", au: "#c99a2e", al: "#f9f3e6" },
  crimson: {
    name: "قرمزي",
    g: "#9b1c31",
    gd: "#651220",
    gl: "#f5e8ea",
    au: "#d4a72c",
    al: "#faf4e6",
  },
  burgundy: {
    name: "نبيتي",
    g: "#6d1a36",
    gd: "#471123",
    gl: "#f0e8eb",
    au: "#c9a227",
    al: "#f9f4e5",
  },
  maroon: {
    name: "عنابي",
    g: "#7b1e2b",
    gd: "#50141c",
    gl: "#f2e9ea",
    au: "#d4a017",
    al: "#faf4e3",
  },
  ruby: {
    name: "ياقوتي",
    g: "#9b111e",
    gd: "#650b14",
    gl: "#f5e7e9",
    au: "#e0b04a",
    al: "#fbf6e9",
  },
  red: { name: "أحمر", g: "#b22222", gd: "#741616", gl: "#f7e9e9", au: "#e5a93d", al: "#fcf5e8" },
  coral: {
    name: "مرجاني",
    g: "#b24a34",
    gd: "#743022",
    gl: "#f7edeb",
    au: "#f2c14e",
    al: "#fdf8ea",
  },
  apricot: {
    name: "مشمشي",
    g: "#ad5629",
    gd: "#70381b",
    gl: "#f7eeea",
    au: "#3a6b7e",
    al: "#e7edf0",
  },
  terracotta: {
    name: "تراكوتا",
    g: "#9a4e2b",
    gd: "#64331c",
    gl: "#f5edea",
    au: "#d8a657",
    al: "#faf4eb",
  },
  rust: { name: "صدأ", g: "#a83c0d", gd: "#6d2708", gl: "#f6ece7", au: "#e9b949", al: "#fcf7e9" },
  copper: {
    name: "نحاسي",
    g: "#944c28",
    gd: "#60311a",
    gl: "#f4edea",
    au: "#e3b04b",
    al: "#fcf6e9",
  },
  orange: {
    name: "برتقالي",
    g: "#b35600",
    gd: "#743800",
    gl: "#f7eee6",
    au: "#2f6690",
    al: "#e6edf2",
  },
  mustard: {
    name: "خردلي",
    g: "#86690e",
    gd: "#574409",
    gl: "#f3f0e7",
    au: "#3b5249",
    al: "#e7eae9",
  },
  gold: { name: "ذهبي", g: "#7d6319", gd: "#514010", gl: "#f2efe8", au: "#d4af37", al: "#faf5e7" },
  bronze: {
    name: "برونزي",
    g: "#7c5a2a",
    gd: "#513b1b",
    gl: "#f2efea",
    au: "#d9b24c",
    al: "#faf6ea",
  },
  sand: { name: "رملي", g: "#80694e", gd: "#534433", gl: "#f2f0ed", au: "#c99a2e", al: "#f9f3e6" },
  desert: {
    name: "صحراوي",
    g: "#8f6435",
    gd: "#5d4122",
    gl: "#f4f0eb",
    au: "#3e6b5f",
    al: "#e8edec",
  },
  coffee: {
    name: "قهوة",
    g: "#5d4037",
    gd: "#3c2a24",
    gl: "#efeceb",
    au: "#d4a373",
    al: "#faf4ee",
  },
  chocolate: {
    name: "شوكولاتة",
    g: "#4e342e",
    gd: "#33221e",
    gl: "#edebea",
    au: "#e0a96d",
    al: "#fbf5ed",
  },
  cedar: {
    name: "خشب الأرز",
    g: "#6b3e26",
    gd: "#462819",
    gl: "#f0ece9",
    au: "#d8b26e",
    al: "#faf6ee",
  },
  charcoal: {
    name: "فحمي",
    g: "#333d45",
    gd: "#21282d",
    gl: "#ebecec",
    au: "#e0b04a",
    al: "#fbf6e9",
  },
  silver: { name: "فضي", g: "#5e6d7c", gd: "#3d4751", gl: "#eff0f2", au: "#b0894f", al: "#f6f1ea" },
  black: { name: "أسود", g: "#1f1f1f", gd: "#141414", gl: "#e9e9e9", au: "#c9a227", al: "#f9f4e5" },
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
