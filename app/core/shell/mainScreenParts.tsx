// What business modules add to the main screen itself: hooks it runs on every draw (above
// every screen, so what they keep in step is current before any screen reads it) and the
// subtitle under the product name when no user is logged in.
import { type ComponentType, createElement } from "react";
import { PRODUCT_NAME } from "./product";

const hooks: (() => void)[] = [];
let subtitle: ComponentType | null = null;

/** Registers a hook the main screen calls on every draw; register at module load only. */
export function registerMainScreenHook(hook: () => void): void {
  if (!hooks.includes(hook)) hooks.push(hook);
}

export function mainScreenHooks(): readonly (() => void)[] {
  return hooks;
}

/** The line drawn under the product name once the records have loaded. */
export function registerSubtitle(component: ComponentType): void {
  subtitle = component;
}

/** The registered subtitle, or the product name alone. */
export function Subtitle() {
  return subtitle ? createElement(subtitle) : PRODUCT_NAME;
}
