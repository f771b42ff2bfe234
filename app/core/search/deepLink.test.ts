import { describe, expect, it } from "vitest";
import { pickTarget } from "./deepLink";

const c = (target: string, text: string, inButton = false) => ({ target, text, inButton });

const PAGE = [
  c("card", "إدارة العملات"),
  c("hint", "إدارة العملات بتحدد رمز كل عملة وسعرها"),
  c("tab", "الحسابات والتحويلات", true),
  c("title", "تحويل بين الحسابات"),
  c("long", "إدارة العملات ".repeat(8)),
  c("btn-icon", "حساب جديد", true),
  c("heading", "حساب جديد"),
];

describe("deep-link step target", () => {
  it.each([
    ["the shortest label containing the step", "إدارة العملات", "card"],
    ["article and letter variants do not matter", "اداره عملات", "card"],
    ["a click step takes only buttons", "*حساب جديد", "btn-icon"],
    ["a show step takes any label", "تحويل بين الحسابات", "title"],
    ["a click step with no such button", "*تحويل بين الحسابات", null],
    ["a missing label", "أعمار الديون", null],
  ])("%s", (_name, step, target) => {
    expect(pickTarget(PAGE, step)).toBe(target);
  });

  it("ignores labels of 90 characters or more", () => {
    expect(pickTarget([c("long", "إدارة العملات ".repeat(8))], "إدارة العملات")).toBeNull();
  });
});
