import { describe, expect, it } from "vitest";
import { languageChange, readLanguage, readZoom, stepZoom, zoomPercent } from "./language";

describe("language record", () => {
  it.each([
    [null, { app: "ar", doc: "ar" }],
    ["not json", { app: "ar", doc: "ar" }],
    ['{"app":"en"}', { app: "en", doc: "en" }],
    ['{"app":"en","doc":"ar"}', { app: "en", doc: "ar" }],
    ['{"app":"fr","doc":"en"}', { app: "ar", doc: "en" }],
    ['{"app":"ar","doc":7}', { app: "ar", doc: "ar" }],
  ])("reads %s", (text, expected) => {
    expect(readLanguage(text)).toEqual(expected);
  });

  it("reloads only for the interface language and signals a document-only change", () => {
    const ar = { app: "ar", doc: "ar" } as const;
    expect(languageChange(ar, { app: "en", doc: "ar" })).toBe("reload");
    expect(languageChange(ar, { app: "en", doc: "en" })).toBe("reload");
    expect(languageChange(ar, { app: "ar", doc: "en" })).toBe("event");
    expect(languageChange(ar, ar)).toBe("none");
  });
});

describe("zoom", () => {
  it.each([
    [null, 1],
    ["", 1],
    ["1.3", 1.3],
    ["0.8", 0.8],
    ["1.6", 1.6],
    ["0.79", 1],
    ["1.61", 1],
    ["abc", 1],
  ])("reads %s as %s", (text, zoom) => {
    expect(readZoom(text)).toBe(zoom);
  });

  it("steps by a tenth without drifting and stays within its range", () => {
    let zoom = 1;
    for (let i = 0; i < 3; i++) zoom = stepZoom(zoom, 0.1);
    expect(zoom).toBe(1.3);
    expect(zoomPercent(zoom)).toBe("130%");
    expect(stepZoom(1.6, 0.1)).toBe(1.6);
    expect(stepZoom(0.8, -0.1)).toBe(0.8);
    expect(stepZoom(0.9, -0.1)).toBe(0.8);
  });
});
