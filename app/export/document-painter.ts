// Paints a document (invoice, voucher, report) on A4 pages of 1240 × 1754 pixels and wraps
// them into a PDF. Layout is written right to left; an English page is the mirror image.
import qrcode from "qrcode-generator";
import { type Cell, cellText } from "./cells";
import {
  type LoadedImage,
  type Paint2D,
  type PaintEnv,
  type TextMeasurer,
  browserPaintEnv,
  fitText,
  paintTime,
  utf8ByteString,
  wrapWords,
} from "./page-kit";
import { LaidOutPage, type PaintedPages, paintLaidOut } from "./page-layout";
import { pdfA4FromJpegs } from "./pdf";

export interface GridBlock {
  readonly k: "grid";
  readonly cells: readonly { readonly h: string; readonly l: readonly string[] }[];
}
export interface TextBlock {
  readonly k: "text";
  readonly s: string;
  /** The text is a section heading. */
  readonly h?: boolean;
}
export interface KvBlock {
  readonly k: "kv";
  readonly items: readonly (readonly [string, string])[];
  /** Emphasise the last pair. */
  readonly strong?: boolean;
}
export interface TableBlock {
  readonly k: "table";
  readonly head: readonly string[];
  /** Relative widths summing to 1, right-most column first. */
  readonly w: readonly number[];
  readonly rows: readonly (readonly Cell[])[];
  readonly foot?: readonly Cell[];
  readonly title?: string;
  /** Index of the text column; 1 when left out. */
  readonly tc?: number;
}
export type DocBlock = GridBlock | TextBlock | KvBlock | TableBlock;

export interface PaintableDocument {
  /** "en" paints an English, left-to-right page. */
  readonly lg?: string;
  /** Replaces the business name; the company line and note are then left out. */
  readonly brand?: string;
  /** Replaces the business logo; "" for none. */
  readonly logo?: string;
  readonly title: string;
  /** At most the first three are painted. */
  readonly meta: readonly string[];
  readonly blocks: readonly DocBlock[];
  readonly sign?: readonly [string, string];
  readonly qr?: string;
  readonly qrNote?: string;
}

/** The business identity the documents carry. */
export interface BrandIdentity {
  readonly name: string;
  readonly line: string;
  readonly note: string;
  /** Image address of the logo; "" for none. */
  readonly logo: string;
}

const W = 1240;
const H = 1754;
const M = 70;
const RIGHT = W - M;
const LIMIT = H - 120;
const GREEN = "#0b4f3c";
const GOLD = "#c9a227";
const RULE = "#e4e2da";
const LOGO_W = 300;
const LOGO_H = 130;

type Align = "right" | "left" | "center";
interface TextStyle {
  readonly size: number;
  readonly bold?: boolean;
  readonly color?: string;
  readonly align?: Align;
  readonly max?: number;
}

// The layout pass: pages note their drawing; they are painted for real one at a time later.
class DocumentPainter {
  readonly pages: LaidOutPage[] = [];
  private ctx!: Paint2D;
  private v = 0;
  private readonly en: boolean;
  private readonly measurer: TextMeasurer;

  constructor(
    private readonly doc: PaintableDocument,
    private readonly brand: BrandIdentity,
    private readonly env: PaintEnv,
    private readonly logo: LoadedImage | null,
  ) {
    this.en = doc.lg === "en";
    this.measurer = env.measurer();
  }

  private get businessName(): string {
    return this.doc.brand ?? this.brand.name;
  }

  /** x in right-to-left layout → x on the page. */
  private x(x: number): number {
    return this.en ? W - x : x;
  }

  /** A span from x0 to x1 in layout → its left edge on the page. */
  private left(x0: number, x1: number): number {
    return this.en ? W - x1 : x0;
  }

  private rect(x0: number, y: number, width: number, height: number, color: string): void {
    this.ctx.fillStyle = color;
    this.ctx.fillRect(this.left(x0, x0 + width), y, width, height);
  }

  private text(s: string, x: number, y: number, style: TextStyle): void {
    const ctx = this.ctx;
    ctx.font = `${style.bold ? "bold " : ""}${style.size}px ${this.env.fontFamily}`;
    ctx.fillStyle = style.color ?? "#111";
    ctx.direction = this.en ? "ltr" : "rtl";
    const align = style.align ?? "right";
    ctx.textAlign = align === "center" || !this.en ? align : align === "right" ? "left" : "right";
    ctx.fillText(style.max === undefined ? s : fitText(ctx, s, style.max), this.x(x), y);
  }

  private addPage(): void {
    const page = new LaidOutPage(W, H, this.measurer);
    this.pages.push(page);
    this.ctx = page;
  }

