// The toast: the shell's single warning line. Any module may show a text; a newer text
// replaces the older one, and each clears itself after its time (3 s unless told).
import { useSyncExternalStore } from "react";

export const TOAST_MS = 3000;

let text = "";
let timer: ReturnType<typeof setTimeout> | undefined;
const listeners = new Set<() => void>();

function publish(next: string): void {
  text = next;
  for (const listener of listeners) listener();
}

/** Shows a text in the toast; the empty text hides it. */
export function toast(message: string, ms: number = TOAST_MS): void {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
  publish(message);
  if (message) timer = setTimeout(() => publish(""), ms);
}

export function toastText(): string {
  return text;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useToastText(): string {
  return useSyncExternalStore(subscribe, toastText, toastText);
}
