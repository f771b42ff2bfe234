// Keyboard shortcuts of the main screen, decided from the key alone so the rules can be
// checked without a page.

export type Shortcut =
  | { readonly kind: "search"; readonly select: boolean }
  | { readonly kind: "link"; readonly index: number }
  | { readonly kind: "back" }
  | null;

export interface KeyLike {
  readonly key: string;
  readonly code?: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey?: boolean;
}

/** Whether an element takes typing: a text field, text area, selection list or editable. */
export function takesTyping(target: unknown): boolean {
  if (!target || typeof target !== "object") return false;
  const element = target as { tagName?: string; isContentEditable?: boolean };
  const tag = (element.tagName ?? "").toUpperCase();
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || !!element.isContentEditable;
}

export function shortcutFor(event: KeyLike, typing: boolean): Shortcut {
  // By code as well, so the shortcut works while the Arabic layout is active.
  const k = event.key.toLowerCase() === "k" || event.code === "KeyK";
  if ((event.ctrlKey || event.metaKey) && !event.altKey && k) {
    return { kind: "search", select: true };
  }
  if (event.altKey && !event.ctrlKey && !event.metaKey && event.key === "ArrowLeft") {
    return { kind: "back" };
  }
  if (typing) return null;
  if (event.key === "/" && !event.ctrlKey && !event.metaKey && !event.altKey) {
    return { kind: "search", select: false };
  }
  if (event.altKey && !event.ctrlKey && !event.metaKey) {
    // The digit row may give other characters with Alt on some layouts; its code does not.
    const digit = /^Digit([1-6])$/.exec(event.code ?? "")?.[1] ?? /^[1-6]$/.exec(event.key)?.[0];
    if (digit) return { kind: "link", index: Number(digit) - 1 };
  }
  return null;
}
