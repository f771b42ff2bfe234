// Places in a screen that other folders fill: a screen lower in the layer order shows a
// panel from a higher one (the ledger shows the party's pending cheques, the customers list
// the collection banner) without importing it. Each panel registers from its own folder.
import { type ComponentType, Fragment, createElement } from "react";

interface SlotPanel {
  readonly rank: number;
  readonly component: ComponentType<never>;
}

const slots = new Map<string, SlotPanel[]>();

/** Adds a panel to the named place; panels show in rank order, then in registration order. */
export function registerSlotPanel<P extends object>(
  slot: string,
  rank: number,
  component: ComponentType<P>,
): void {
  const panels = slots.get(slot) ?? [];
  if (panels.some((panel) => panel.component === component)) return;
  slots.set(
    slot,
    [...panels, { rank, component: component as ComponentType<never> }].sort(
      (a, b) => a.rank - b.rank,
    ),
  );
}

/** The panels registered for the place, in order. */
export function slotPanels(slot: string): readonly ComponentType<never>[] {
  return (slots.get(slot) ?? []).map((panel) => panel.component);
}

/** Draws every panel registered for the place with the same props. */
export function Slot<P extends object>({ name, props }: { name: string; props: P }) {
  return createElement(
    Fragment,
    null,
    ...slotPanels(name).map((component, index) =>
      createElement(component as ComponentType<P>, { key: index, ...props }),
    ),
  );
}