  firstPage(): void {
    this.addPage();
    this.rect(0, 0, W, 16, GREEN);
    this.v = 80;
    const v = this.v;
    let nameEdge = RIGHT;
    if (this.logo) {
      // A wide logo is fitted into its box and the name stands clear of it.
      const scale = Math.min(LOGO_H / this.logo.height, LOGO_W / this.logo.width);
      const lw = this.logo.width * scale;
      const lh = this.logo.height * scale;
      this.ctx.drawImage(this.logo, this.left(RIGHT - lw, RIGHT), v + (LOGO_H - lh) / 2, lw, lh);
      nameEdge = RIGHT - lw - 30;
    }
    this.text(this.businessName, nameEdge, v + 55, { size: 38, bold: true, color: GREEN });
    if (this.doc.brand === undefined && this.brand.line) {
      this.text(this.brand.line, nameEdge, v + 100, {
        size: 20,
        color: "#555",
        max: nameEdge - 70 - 360,
      });
    }
    this.text(this.doc.title, M, v + 50, { size: 40, bold: true, color: GREEN, align: "left" });
    this.doc.meta.slice(0, 3).forEach((line, i) => {
      this.text(line, M, v + 92 + 30 * i, { size: 21, color: "#555", align: "left" });
    });
    this.v += 160;
    this.rect(M, this.v, RIGHT - M, 5, GOLD);
    this.v += 56;
  }

  followingPage(): void {
    this.addPage();
    this.rect(0, 0, W, 10, GREEN);
    this.v = 100;
    this.text(this.doc.title, RIGHT, this.v, { size: 26, bold: true, color: GREEN });
    this.text(this.businessName, M, this.v, { size: 22, color: "#555", align: "left" });
    this.rect(M, this.v + 16, RIGHT - M, 2, RULE);
    this.v += 70;
  }

  /** Starts a following page when r more pixels do not fit; answers whether it did. */
  private room(r: number): boolean {
    if (this.v + r <= LIMIT) return false;
    this.followingPage();
    return true;
  }

  block(block: DocBlock): void {
    if (block.k === "grid") this.grid(block);
    else if (block.k === "text") this.textBlock(block);
    else if (block.k === "kv") this.kv(block);
    else this.table(block);
  }

  private grid(block: GridBlock): void {
    for (let i = 0; i < block.cells.length; i += 2) {
      const pair = block.cells.slice(i, i + 2);
      const height = 56 + 32 * Math.max(...pair.map((c) => c.l.length)) + 14;
      this.room(height + 10);
      pair.forEach((cell, j) => {
        const right = j === 0 ? RIGHT : M + 550;
        this.ctx.strokeStyle = "#111";
        this.ctx.lineWidth = 2;
        this.ctx.strokeRect(this.left(right - 550, right), this.v, 550, height);
        this.text(cell.h, right - 20, this.v + 38, { size: 24, bold: true, max: 510 });
        cell.l.forEach((line, n) => {
          this.text("• " + line, right - 20, this.v + 78 + 32 * n, { size: 21, max: 510 });
        });
      });
      this.v += height + 10;
    }
    this.v += 36;
  }

  private textBlock(block: TextBlock): void {
    if (block.h) {
      this.room(110);
      this.v += 14;
      this.text(block.s, RIGHT, this.v, { size: 30, bold: true, color: GREEN });
      this.rect(RIGHT - 70, this.v + 14, 70, 4, GOLD);
      this.v += 52;
      return;
    }
    this.ctx.font = `22px ${this.env.fontFamily}`;
    for (const line of wrapWords(this.ctx, block.s, RIGHT - M)) {
      this.room(50);
      this.text(line, RIGHT, this.v, { size: 22 });
      this.v += 36;
    }
    this.v += 10;
  }

  private kv(block: KvBlock): void {
    const n = block.items.length;
    this.room(50 * n + 30);
    const x0 = M;
    const x1 = M + 520;
    this.rect(x0, this.v - 34, 520, 50 * n + 16, "#f3f7f5");
    this.ctx.strokeStyle = "#d6e3dc";
    this.ctx.lineWidth = 2;
    this.ctx.strokeRect(this.left(x0, x1), this.v - 34, 520, 50 * n + 16);
    block.items.forEach(([key, value], j) => {
      const strong = block.strong === true && j === n - 1;
      const y = this.v + 50 * j;
      this.text(key, x1 - 20, y, strong ? { size: 26, bold: true, color: GREEN } : { size: 22 });
      this.text(
        value,
        x0 + 20,
        y,
        strong
          ? { size: 28, bold: true, color: GREEN, align: "left" }
          : { size: 23, bold: true, align: "left" },
      );
    });
    this.v += 50 * n + 30;
  }

