// English mode: every Arabic text node and the few attributes a reader sees (placeholder,
// aria-label, title, alt, a button input's value) are translated as they are added or
// changed. User data is marked data-nolang and kept as typed; the first Arabic each text
// node showed is remembered so that label lookups keep working in either language.
import { forgetSource, rememberSource } from "./sourceText";
import { type Translate, hasArabic } from "./translate";

const ELEMENT = 1;
const TEXT = 3;
const ATTRIBUTES = ["placeholder", "aria-label", "title", "alt"] as const;
const SKIPPED = new Set(["SCRIPT", "STYLE", "TEXTAREA", "NOSCRIPT"]);

/** True when the node is user data or lies where text is not interface text. */
function excluded(node: Node): boolean {
  for (let at: Node | null = node; at; at = at.parentNode) {
    if (at.nodeType !== ELEMENT) continue;
    const element = at as Element;
    if (SKIPPED.has(element.tagName.toUpperCase())) return true;
    if (element.hasAttribute("data-nolang")) return true;
  }
  return false;
}

function translateText(node: Node, translate: Translate): void {
  const text = node.nodeValue ?? "";
  if (!hasArabic(text)) return;
  const english = translate(text);
  if (english === text) return;
  // A text node rewritten by the application shows new Arabic: that is its new source.
  forgetSource(node);
  rememberSource(node, text);
  node.nodeValue = english;
}

function translateAttributes(element: Element, translate: Translate): void {
  const names: string[] = [...ATTRIBUTES];
  const type = element.getAttribute("type");
  if (element.tagName.toUpperCase() === "INPUT" && (type === "button" || type === "submit")) {
    names.push("value");
  }
  for (const name of names) {
    const value = element.getAttribute(name);
    if (value === null || !hasArabic(value)) continue;
    const english = translate(value);
    if (english !== value) element.setAttribute(name, english);
  }
}

/** Translates a node and everything under it, except what is excluded. */
export function translateTree(node: Node, translate: Translate): void {
  if (excluded(node)) return;
  const walk = (at: Node): void => {
    if (at.nodeType === TEXT) return translateText(at, translate);
    if (at.nodeType !== ELEMENT) return;
    const element = at as Element;
    if (SKIPPED.has(element.tagName.toUpperCase()) || element.hasAttribute("data-nolang")) return;
    translateAttributes(element, translate);
    for (const child of Array.from(at.childNodes)) walk(child);
  };
  walk(node);
}

/** Keeps the subtree of root in English until the returned function is called. */
export function startLiveTranslation(root: Node, translate: Translate): () => void {
  translateTree(root, translate);
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "childList") {
        for (const added of Array.from(record.addedNodes)) translateTree(added, translate);
      } else if (record.type === "characterData") {
        translateTree(record.target, translate);
      } else if (record.type === "attributes" && record.target.nodeType === ELEMENT) {
        if (!excluded(record.target)) translateAttributes(record.target as Element, translate);
      }
    }
  });
  observer.observe(root, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
    attributeFilter: [...ATTRIBUTES, "value"],
  });
  return () => observer.disconnect();
}
