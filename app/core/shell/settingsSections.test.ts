import { afterEach, describe, expect, it } from "vitest";
import {
  registerSettingsSection,
  settingsSections,
  unregisterSettingsSection,
  type SettingsSection,
} from "./settingsSections";

const Blank = () => null;
const section = (id: string, order: number, wide = false): SettingsSection => ({
  id,
  order,
  wide,
  title: "قسم " + id,
  Component: Blank,
});

const ids = () => settingsSections().map((s) => s.id);

describe("settings section list", () => {
  afterEach(() => {
    for (const id of ids()) unregisterSettingsSection(id);
  });

  it("draws by order number, equal numbers in registration order", () => {
    registerSettingsSection(section("late", 90));
    registerSettingsSection(section("b", 20));
    registerSettingsSection(section("early", 5));
    registerSettingsSection(section("a", 20));
    expect(ids()).toEqual(["early", "b", "a", "late"]);
  });

  it("replaces a section registered again under its id, at its new place", () => {
    registerSettingsSection(section("x", 10));
    registerSettingsSection(section("y", 20));
    registerSettingsSection(section("x", 30, true));
    expect(ids()).toEqual(["y", "x"]);
    expect(settingsSections()[1]?.wide).toBe(true);
  });

  it("forgets a removed section", () => {
    registerSettingsSection(section("x", 10));
    registerSettingsSection(section("y", 20));
    unregisterSettingsSection("x");
    expect(ids()).toEqual(["y"]);
  });
});
