// The settings screen is a list of sections from several modules. Each module registers its
// own section at load; the screen draws them by their order number, so a later module adds
// a section without touching the screen.
import type { ComponentType } from "react";
import { place, registerPlaces } from "../search/screenSearch";

export interface SettingsSection {
  /** Unique name; registering the same id again replaces the section. */
  readonly id: string;
  /** Lower numbers come first; equal numbers keep the order of registration. */
  readonly order: number;
  /** The section's heading; the search finds the section by it and scrolls to it. */
  readonly title: string;
  /** Words people type for the section beyond its title. */
  readonly keywords?: string;
  /** Spans the full width of the screen instead of one column. */
  readonly wide?: boolean;
  readonly Component: ComponentType;
}

const sections = new Map<string, SettingsSection>();
let registered: SettingsSection[] = [];

export function registerSettingsSection(section: SettingsSection): void {
  sections.set(section.id, section);
  // A stable sort keeps registration order among equal order numbers.
  registered = [...sections.values()].sort((a, b) => a.order - b.order);
  registerPlaces("set:" + section.id, [
    place(section.title, section.keywords ?? "", "set", section.title, "الإعدادات"),
  ]);
}

/** Removes a section; used by tests. */
export function unregisterSettingsSection(id: string): void {
  sections.delete(id);
  registered = registered.filter((section) => section.id !== id);
  registerPlaces("set:" + id, []);
}

/** The sections in drawing order. */
export function settingsSections(): readonly SettingsSection[] {
  return registered;
}
