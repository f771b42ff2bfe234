// The screen and settings search as the application builds it: every screen and settings
// section registers its own words and places, so each is found by its title, and the words
// people type for the common places find them.
import { describe, expect, it } from "vitest";
import "./screens";
import { registeredPlaces, screenSearch } from "./core/search/screenSearch";
import { registeredScreens } from "./core/shell/screens";
import { settingsSections } from "./core/shell/settingsSections";

const all = () => true;
const hits = (query: string) => screenSearch(query, all);

// The More screen is where the search lives, and a statement needs its party first.
const NOT_PLACES = new Set(["more", "stmt"]);

describe("the screen and settings search of the application", () => {
  it("finds every registered screen by its title", () => {
    const screens = registeredScreens().filter((info) => !NOT_PLACES.has(info.id));
    expect(screens.length).toBeGreaterThan(25);
    for (const info of screens) {
      expect(
        hits(info.title).some((hit) => hit.screen === info.id),
        info.id + " " + info.title,
      ).toBe(true);
    }
  });

  it("finds every settings section by its title, with the path to scroll to it", () => {
    expect(settingsSections().length).toBeGreaterThan(5);
    for (const section of settingsSections()) {
      expect(hits(section.title)[0], section.id).toMatchObject({
        label: section.title,
        screen: "set",
        path: section.title,
        where: "الإعدادات",
      });
    }
  });

  it.each([
    ["فاتورة", "docs"],
    ["فاتور", "docs"],
    ["تقرير", "rep"],
    ["رقم سري", "set"],
    ["باسورد", "set"],
    ["موعد", "due"],
    ["شيك", "chq"],
  ])("%s finds a place on %s", (query, screen) => {
    expect(hits(query).map((hit) => hit.screen)).toContain(screen);
  });

  it("opens the ageing report by a click on its button", () => {
    expect(hits("أعمار الديون")[0]).toMatchObject({
      label: "أعمار الديون",
      screen: "rep",
      path: "*أعمار الديون",
      where: "التقارير",
    });
  });

  it("offers only places of screens this application has", () => {
    const screens = new Set(registeredScreens().map((info) => info.id));
    for (const row of registeredPlaces()) expect(screens.has(row.screen), row.label).toBe(true);
  });
});
