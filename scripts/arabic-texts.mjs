// Lists the Arabic texts the application writes (string literals, template heads and JSX
// text in app/**/*.ts(x), tests and test probes left out) and reports which of them the
// English dictionary covers. `node scripts/arabic-texts.mjs --missing` prints the texts still
// without English, one JSON string a line, most-used first, for the next review round.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import ts from "typescript";

const ROOT = new URL("..", import.meta.url).pathname;
const ARABIC = /[\u0600-\u06FF]/;

function sources(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      if (name !== "testing") out.push(...sources(path));
    } else if (/\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name)) out.push(path);
  }
  return out;
}

/** Every Arabic text in one source file, with "{}" where a template inserts a value. */
export function textsOf(code, fileName = "x.tsx") {
  const file = ts.createSourceFile(fileName, code, ts.ScriptTarget.Latest, true);
  const found = [];
  const add = (text) => {
    const trimmed = text.replace(/\s+/g, " ").trim();
    if (ARABIC.test(trimmed)) found.push(trimmed);
  };
  const visit = (node) => {
    if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) add(node.text);
    else if (ts.isJsxText(node)) add(node.text);
    else if (ts.isTemplateExpression(node)) {
      add(node.head.text + node.templateSpans.map((s) => "{}" + s.literal.text).join(""));
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return found;
}

function main() {
  const counts = new Map();
  for (const path of sources(join(ROOT, "app"))) {
    for (const text of textsOf(readFileSync(path, "utf8"), path)) {
      const entry = counts.get(text) ?? { n: 0, files: new Set() };
      entry.n++;
      entry.files.add(relative(ROOT, path));
      counts.set(text, entry);
    }
  }
  const dictionary = JSON.parse(
    readFileSync(join(ROOT, "app/core/appearance/dictionary.json"), "utf8"),
  );
  const missing = [...counts].filter(([text]) => dictionary[text] === undefined);
  if (process.argv.includes("--missing")) {
    missing.sort((a, b) => b[1].n - a[1].n);
    for (const [text, { files }] of missing) {
      console.log(JSON.stringify(text), "\t", [...files].join(" "));
    }
    return;
  }
  const covered = counts.size - missing.length;
  console.log(`${covered} of ${counts.size} Arabic texts have English`);
}

if (process.argv[1] === new URL(import.meta.url).pathname) main();
