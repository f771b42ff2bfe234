// A message beside the control that caused it, gone after a short while; a newer message
// replaces the older one.
import { useCallback, useEffect, useRef, useState } from "react";

export const FLASH_MS = 2500;

export type FlashTone = "ok" | "error" | "info";

export interface Flash {
  readonly text: string;
  readonly tone: FlashTone;
}

export function useFlash(
  ms: number = FLASH_MS,
): [Flash | null, (text: string, tone?: FlashTone) => void] {
  const [flash, setFlash] = useState<Flash | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = useCallback(
    (text: string, tone: FlashTone = "ok") => {
      clearTimeout(timer.current);
      setFlash(text ? { text, tone } : null);
      if (text) timer.current = setTimeout(() => setFlash(null), ms);
    },
    [ms],
  );
  return [flash, show];
}
