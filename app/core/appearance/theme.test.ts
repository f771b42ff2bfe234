import { describe, expect, it } from "vitest";
import { DEFAULT_PREFS, mix, readPrefs, themeColours } from "./theme";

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
