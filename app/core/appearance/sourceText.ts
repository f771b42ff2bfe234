// The Arabic a text node showed before English mode translated it. Code that finds the
// interface by its labels reads this, so it works the same in both languages.
const originals = new WeakMap<Node, string>();

export function rememberSource(node: Node, text: string): void {
  if (!originals.has(node)) originals.set(node, text);
}

export function forgetSource(node: Node): void {
  originals.delete(node);
}

/** The text of an element as written by the application, whatever language is shown. */
export function sourceTextOf(element: Node): string {
  if (element.nodeType === 3) return originals.get(element) ?? element.textContent ?? "";
  let text = "";
  for (const child of Array.from(element.childNodes)) {
    if (child.nodeType === 3 || child.nodeType === 1) text += sourceTextOf(child);
  }
  return text;
}
