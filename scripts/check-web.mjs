// Fails the build when the served tree does not have the layout the host and updater rely on.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const webDir = process.argv[2] ?? "web";
const problems = [];
const rootFiles = readdirSync(webDir).filter((name) => statSync(join(webDir, name)).isFile());

for (const required of ["index.html", "app.js", "app.css"]) {
  if (!rootFiles.includes(required)) problems.push(`missing ${required}`);
}
const extraScripts = rootFiles.filter(
  (n) => n.endsWith(".js") && !["app.js", "drugs.js"].includes(n),
);
if (extraScripts.length) problems.push(`unexpected script chunks: ${extraScripts.join(", ")}`);
if (!rootFiles.some((n) => n.endsWith(".woff"))) problems.push("no .woff fonts at the root");
// The barcode reader loads its library from here on first use.
try {
  if (!statSync(join(webDir, "ocr", "zxing.min.js")).isFile())
    problems.push("missing ocr/zxing.min.js");
} catch {
  problems.push("missing ocr/zxing.min.js");
}

const html = readFileSync(join(webDir, "index.html"), "utf8");
if (!/<html lang="ar" dir="rtl">/.test(html))
  problems.push('index.html is not lang="ar" dir="rtl"');
if (!html.includes("window.kelvorStandalone = true"))
  problems.push("index.html does not set kelvorStandalone");
if (!html.includes('src="./app.js"')) problems.push("index.html does not load app.js");

const cid = process.env.KELVORA_OAUTH_CID ?? "";
const sec = process.env.KELVORA_OAUTH_SEC ?? "";
const literal = `{cid:${JSON.stringify(cid)},sec:${JSON.stringify(sec)}}`;
const script = readFileSync(join(webDir, "app.js"), "utf8");
const count = script.split(literal).length - 1;
if (count !== 1)
  problems.push(`app.js holds the credentials literal ${literal} ${count} times, not once`);

// The product's tree must hold nothing of the browser tests' probes.
if (!process.argv.includes("--test")) {
  // Every window name the probes' sources install, so a new probe is checked without a list
  // to keep up; __kvFlush is the product's own, called by the host before it closes.
  const probeDir = fileURLToPath(new URL("../app/testing/", import.meta.url));
  const probeNames = new Set();
  for (const name of readdirSync(probeDir)) {
    for (const match of readFileSync(join(probeDir, name), "utf8").matchAll(/__kv[A-Za-z]+/g)) {
      if (match[0] !== "__kvFlush") probeNames.add(match[0]);
    }
  }
  const markers = [
    ...probeNames,
    "kv.e2e",
    "__kvStore",
    "__kvPost",
    "__kvShell",
    "__kvWindows",
    "__kvDoc",
    "__kvSync",
    "kv-test-windows",
    "شاشة تجربة",
    "موظف تجربة",
    "u-probe",
  ];
  const walk = (dir) =>
    readdirSync(dir).flatMap((name) => {
      const path = join(dir, name);
      return statSync(path).isDirectory() ? walk(path) : [path];
    });
  for (const path of walk(webDir)) {
    const text = readFileSync(path, "latin1");
    const utf8 = readFileSync(path, "utf8");
    const found = [...new Set(markers)].filter((m) => text.includes(m) || utf8.includes(m));
    if (found.length) problems.push(`${path} holds test probe traces: ${found.join(", ")}`);
  }
}

if (problems.length) {
  console.error(`web tree check failed:\n- ${problems.join("\n- ")}`);
  process.exit(1);
}
console.log(`web tree check passed (${rootFiles.length} files at the root)`);
