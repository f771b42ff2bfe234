// The settings screen is a list of sections from several modules. Each module registers its
// own section at load; the screen draws them by their order number, so a later module adds
// a section without touching the screen.
import type { ComponentType } from "react";

export interface SettingsSection {
  /** Unique name; registering the same id again replaces the section. */
  readonly id: string;
  /** Lower numbers come first; equal numbers keep the order of registration. */
  readonly order: number;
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
}

/** Removes a section; used by tests. */
export function unregisterSettingsSection(id: string): void {
  sections.delete(id);
  registered = registered.filter((section) => section.id !== id);
}

/** The sections in drawing order. */
export function settingsSections(): readonly SettingsSection[] {
  return registered;
}
