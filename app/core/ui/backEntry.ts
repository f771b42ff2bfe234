// Panels and dialogs that the back gesture should close first register a back entry while
// they are open. The shell provides the stack; outside the shell the hook does nothing.
import { createContext, useContext, useEffect, useRef } from "react";

export interface BackEntries {
  push(close: () => void): unknown;
  drop(handle: unknown): void;
}

export const BackEntriesContext = createContext<BackEntries | null>(null);

/**
 * While `open` is true the panel owns one back entry: the back gesture calls `close`, and
 * closing the panel any other way gives the entry (and its history state) back.
 */
export function useBackEntry(open: boolean, close: () => void): void {
  const entries = useContext(BackEntriesContext);
  const closeRef = useRef(close);
  useEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    if (!open || !entries) return;
    let live = true;
    const handle = entries.push(() => {
      live = false;
      closeRef.current();
    });
    return () => {
      if (live) entries.drop(handle);
    };
  }, [open, entries]);
}
