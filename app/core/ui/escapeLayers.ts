// Escape closes the top-most open dialog or drawer and nothing under it. Every open panel
// takes a layer; one key listener for the whole page asks only the newest layer to close.
// (A listener per panel would close all of them at once: stopping the event in one listener
// does not stop the other listeners on the same window.)

export interface EscapeKey {
  readonly key: string;
  readonly defaultPrevented: boolean;
  preventDefault(): void;
  stopPropagation(): void;
}

const layers: (() => void)[] = [];
let listening = false;

/** The page's Escape handler: closes the top-most layer, if any. */
export function escapeKeyDown(event: EscapeKey): void {
  // A control that used the key itself (a picker closing its list) has prevented it.
  if (event.key !== "Escape" || event.defaultPrevented) return;
  const top = layers[layers.length - 1];
  if (!top) return;
  event.preventDefault();
  event.stopPropagation();
  top();
}

/**
 * Opens a layer on top of the others; the returned function removes it again (whether or
 * not it is still on top). `close` is read when Escape arrives, so it may change meanwhile.
 */
export function pushEscapeLayer(close: () => void): () => void {
  if (!listening) {
    const target = globalThis as { addEventListener?: Window["addEventListener"] };
    target.addEventListener?.("keydown", escapeKeyDown);
    listening = true;
  }
  const layer = () => close();
  layers.push(layer);
  return () => {
    const at = layers.lastIndexOf(layer);
    if (at >= 0) layers.splice(at, 1);
  };
}
