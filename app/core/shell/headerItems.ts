// Small controls other modules put in the header (the dues bell, the connection indicator),
// drawn before the quick search in the order given.
import type { ComponentType } from "react";

interface HeaderItem {
  readonly id: string;
  readonly order: number;
  readonly component: ComponentType;
}

const items = new Map<string, HeaderItem>();

/** Adds or replaces a header control; lower order draws first (further right). */
export function registerHeaderItem(id: string, component: ComponentType, order = 50): void {
  items.set(id, { id, order, component });
}

export function headerItems(): HeaderItem[] {
  return [...items.values()].sort((a, b) => a.order - b.order || a.id.localeCompare(b.id));
}