  private table(block: TableBlock): void {
    const tc = block.tc ?? 1;
    const columns: { right: number; width: number }[] = [];
    let right = RIGHT;
    for (const share of block.w) {
      columns.push({ right, width: share * 1100 });
      right -= share * 1100;
    }
    const cells = (row: readonly Cell[], y: number, style: Omit<TextStyle, "max" | "align">) => {
      columns.forEach((col, j) => {
        const value = row[j];
        if (value === undefined || value === null || value === "") return;
        if (j === tc) {
          this.text(cellText(value), col.right - 12, y, { ...style, max: col.width - 24 });
        } else {
          this.text(cellText(value), col.right - col.width / 2, y, {
            ...style,
            align: "center",
            max: col.width - 12,
          });
        }
      });
    };
    const header = () => {
      this.rect(M, this.v, 1100, 52, GREEN);
      cells(block.head, this.v + 34, { size: 22, bold: true, color: "#fff" });
      this.v += 52;
    };
    if (block.title) {
      this.room(120);
      this.text(block.title, RIGHT, this.v, { size: 28, bold: true, color: GREEN });
      this.v += 30;
    }
    this.room(220);
    header();
    block.rows.forEach((row, i) => {
      if (this.room(56)) header();
      if (i % 2 === 1) this.rect(M, this.v, 1100, 56, "#f4f6f5");
      cells(row, this.v + 37, { size: 22 });
      this.rect(M, this.v + 55, 1100, 1, RULE);
      this.v += 56;
    });
    if (block.foot) {
      if (this.room(60)) header();
      this.rect(M, this.v, 1100, 58, "#e6f2ed");
      this.rect(M, this.v, 1100, 3, GREEN);
      cells(block.foot, this.v + 38, { size: 22, bold: true });
      this.v += 58;
    }
    this.v += 44;
  }

  signatures([right, left]: readonly [string, string]): void {
    this.room(200);
    this.v += 60;
    this.rect(RIGHT - 380, this.v + 70, 380, 2, "#111");
    this.rect(M, this.v + 70, 380, 2, "#111");
    this.text(right, RIGHT - 190, this.v + 108, { size: 22, color: "#666", align: "center" });
    this.text(left, M + 190, this.v + 108, { size: 22, color: "#666", align: "center" });
    this.v += 140;
  }

  /** The symbol is never mirrored: it sits at the reading start of the page. */
  qr(text: string, note: string | undefined): void {
    let code: ReturnType<typeof qrcode>;
    try {
      code = qrcode(0, "M");
      code.addData(utf8ByteString(text), "Byte");
      code.make();
    } catch {
      return;
    }
    const count = code.getModuleCount();
    const module = Math.floor(190 / count);
    const side = module * count;
    this.room(side + 90);
    const x = this.en ? M : RIGHT - side;
    const ctx = this.ctx;
    ctx.fillStyle = "#fff";
    ctx.fillRect(x - 10, this.v - 10, side + 20, side + 20);
    ctx.fillStyle = "#000";
    for (let r = 0; r < count; r++) {
      for (let c = 0; c < count; c++) {
        if (code.isDark(r, c)) ctx.fillRect(x + c * module, this.v + r * module, module, module);
      }
    }
    if (note) {
      // In layout terms the note always stands 24 px past the symbol's inner edge.
      this.text(note, RIGHT - side - 24, this.v + side / 2 + 7, { size: 20, color: "#666" });
    }
    this.v += side + 30;
  }

  companyNote(): void {
    if (this.doc.brand !== undefined || !this.brand.note) return;
    this.room(60);
    this.text(this.brand.note, RIGHT, this.v, { size: 20, color: "#555" });
    this.v += 30;
  }

  footers(): void {
    const n = this.pages.length;
    const time = paintTime(this.env.now);
    this.pages.forEach((page, i) => {
      this.ctx = page;
      this.rect(M, H - 78, RIGHT - M, 2, RULE);
      const y = H - 38;
      const count = this.en ? `Page ${i + 1} of ${n}` : `صفحة ${i + 1} من ${n}`;
      this.text(count, W / 2, y, { size: 19, color: "#777", align: "center" });
      this.text(this.brand.name, RIGHT, y, { size: 19, color: "#777", max: 400 });
      this.text(time, M, y, { size: 19, color: "#777", align: "left" });
    });
  }
}

/**
 * Paints a document: the fonts are waited for, the pages laid out (so every footer knows
 * the page count), then painted, encoded and released one at a time.
 */
export async function paintDocumentPages(
  doc: PaintableDocument,
  brand: BrandIdentity,
  env: PaintEnv = browserPaintEnv(),
): Promise<PaintedPages> {
  await env.fontsReady();
  const logo = await env.loadImage(doc.logo ?? brand.logo).catch(() => null);
  const painter = new DocumentPainter(doc, brand, env, logo);
  painter.firstPage();
  for (const block of doc.blocks) painter.block(block);
  if (doc.sign) painter.signatures(doc.sign);
  if (doc.qr) painter.qr(doc.qr, doc.qrNote);
  painter.companyNote();
  painter.footers();
  return paintLaidOut(painter.pages, W, H, env);
}

/** Paints a document and answers the PDF bytes. */
export async function paintDocument(
  doc: PaintableDocument,
  brand: BrandIdentity,
  env: PaintEnv = browserPaintEnv(),
): Promise<Uint8Array> {
  const painted = await paintDocumentPages(doc, brand, env);
  return pdfA4FromJpegs(painted.jpegs);
}
