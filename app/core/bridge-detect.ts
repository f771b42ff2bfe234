// Finds which host the page runs in. The desktop host binds `kelvorExport` as a page global;
// the phone shell injects the object `kelvorAndroid`. Read at call time, never cached, because
// the phone shell may inject its object after the first script ran.

/** Desktop save dialog: resolves to the saved path, or "" when the user cancelled. */
export type DesktopExport = (name: string, data: string) => Promise<unknown>;

/** The phone shell's bridge; it counts as present only when `save` is a function. */
export interface AndroidBridge {
  save(name: string, mediaType: string, data: string): unknown;
  share?: (name: string, mediaType: string, data: string) => unknown;
  print?: (title: string) => unknown;
}

interface BridgeGlobals {
  kelvorExport?: unknown;
  kelvorAndroid?: unknown;
}

function pageGlobals(): BridgeGlobals {
  return globalThis as BridgeGlobals;
}

export function desktopExport(): DesktopExport | undefined {
  const g = pageGlobals();
  if (typeof g.kelvorExport !== "function") return undefined;
  const bound = g.kelvorExport as (name: string, data: string) => unknown;
  return async (name, data) => bound.call(g, name, data);
}

export function androidBridge(): AndroidBridge | undefined {
  const bridge = pageGlobals().kelvorAndroid as Partial<AndroidBridge> | null | undefined;
  if (!bridge || typeof bridge.save !== "function") return undefined;
  return bridge as AndroidBridge;
}
