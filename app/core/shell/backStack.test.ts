import { describe, expect, it } from "vitest";
import { BackStack, EXIT_HINT, type HistoryPort } from "./backStack";

/** A browser history in memory: back() pops asynchronously in a real browser, so pops are
 * queued and delivered by settle(). */
class FakeHistory implements HistoryPort {
  length = 1;
  index = 0;
  pending = 0;
  push(): void {
    this.index++;
    this.length = this.index + 1;
  }
  back(): void {
    if (this.index === 0) return;
    this.index--;
    this.pending++;
  }
  settle(stack: BackStack, now = 10_000): void {
    while (this.pending > 0) {
      this.pending--;
      stack.onPop(now);
    }
  }
}

function setUp(mobile = false) {
  const history = new FakeHistory();
  const toasts: string[] = [];
  const exits: number[] = [];
  const stack = new BackStack(history, mobile ? { exit: () => exits.push(1) } : null, (text) =>
    toasts.push(text),
  );
  const closed: string[] = [];
  const open = (name: string) => stack.push(() => closed.push(name));
  return { history, stack, closed, open, toasts, exits };
}

describe("the back stack", () => {
  it("closes the item view first, then returns to the previous screen", () => {
    const { history, stack, closed, open } = setUp();
    open("screen: home");
    open("item view");
    expect(history.index).toBe(2);
    stack.press(1000);
    history.settle(stack);
    expect(closed).toEqual(["item view"]);
    stack.press(2000);
    history.settle(stack);
    expect(closed).toEqual(["item view", "screen: home"]);
    expect(stack.canGoBack()).toBe(false);
  });

  it("a dialog closed by its own button consumes exactly one history state", () => {
    const { history, stack, closed, open } = setUp();
    open("screen: home");
    const dialog = open("dialog");
    stack.drop(dialog);
    history.settle(stack);
    expect(history.index).toBe(1);
    expect(closed).toEqual([]);
    stack.press(1000);
    history.settle(stack);
    expect(closed).toEqual(["screen: home"]);
    expect(history.index).toBe(0);
  });

  it("an older entry dropped out of order is skipped by one more history back", () => {
    const { history, stack, closed, open } = setUp();
    open("screen: home");
    const panel = open("panel");
    open("dialog");
    stack.drop(panel);
    expect(history.index).toBe(3);
    stack.press(1000);
    history.settle(stack);
    expect(closed).toEqual(["dialog"]);
    stack.press(2000);
    history.settle(stack);
    // The dead panel's state is passed over and the screen entry closes on the same press.
    expect(closed).toEqual(["dialog", "screen: home"]);
    expect(history.index).toBe(0);
  });

  it("after the main screen is drawn anew, old entries are passed over without closing", () => {
    const { history, stack, closed, open } = setUp();
    open("screen: home");
    open("item view");
    stack.abandonAll();
    const fresh = open("screen: cash");
    stack.press(1000);
    history.settle(stack);
    expect(closed).toEqual(["screen: cash"]);
    stack.press(2000);
    history.settle(stack);
    expect(closed).toEqual(["screen: cash"]);
    expect(history.index).toBe(0);
    expect(stack.canGoBack()).toBe(false);
    expect(fresh.id).toBe(3);
  });

  it("dropping an entry twice or after it closed changes nothing", () => {
    const { history, stack, open } = setUp();
    const dialog = open("dialog");
    stack.drop(dialog);
    stack.drop(dialog);
    history.settle(stack);
    expect(history.index).toBe(0);
    expect(stack.canGoBack()).toBe(false);
  });

  it.each([
    [0, 299, 1],
    [0, 300, 2],
    [500, 700, 1],
  ])("presses at %i and %i ms give %i history backs", (first, second, backs) => {
    const { history, stack, open } = setUp();
    open("a");
    open("b");
    stack.press(first);
    stack.press(second);
    expect(history.pending).toBe(backs);
  });

  it("outside the phone shell a back press at the root does nothing", () => {
    const { history, stack, toasts, exits } = setUp();
    stack.onPop(1000);
    expect([toasts, exits, history.index]).toEqual([[], [], 0]);
  });

  it("inside the phone shell the root asks for a second press within 2500 ms", () => {
    const { history, stack, toasts, exits } = setUp(true);
    expect(history.index).toBe(1);
    history.back();
    history.settle(stack, 1000);
    expect(toasts).toEqual([EXIT_HINT]);
    expect(history.index).toBe(1);
    history.back();
    history.settle(stack, 4000);
    expect(exits).toEqual([]);
    expect(toasts).toHaveLength(2);
    history.back();
    history.settle(stack, 5000);
    expect(exits).toEqual([1]);
  });

  it("survives a history that throws", () => {
    const stack = new BackStack(
      {
        push: () => {
          throw new Error("no history");
        },
        back: () => {
          throw new Error("no history");
        },
      },
      null,
      () => undefined,
    );
    const closed: string[] = [];
    const handle = stack.push(() => closed.push("x"));
    expect(stack.canGoBack()).toBe(true);
    stack.drop(handle);
    expect(stack.canGoBack()).toBe(false);
  });
});
