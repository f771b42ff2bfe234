// The guard rule against the button labels the application really has: every button whose
// text deletes or clears asks for the delete PIN, except the few that destroy nothing.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { editsOrDeletes, needsDeleteCheck } from "./buttonGuard";

const APP = join(__dirname, "..", "..");

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === "testing" ? [] : sources(path);
    return path.endsWith(".tsx") && !path.endsWith(".test.tsx") ? [path] : [];
  });
}

/** The literal text of every <Button> element of the application. */
function buttonLabels(): string[] {
  const labels = new Set<string>();
  for (const path of sources(APP)) {
    const file = ts.createSourceFile(
      path,
      readFileSync(path, "utf8"),
      ts.ScriptTarget.Latest,
      true,
      ts.ScriptKind.TSX,
    );
    const visit = (node: ts.Node) => {
      if (ts.isJsxElement(node) && node.openingElement.tagName.getText(file) === "Button") {
        const text = node.children
          .map((child) =>
            ts.isJsxText(child)
              ? child.text
              : ts.isJsxExpression(child) &&
                  child.expression &&
                  ts.isStringLiteral(child.expression)
                ? child.expression.text
                : "",
          )
          .join("")
          .replace(/\s+/g, " ")
          .trim();
        if (text) labels.add(text);
      }
      ts.forEachChild(node, visit);
    };
    visit(file);
  }
  return [...labels];
}

// Labels with "مسح" that scan, or clear something that is not stored data.
const HARMLESS = new Set(["مسح بالكاميرا", "مسح الباركود", "مسح الترشيحات", "مسح الخلية"]);

describe("the guard on the application's own button labels", () => {
  const labels = buttonLabels();

  it("finds the labels it judges", () => {
    expect(labels).toEqual(
      expect.arrayContaining(["حذف", "مسح البيانات وبدء من جديد", "حذف المستخدم"]),
    );
  });

  it("asks for the PIN on every deleting or clearing label but the harmless ones", () => {
    const destructive = labels.filter(
      (label) => /حذف|احذف|مسح/.test(label) && !label.includes("سجل الحذف"),
    );
    const unguarded = destructive.filter(
      (label) => !needsDeleteCheck(label) && !HARMLESS.has(label),
    );
    expect(unguarded).toEqual([]);
    for (const label of destructive.filter((l) => /حذف|احذف/.test(l)))
      expect(editsOrDeletes(label)).toBe(true);
  });

  it.each([
    ["مسح الترشيحات", false],
    ["مسح  الخلية", false],
    ["مسح الخلايا كلها", true],
    ["مسح البيانات وبدء من جديد", true],
    ["مسح الدفعة", true],
    ["حذف الخلية", true],
  ])("%s asks for the PIN: %s", (label, asks) => {
    expect(needsDeleteCheck(label)).toBe(asks);
  });
});
