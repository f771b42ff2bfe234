// Drawing surfaces for painted PDF pages, and the text helpers every painter shares.
import type { PageCanvas } from "./pdf";

/** The part of a 2D context the painters use. */
export type Paint2D = Pick<
  CanvasRenderingContext2D,
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "font"
  | "textAlign"
  | "direction"
  | "fillRect"
  | "strokeRect"
  | "fillText"
  | "measureText"
  | "drawImage"
>;

export interface PageSurface {
  readonly canvas: PageCanvas;
  readonly ctx: Paint2D;
}

/** A loaded picture with its natural size. */
export type LoadedImage = CanvasImageSource & { readonly width: number; readonly height: number };

/** What the layout pass measures text with. */
export interface TextMeasurer {
  font: string;
  measureText(text: string): TextMetrics;
}

export interface PaintEnv {
  /** A new white page of the given size. */
  readonly newPage: (width: number, height: number) => PageSurface;
  /** Gives a page's memory back once it has been encoded. */
  readonly releasePage: (page: PageSurface) => void;
  /** Measures text for the layout pass, in the fonts the pages are painted with. */
  readonly measurer: () => TextMeasurer;
  /** Resolves once the fonts the pages use can be drawn; painting waits for it. */
  readonly fontsReady: () => Promise<void>;
  /** Loads a picture, or answers null when it cannot be loaded. */
  readonly loadImage: (src: string) => Promise<LoadedImage | null>;
  /** The page's current font family. */
  readonly fontFamily: string;
  readonly now: Date;
}

function canvasPage(width: number, height: number): PageSurface {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2D canvas");
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, width, height);
  return { canvas, ctx };
}

function loadImage(src: string): Promise<LoadedImage | null> {
  if (!src) return Promise.resolve(null);
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth > 0 ? image : null);
    image.onerror = () => resolve(null);
    image.src = src;
  });
}

function releaseCanvasPage(page: PageSurface): void {
  // A canvas of no size holds no pixels; the browser frees the page's bitmap at once.
  page.canvas.width = 0;
  page.canvas.height = 0;
}

function canvasMeasurer(): TextMeasurer {
  const canvas = document.createElement("canvas");
  canvas.width = 1;
  canvas.height = 1;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2D canvas");
  return ctx;
}

/** Sample text in the scripts the pages carry, so each script's font file is fetched. */
const FONT_SAMPLE = "كشف حساب 0123456789 Page";

/**
 * A canvas draws with a fallback font while a web font is still loading, and a font that no
 * element has used yet is not loaded at all: every weight the painters use is asked for.
 */
async function fontsLoaded(family: string): Promise<void> {
  const fonts = document.fonts as FontFaceSet | undefined;
  if (!fonts) return;
  await Promise.all(
    ["", "bold "].map((weight) => fonts.load(`${weight}20px ${family}`, FONT_SAMPLE)),
  ).catch(() => undefined);
  await fonts.ready;
}

export function browserPaintEnv(): PaintEnv {
  const fontFamily = getComputedStyle(document.body).fontFamily || "sans-serif";
  return {
    newPage: canvasPage,
    releasePage: releaseCanvasPage,
    measurer: canvasMeasurer,
    fontsReady: () => fontsLoaded(fontFamily),
    loadImage,
    fontFamily,
    now: new Date(),
  };
}

/**
 * Shortens a text from its end until it fits the width; when anything was cut, one more
 * character gives way to "…".
 */
export function fitText(ctx: Paint2D, text: string, maxWidth: number): string {
  if (ctx.measureText(text).width <= maxWidth) return text;
  const chars = [...text];
  while (chars.length > 1 && ctx.measureText(chars.join("")).width > maxWidth) chars.pop();
  chars.pop();
  return chars.join("") + "…";
}

/** Greedy word wrap to the width. */
export function wrapWords(ctx: Paint2D, text: string, maxWidth: number): string[] {
  const lines: string[] = [];
  let line = "";
  for (const word of text.split(/\s+/).filter(Boolean)) {
    const tried = line ? line + " " + word : word;
    if (line && ctx.measureText(tried).width > maxWidth) {
      lines.push(line);
      line = word;
    } else {
      line = tried;
    }
  }
  if (line) lines.push(line);
  return lines;
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** 05/03/2026 14:05 */
export function paintTime(now: Date): string {
  return (
    `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()} ` +
    `${two(now.getHours())}:${two(now.getMinutes())}`
  );
}

/** The text as UTF-8 bytes, one character per byte, which is what the QR encoder reads. */
export function utf8ByteString(text: string): string {
  return String.fromCharCode(...new TextEncoder().encode(text));
}
