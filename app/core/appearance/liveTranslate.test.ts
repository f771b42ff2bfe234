import { describe, expect, it } from "vitest";
import { translateTree } from "./liveTranslate";
import { sourceTextOf } from "./sourceText";
import { makeTranslator } from "./translate";

// A small tree of the node shapes the translator reads; the browser test covers the real
// page and the observer.
class Text {
  readonly nodeType = 3;
  parentNode: El | null = null;
  readonly childNodes: never[] = [];
  constructor(public nodeValue: string) {}
  get textContent(): string {
    return this.nodeValue;
  }
}

class El {
  readonly nodeType = 1;
  parentNode: El | null = null;
  readonly childNodes: (El | Text)[] = [];
  readonly attrs = new Map<string, string>();
  constructor(
    readonly tagName: string,
    attrs: Record<string, string> = {},
    children: (El | Text | string)[] = [],
  ) {
    for (const [k, v] of Object.entries(attrs)) this.attrs.set(k, v);
    for (const child of children) {
      const node = typeof child === "string" ? new Text(child) : child;
      node.parentNode = this;
      this.childNodes.push(node);
    }
  }
  hasAttribute(name: string): boolean {
    return this.attrs.has(name);
  }
  getAttribute(name: string): string | null {
    return this.attrs.get(name) ?? null;
  }
  setAttribute(name: string, value: string): void {
    this.attrs.set(name, value);
  }
}

const translate = makeTranslator({
  مورد: "Supplier",
  الرصيد: "Balance",
  "بحث بالاسم": "Search by name",
  حفظ: "Save",
  "حذف {}": "Delete {}",
});

const run = (root: El) => translateTree(root as unknown as Node, translate);
const text = (el: El, i = 0) => (el.childNodes[i] as Text).nodeValue;

describe("translating the page", () => {
  it("translates interface text but leaves user data, text areas and scripts as typed", () => {
    const name = new El("span", { "data-nolang": "" }, ["مورد"]);
    const nested = new El("div", { "data-nolang": "" }, [new El("b", {}, ["مورد"])]);
    const area = new El("textarea", {}, ["مورد"]);
    const script = new El("script", {}, ["مورد"]);
    const label = new El("span", {}, [" مورد "]);
    const partial = new El("span", {}, ["مورد جديد"]);
    const root = new El("div", {}, [label, name, nested, area, script, partial]);
    run(root);
    expect(text(label)).toBe(" Supplier ");
    expect(text(name)).toBe("مورد");
    expect(text(nested.childNodes[0] as El)).toBe("مورد");
    expect(text(area)).toBe("مورد");
    expect(text(script)).toBe("مورد");
    // Only half of it is known: it stays Arabic as a whole.
    expect(text(partial)).toBe("مورد جديد");
  });

  it("translates the attributes a reader sees, and a button input's value only", () => {
    const input = new El("input", { placeholder: "بحث بالاسم", value: "مورد", type: "text" });
    const button = new El("input", { type: "button", value: "حفظ" });
    const img = new El("img", { alt: "الرصيد", title: "حذف ٥", "aria-label": "حفظ" });
    const kept = new El("div", { "data-nolang": "" }, [new El("img", { title: "مورد" })]);
    run(new El("div", {}, [input, button, img, kept]));
    expect(input.getAttribute("placeholder")).toBe("Search by name");
    expect(input.getAttribute("value")).toBe("مورد");
    expect(button.getAttribute("value")).toBe("Save");
    expect([img.getAttribute("alt"), img.getAttribute("title")]).toEqual(["Balance", "Delete 5"]);
    expect(img.getAttribute("aria-label")).toBe("Save");
    expect((kept.childNodes[0] as El).getAttribute("title")).toBe("مورد");
  });

  it("remembers the Arabic each label showed, also after the application rewrites it", () => {
    const button = new El("button", {}, ["حفظ"]);
    const root = new El("div", {}, [button, new El("span", { "data-nolang": "" }, ["مورد"])]);
    run(root);
    expect(text(button)).toBe("Save");
    expect(sourceTextOf(root as unknown as Node)).toBe("حفظمورد");
    (button.childNodes[0] as Text).nodeValue = "الرصيد";
    run(button);
    expect(text(button)).toBe("Balance");
    expect(sourceTextOf(button as unknown as Node)).toBe("الرصيد");
  });

  it("skips a node added inside user data", () => {
    const inner = new El("span", {}, ["مورد"]);
    new El("div", { "data-nolang": "" }, [inner]);
    run(inner);
    expect(text(inner)).toBe("مورد");
  });
});
