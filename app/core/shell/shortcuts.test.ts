import { describe, expect, it } from "vitest";
import { shortcutFor, takesTyping, type KeyLike, type Shortcut } from "./shortcuts";

const key = (k: string, mods: Partial<KeyLike> = {}): KeyLike => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe("keyboard shortcuts", () => {
  it.each<[string, KeyLike, boolean, Shortcut]>([
    ["Ctrl+K", key("k", { ctrlKey: true }), false, { kind: "search", select: true }],
    ["Cmd+K while typing", key("K", { metaKey: true }), true, { kind: "search", select: true }],
    [
      "Ctrl+K on an Arabic layout",
      key("ن", { ctrlKey: true, code: "KeyK" }),
      false,
      { kind: "search", select: true },
    ],
    ["/ outside a field", key("/"), false, { kind: "search", select: false }],
    ["/ inside a field types a slash", key("/"), true, null],
    ["Alt+1", key("1", { altKey: true, code: "Digit1" }), false, { kind: "link", index: 0 }],
    [
      "Alt+6 by code",
      key("¡", { altKey: true, code: "Digit6" }),
      false,
      { kind: "link", index: 5 },
    ],
    ["Alt+7 is not a link", key("7", { altKey: true, code: "Digit7" }), false, null],
    ["Alt+1 inside a field", key("1", { altKey: true, code: "Digit1" }), true, null],
    ["Ctrl+Alt+1", key("1", { altKey: true, ctrlKey: true }), false, null],
    ["Alt+Left", key("ArrowLeft", { altKey: true }), true, { kind: "back" }],
    ["plain Left", key("ArrowLeft"), false, null],
  ])("%s", (_case, event, typing, expected) => {
    expect(shortcutFor(event, typing)).toEqual(expected);
  });

  it.each<[unknown, boolean]>([
    [{ tagName: "INPUT" }, true],
    [{ tagName: "textarea" }, true],
    [{ tagName: "SELECT" }, true],
    [{ tagName: "DIV", isContentEditable: true }, true],
    [{ tagName: "BUTTON" }, false],
    [null, false],
  ])("%j takes typing: %s", (target, expected) => {
    expect(takesTyping(target)).toBe(expected);
  });
});
