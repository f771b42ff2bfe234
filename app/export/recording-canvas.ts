// A recording 2D context for painter tests: it keeps what was drawn, and every page encodes
// to a small real JPEG so the PDF writer downstream runs for real.
import { readFileSync } from "node:fs";
import type { LoadedImage, Paint2D, PageSurface, PaintEnv } from "./page-kit";
import type { PageCanvas } from "./pdf";

export const FIXTURE_JPEG = readFileSync(new URL("./fixtures/page-40x60.jpg", import.meta.url));

export interface Drawn {
  readonly kind: "text" | "rect" | "image";
  readonly s?: string;
  readonly x: number;
  readonly y: number;
  readonly w?: number;
  readonly align?: string;
  readonly color?: string;
  readonly font?: string;
}

/** A 2D context that records what is drawn; text is 0.55 of the font size wide per character. */
export class RecordingContext {
  fillStyle: string | CanvasGradient | CanvasPattern = "#000";
  strokeStyle: string | CanvasGradient | CanvasPattern = "#000";
  lineWidth = 1;
  font = "10px sans-serif";
  textAlign: CanvasTextAlign = "start";
  direction: CanvasDirection = "inherit";
  readonly drawn: Drawn[] = [];
  pageSize: [number, number] = [0, 0];

  private size(): number {
    return Number(/(\d+)px/.exec(this.font)![1]);
  }
  measureText(text: string): TextMetrics {
    return { width: [...text].length * this.size() * 0.55 } as TextMetrics;
  }
  fillText(s: string, x: number, y: number): void {
    this.drawn.push({
      kind: "text",
      s,
      x,
      y,
      align: this.textAlign,
      color: String(this.fillStyle),
      font: this.font,
    });
  }
  fillRect(x: number, y: number, w: number): void {
    this.drawn.push({ kind: "rect", x, y, w, color: String(this.fillStyle) });
  }
  strokeRect(): void {}
  drawImage(_image: unknown, x: number, y: number, w: number): void {
    this.drawn.push({ kind: "image", x, y, w });
  }
}

export function recordingEnv(
  logo: LoadedImage | null = null,
): PaintEnv & { contexts: RecordingContext[] } {
  const contexts: RecordingContext[] = [];
  return {
    contexts,
    newPage: (width: number, height: number): PageSurface => {
      const ctx = new RecordingContext();
      ctx.pageSize = [width, height];
      contexts.push(ctx);
      const canvas = {
        convertToBlob: async () => new Blob([FIXTURE_JPEG], { type: "image/jpeg" }),
      } as unknown as PageCanvas;
      return { canvas, ctx: ctx as unknown as Paint2D };
    },
    loadImage: async () => logo,
    fontFamily: "Cairo",
    now: new Date(2026, 2, 5, 14, 5),
  };
}

export const texts = (ctx: RecordingContext) => ctx.drawn.filter((d) => d.kind === "text");
export const textAt = (ctx: RecordingContext, s: string) => texts(ctx).find((d) => d.s === s);
