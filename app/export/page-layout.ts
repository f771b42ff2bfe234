// Painted PDFs in two passes. The layout pass runs a painter against pages that only note
// their drawing calls (text is measured on one small shared canvas), so the page count is
// known before anything is painted and every footer can say "صفحة i من n". The paint pass
// then replays one page at a time onto a real canvas, encodes it and releases it: a long
// statement never holds all its page canvases (8.7 MB each) at once.
import type { Paint2D, PaintEnv, TextMeasurer } from "./page-kit";
import { canvasJpeg } from "./pdf";

interface DrawState {
  readonly fillStyle: string | CanvasGradient | CanvasPattern;
  readonly strokeStyle: string | CanvasGradient | CanvasPattern;
  readonly lineWidth: number;
  readonly font: string;
  readonly textAlign: CanvasTextAlign;
  readonly direction: CanvasDirection;
}

type DrawCall =
  | { readonly k: "fillRect" | "strokeRect"; readonly a: readonly number[] }
  | { readonly k: "fillText"; readonly s: string; readonly a: readonly number[] }
  | { readonly k: "drawImage"; readonly image: CanvasImageSource; readonly a: readonly number[] };

interface Noted {
  readonly call: DrawCall;
  /** Shared by consecutive calls until a property changes. */
  readonly state: DrawState;
}

/** A page of the layout pass: a 2D context that notes its drawing calls in order. */
export class LaidOutPage implements Paint2D {
  private state: DrawState = {
    fillStyle: "#000",
    strokeStyle: "#000",
    lineWidth: 1,
    font: "10px sans-serif",
    textAlign: "start",
    direction: "inherit",
  };
  private readonly noted: Noted[] = [];

  constructor(
    readonly width: number,
    readonly height: number,
    private readonly measurer: TextMeasurer,
  ) {}

  private change(part: Partial<DrawState>): void {
    this.state = { ...this.state, ...part };
  }

  get fillStyle() {
    return this.state.fillStyle;
  }
  set fillStyle(fillStyle) {
    this.change({ fillStyle });
  }
  get strokeStyle() {
    return this.state.strokeStyle;
  }
  set strokeStyle(strokeStyle) {
    this.change({ strokeStyle });
  }
  get lineWidth() {
    return this.state.lineWidth;
  }
  set lineWidth(lineWidth) {
    this.change({ lineWidth });
  }
  get font() {
    return this.state.font;
  }
  set font(font) {
    this.change({ font });
  }
  get textAlign() {
    return this.state.textAlign;
  }
  set textAlign(textAlign) {
    this.change({ textAlign });
  }
  get direction() {
    return this.state.direction;
  }
  set direction(direction) {
    this.change({ direction });
  }

  fillRect(x: number, y: number, w: number, h: number): void {
    this.noted.push({ call: { k: "fillRect", a: [x, y, w, h] }, state: this.state });
  }
  strokeRect(x: number, y: number, w: number, h: number): void {
    this.noted.push({ call: { k: "strokeRect", a: [x, y, w, h] }, state: this.state });
  }
  fillText(s: string, x: number, y: number, maxWidth?: number): void {
    const a = maxWidth === undefined ? [x, y] : [x, y, maxWidth];
    this.noted.push({ call: { k: "fillText", s, a }, state: this.state });
  }
  drawImage(image: CanvasImageSource, ...a: number[]): void {
    this.noted.push({ call: { k: "drawImage", image, a }, state: this.state });
  }
  measureText(text: string): TextMetrics {
    this.measurer.font = this.state.font;
    return this.measurer.measureText(text);
  }

  /** Draws the noted calls onto a real context, in order. */
  replay(ctx: Paint2D): void {
    let last: DrawState | null = null;
    for (const { call, state } of this.noted) {
      if (state !== last) {
        if (last?.fillStyle !== state.fillStyle) ctx.fillStyle = state.fillStyle;
        if (last?.strokeStyle !== state.strokeStyle) ctx.strokeStyle = state.strokeStyle;
        if (last?.lineWidth !== state.lineWidth) ctx.lineWidth = state.lineWidth;
        if (last?.font !== state.font) ctx.font = state.font;
        if (last?.textAlign !== state.textAlign) ctx.textAlign = state.textAlign;
        if (last?.direction !== state.direction) ctx.direction = state.direction;
        last = state;
      }
      const [a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0] = call.a;
      switch (call.k) {
        case "fillRect":
          ctx.fillRect(a, b, c, d);
          break;
        case "strokeRect":
          ctx.strokeRect(a, b, c, d);
          break;
        case "fillText":
          if (call.a.length > 2) ctx.fillText(call.s, a, b, c);
          else ctx.fillText(call.s, a, b);
          break;
        case "drawImage":
          if (call.a.length === 2) ctx.drawImage(call.image, a, b);
          else if (call.a.length === 4) ctx.drawImage(call.image, a, b, c, d);
          else ctx.drawImage(call.image, a, b, c, d, e, f, g, h);
          break;
      }
    }
  }
}

/** The pages of one file as JPEGs, in order, all of one pixel size. */
export interface PaintedPages {
  readonly width: number;
  readonly height: number;
  readonly jpegs: readonly Uint8Array[];
}

/**
 * The paint pass: each laid-out page is painted on a fresh canvas, encoded and released
 * before the next one is made. A failure releases the page it happened on and is passed on.
 */
export async function paintLaidOut(
  pages: readonly LaidOutPage[],
  width: number,
  height: number,
  env: PaintEnv,
): Promise<PaintedPages> {
  const jpegs: Uint8Array[] = [];
  for (const page of pages) {
    const surface = env.newPage(width, height);
    try {
      page.replay(surface.ctx);
      jpegs.push(await canvasJpeg(surface.canvas));
    } finally {
      env.releasePage(surface);
    }
  }
  return { width, height, jpegs };
}
