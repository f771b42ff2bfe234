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

export interface RecordingEnv extends PaintEnv {
  /** Every painted page's context, in order; kept after the page is released. */
  readonly contexts: RecordingContext[];
  /** What happened to the pages, in order: "new", "encode", "release". */
  readonly events: string[];
  /** The most page canvases that were alive at one time. */
  readonly mostAlive: () => number;
}

export function recordingEnv(logo: LoadedImage | null = null): RecordingEnv {
  const contexts: RecordingContext[] = [];
  const events: string[] = [];
  let alive = 0;
  let most = 0;
  return {
    contexts,
    events,
    mostAlive: () => most,
    newPage: (width: number, height: number): PageSurface => {
      const ctx = new RecordingContext();
      ctx.pageSize = [width, height];
      contexts.push(ctx);
      events.push("new");
      alive += 1;
      most = Math.max(most, alive);
      const canvas = {
        convertToBlob: async () => {
          events.push("encode");
          return new Blob([FIXTURE_JPEG], { type: "image/jpeg" });
        },
      } as unknown as PageCanvas;
      return { canvas, ctx: ctx as unknown as Paint2D };
    },
    releasePage: () => {
      events.push("release");
      alive -= 1;
    },
    measurer: () => new RecordingContext(),
    fontsReady: async () => {},
    loadImage: async () => logo,
    fontFamily: "Cairo",
    now: new Date(2026, 2, 5, 14, 5),
  };
}

export const texts = (ctx: RecordingContext) => ctx.drawn.filter((d) => d.kind === "text");
export const textAt = (ctx: RecordingContext, s: string) => texts(ctx).find((d) => d.s === s);
