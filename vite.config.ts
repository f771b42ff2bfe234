import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The sans family in three weights, served from the root of the tree with stable names.
export const FONT_FILES = ["400", "600", "700"].flatMap((weight) =>
  ["arabic", "latin"].map((subset) => `cairo-${subset}-${weight}-normal.woff`),
);

function rootFonts(): Plugin {
  return {
    name: "kelvora-root-fonts",
    apply: "build",
    generateBundle() {
      for (const file of FONT_FILES) {
        const source = readFileSync(resolve("node_modules/@fontsource/cairo/files", file));
        this.emitFile({ type: "asset", fileName: file, source });
      }
    },
  };
}

// The barcode reader's library in its browser build, served beside the OCR engine and loaded
// by the page on first use.
export const READER_LIBRARY = {
  from: "node_modules/@zxing/library/umd/index.min.js",
  to: "ocr/zxing.min.js",
};

function readerLibrary(): Plugin {
  return {
    name: "kelvora-reader-library",
    apply: "build",
    generateBundle() {
      const source = readFileSync(resolve(READER_LIBRARY.from));
      this.emitFile({ type: "asset", fileName: READER_LIBRARY.to, source });
    },
  };
}

// The host's updater finds the credentials object in app.js by its exact text
// {cid:"",sec:""}. The minifier may re-quote strings, so the object is built from sentinels
// and written back in that literal form after minification.
const CID_SENTINEL = "__kelvora_oauth_cid__";
const SEC_SENTINEL = "__kelvora_oauth_sec__";
const SENTINEL_OBJECT = new RegExp(
  `\\{cid:(["'\`])${CID_SENTINEL}\\1,sec:(["'\`])${SEC_SENTINEL}\\2\\}`,
  "g",
);

// The same decimal scan the host applies to its appVC setting; the Makefile passes both.
function appVersionCode(): number {
  const digits = /^\d+/.exec(process.env.KELVORA_APP_VC ?? "188");
  return digits ? Number(digits[0]) : 0;
}

export function oauthLiteral(cid: string, sec: string): string {
  return `{cid:${JSON.stringify(cid)},sec:${JSON.stringify(sec)}}`;
}

function oauthCredentials(): Plugin {
  const literal = oauthLiteral(
    process.env.KELVORA_OAUTH_CID ?? "",
    process.env.KELVORA_OAUTH_SEC ?? "",
  );
  return {
    name: "kelvora-oauth-literal",
    apply: "build",
    generateBundle(_options, bundle) {
      for (const item of Object.values(bundle)) {
        if (item.type !== "chunk") continue;
        item.code = item.code.replace(SENTINEL_OBJECT, () => literal);
      }
    },
  };
}

// "test" builds the browser tests' tree into web-test/, with their stand-in screens and probe
// user; the product's tree in web/ never contains them.
const testFlavour = process.env.KELVORA_WEB_FLAVOUR === "test";

export default defineConfig({
  root: "app",
  base: "./",
  publicDir: false,
  resolve: {
    alias: testFlavour
      ? [{ find: /^\.\/extras$/, replacement: resolve("app/testing/extras.ts") }]
      : [],
  },
  plugins: [react(), tailwindcss(), rootFonts(), readerLibrary(), oauthCredentials()],
  define: {
    __KELVORA_OAUTH_CID__: JSON.stringify(CID_SENTINEL),
    __KELVORA_OAUTH_SEC__: JSON.stringify(SEC_SENTINEL),
    __KELVORA_APP_VC__: JSON.stringify(appVersionCode()),
  },
  build: {
    outDir: resolve(testFlavour ? "web-test" : "web"),
    emptyOutDir: true,
    assetsDir: "",
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        entryFileNames: "app.js",
        chunkFileNames: "app.js",
        assetFileNames: (asset) =>
          asset.names?.some((n) => n.endsWith(".css")) ? "app.css" : "[name][extname]",
        codeSplitting: false,
      },
    },
  },
});
