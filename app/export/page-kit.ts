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

export interface PaintEnv {
  /** A new white page of the given size. */
  readonly newPage: (width: number, height: number) => PageSurface;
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

export function browserPaintEnv(): PaintEnv {
  return {
    newPage: canvasPage,
    loadImage,
    fontFamily: getComputedStyle(document.body).fontFamily || "sans-serif",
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
