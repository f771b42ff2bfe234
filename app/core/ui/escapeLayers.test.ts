import { describe, expect, it } from "vitest";
import { escapeKeyDown, pushEscapeLayer } from "./escapeLayers";

function key(name: string, prevented = false) {
  const event = {
    key: name,
    defaultPrevented: prevented,
    stopped: false,
    preventDefault() {
      event.defaultPrevented = true;
    },
    stopPropagation() {
      event.stopped = true;
    },
  };
  return event;
}

describe("Escape over stacked dialogs", () => {
  it("closes only the top-most one, then the one under it", () => {
    const closed: string[] = [];
    const dropPage = pushEscapeLayer(() => closed.push("page dialog"));
    const dropPin = pushEscapeLayer(() => closed.push("PIN dialog"));

    const first = key("Escape");
    escapeKeyDown(first);
    expect(closed).toEqual(["PIN dialog"]);
    expect(first).toMatchObject({ defaultPrevented: true, stopped: true });

    // The PIN dialog closed itself; the next Escape is for the dialog under it.
    dropPin();
    escapeKeyDown(key("Escape"));
    expect(closed).toEqual(["PIN dialog", "page dialog"]);
    dropPage();
    escapeKeyDown(key("Escape"));
    expect(closed).toEqual(["PIN dialog", "page dialog"]);
  });

  it.each([
    ["another key", key("Enter")],
    ["an Escape a control already used", key("Escape", true)],
  ])("leaves the dialogs open for %s", (_, event) => {
    const closed: string[] = [];
    const drop = pushEscapeLayer(() => closed.push("dialog"));
    escapeKeyDown(event);
    drop();
    expect(closed).toEqual([]);
  });

  it("a layer removed out of order leaves the others in their order", () => {
    const closed: string[] = [];
    const dropA = pushEscapeLayer(() => closed.push("a"));
    const dropB = pushEscapeLayer(() => closed.push("b"));
    const dropC = pushEscapeLayer(() => closed.push("c"));
    dropB();
    escapeKeyDown(key("Escape"));
    dropC();
    escapeKeyDown(key("Escape"));
    dropA();
    expect(closed).toEqual(["c", "a"]);
  });
});
