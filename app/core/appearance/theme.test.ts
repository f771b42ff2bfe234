import { describe, expect, it } from "vitest";
import { DEFAULT_PREFS, THEMES, mix, readPrefs, themeColours } from "./theme";

describe("reading the appearance preferences", () => {
  it.each<[string | null, object]>([
    [null, DEFAULT_PREFS],
    ["{not json", DEFAULT_PREFS],
    ["[1,2]", DEFAULT_PREFS],
    [
      JSON.stringify({ theme: "nope", dark: "dim", dens: "compact", cc: "#12345", look: "glow" }),
      { ...DEFAULT_PREFS, dens: "compact", look: "glow" },
    ],
    [
      JSON.stringify({ off: { pos: true, dash: "yes" }, fnt: "k", bar: ["home", "pos"] }),
      { ...DEFAULT_PREFS, off: { pos: true }, fnt: "k", bar: ["home", "pos"] },
    ],
    [JSON.stringify({ bar: ["home", 3], fnt: "z" }), DEFAULT_PREFS],
    [JSON.stringify({ theme: "ocean" }), { ...DEFAULT_PREFS, theme: "ocean" }],
    [JSON.stringify({ theme: "custom" }), { ...DEFAULT_PREFS, theme: "custom" }],
  ])("reads %s field by field", (text, expected) => {
    expect(readPrefs(text)).toEqual(expected);
  });
});

describe("theme colours", () => {
  it("mixes channels with rounding", () => {
    expect(mix("#000000", "#ffffff", 0.5)).toBe("#808080");
    expect(mix("#123456", "#000000", 0.35)).toBe("#0c2238");
  });

  it("gives the base palette by default", () => {
    expect(themeColours(DEFAULT_PREFS, false)).toEqual({
      "--kv-green": "#0f5f52",
      "--kv-green-d": "#083f37",
      "--kv-green-l": "#e6f0ed",
      "--kv-gold": "#c99a2e",
      "--kv-gold-l": mix("#c99a2e", "#ffffff", 0.85),
    });
  });

  it("derives a custom main colour and mixes the light main towards the dark base", () => {
    const colours = themeColours({ ...DEFAULT_PREFS, theme: "custom", cc: "#123456" }, true)!;
    expect(colours["--kv-green"]).toBe("#123456");
    expect(colours["--kv-green-d"]).toBe(mix("#123456", "#000000", 0.35));
    expect(colours["--kv-green-l"]).toBe(mix("#123456", "#1b2326", 0.8));
    expect(colours["--kv-gold"]).toBe("#c99a2e");
  });

  it("removes the variables for a look other than the original with the base theme", () => {
    expect(themeColours({ ...DEFAULT_PREFS, look: "glow" }, false)).toBeNull();
    expect(themeColours({ ...DEFAULT_PREFS, look: "glow", theme: "navy" }, false)).not.toBeNull();
  });
});

/** WCAG relative luminance of "#rrggbb". */
function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}

describe("the palettes", () => {
  const palettes = Object.entries(THEMES);

  it("offers about sixty, each with its own Arabic name", () => {
    expect(palettes.length).toBeGreaterThanOrEqual(55);
    const names = palettes.map(([, p]) => p.name);
    expect(new Set(names).size).toBe(names.length);
    expect(names.filter((n) => !/^[\u0600-\u06FF ()]+$/.test(n))).toEqual([]);
  });

  it.each(palettes)(
    "%s has valid colours, a darker dark main and white text readable on it",
    (key, p) => {
      for (const colour of [p.g, p.gd, p.gl, p.au, p.al]) expect(colour).toMatch(/^#[0-9a-f]{6}$/);
      expect(luminance(p.gd)).toBeLessThan(luminance(p.g));
      expect(luminance(p.gl)).toBeGreaterThan(luminance(p.g));
      // Buttons and the header write white on the main colour.
      expect(1.05 / (luminance(p.g) + 0.05)).toBeGreaterThanOrEqual(4.5);
      expect(themeColours({ ...DEFAULT_PREFS, theme: key }, false)).toMatchObject({
        "--kv-green": p.g,
        "--kv-green-d": p.gd,
        "--kv-green-l": p.gl,
        "--kv-gold": p.au,
      });
    },
  );
});
