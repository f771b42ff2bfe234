// Paints an account statement: portrait A4, or landscape with goods columns when any row
// moves a quantity; then wraps the pages into a PDF.
import { moneyText, quantityText, signedMoneyText } from "../core/values";
import type { BrandIdentity } from "../export/document-painter";
import {
  type LoadedImage,
  type Paint2D,
  type PaintEnv,
  type TextMeasurer,
  browserPaintEnv,
  fitText,
  wrapWords,
} from "../export/page-kit";
import { LaidOutPage, type PaintedPages, paintLaidOut } from "../export/page-layout";
import { pdfFromJpegs } from "../export/pdf";

/** One statement row as the account statement computes it. */
export interface StatementRow {
  readonly d: string;
  readonly t: string;
  readonly db?: number;
  readonly cr?: number;
  readonly bal: number;
  readonly qi?: number;
  readonly qo?: number;
  readonly p?: number | string;
  readonly gv?: number;
}

export interface PaintableStatement {
  readonly name: string;
  readonly cur: string;
  readonly per: string;
  readonly opening?: number;
  readonly rows: readonly StatementRow[];
  readonly tdb: number;
  readonly tcr: number;
  readonly last: number;
  /** Balance wording, such as "عليه". */
  readonly state: string;
  /** "r" when goods value runs in reverse. */
  readonly gdir?: string;
}

export interface StatementCurrency {
  /** Shown after "حساب بال", e.g. "جنيه". */
  readonly name: string;
  readonly symbol: string;
}

const GREEN = "#0b4f3c";
const GOLD = "#c9a227";
const RULE = "#e4e2da";
const SIGN_RIGHT = "توقيع المحاسب";
const SIGN_LEFT = "توقيع واعتماد الطرف الآخر";
const OPENING = "رصيد أول الفترة";

const amountOrEmpty = (n: number | undefined): string => (n ? moneyText(n) : "");
const quantityOrEmpty = (n: number | undefined): string => (n === undefined ? "" : quantityText(n));

/** Quantities add up in thousandths at every step, so 0.1 + 0.2 totals 0.3. */
function round3(x: number): number {
  return Math.floor(x * 1000 + 0.5) / 1000;
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}
function todayText(now: Date): string {
  return `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()}`;
}

export function hasQuantities(st: PaintableStatement): boolean {
  return st.rows.some((r) => r.qi !== undefined || r.qo !== undefined);
}

/** Running quantity balance (in − out so far) for each row that moves a quantity. */
export function quantityBalances(rows: readonly StatementRow[]): (number | undefined)[] {
  let balance = 0;
  return rows.map((r) => {
    if (r.qi === undefined && r.qo === undefined) return undefined;
    balance = round3(balance + (r.qi ?? 0) - (r.qo ?? 0));
    return balance;
  });
}

/** The layout pass: pages that note their drawing, painted for real one at a time later. */
class Pages {
  readonly pages: LaidOutPage[] = [];
  ctx!: Paint2D;
  private readonly measurer: TextMeasurer;
  constructor(
    readonly env: PaintEnv,
    readonly width: number,
    readonly height: number,
  ) {
    this.measurer = env.measurer();
  }
  add(): void {
    const page = new LaidOutPage(this.width, this.height, this.measurer);
    this.pages.push(page);
    this.ctx = page;
  }
  text(
    s: string,
    x: number,
    y: number,
    size: number,
    opts: { bold?: boolean; color?: string; align?: CanvasTextAlign; max?: number } = {},
  ): void {
    const ctx = this.ctx;
    ctx.font = `${opts.bold ? "bold " : ""}${size}px ${this.env.fontFamily}`;
    ctx.fillStyle = opts.color ?? "#111";
    ctx.direction = "rtl";
    ctx.textAlign = opts.align ?? "right";
    ctx.fillText(opts.max === undefined ? s : fitText(ctx, s, opts.max), x, y);
  }
  rect(x: number, y: number, w: number, h: number, color: string): void {
    this.ctx.fillStyle = color;
    this.ctx.fillRect(x, y, w, h);
  }
  numbers(label: (i: number, n: number) => string, y: number): void {
    const n = this.pages.length;
    this.pages.forEach((page, i) => {
      this.ctx = page;
      this.text(label(i + 1, n), this.width / 2, y, 18, { color: "#777", align: "center" });
    });
  }
}

function header(
  out: Pages,
  brand: BrandIdentity,
  logo: LoadedImage | null,
  top: number,
  logoH: number,
  nameSize: number,
  gap: number,
): number {
  const right = out.width - 70;
  let edge = right;
  if (logo) {
    // A wide logo is fitted into the room before the name, never under it.
    const scale = Math.min(logoH / logo.height, (gap - 30) / logo.width);
    const lw = logo.width * scale;
    const lh = logo.height * scale;
    out.ctx.drawImage(logo, right - lw, top + (logoH - lh) / 2, lw, lh);
    edge = right - gap;
  }
  out.text(brand.name, edge, top + 45, nameSize, { bold: true, color: GREEN });
  if (brand.line)
    out.text(brand.line, edge, top + 80, nameSize === 36 ? 20 : 19, { color: "#555" });
  return edge;
}

// ---------------------------------------------------------------- portrait

interface PortraitColumn {
  readonly x: number;
  readonly head: string;
  readonly align: CanvasTextAlign;
}

function portraitColumns(prices: boolean): PortraitColumn[] {
  const c = (x: number, head: string, align: CanvasTextAlign = "center") => ({ x, head, align });
  return prices
    ? [
        c(1170, "م"),
        c(1132, "التاريخ"),
        c(1062, "البيان", "right"),
        c(840, "كمية وارد"),
        c(736, "كمية صادر"),
        c(632, "رصيد كمية"),
        c(540, "السعر"),
        c(436, "القيمة"),
        c(330, "مدين"),
        c(226, "دائن"),
        c(122, "الرصيد"),
      ]
    : [
        c(1170, "م"),
        c(1100, "التاريخ"),
        c(940, "البيان", "right"),
        c(520, "مدين"),
        c(350, "دائن"),
        c(180, "الرصيد"),
      ];
}

function paintPortrait(
  st: PaintableStatement,
  currency: StatementCurrency,
  brand: BrandIdentity,
  logo: LoadedImage | null,
  env: PaintEnv,
): LaidOutPage[] {
  const out = new Pages(env, 1240, 1754);
  const prices = st.rows.some((r) => r.p !== undefined && r.p !== "");
  const columns = portraitColumns(prices);
  const breakAt = 1754 - 330;
  let v = 0;
  const columnHeader = () => {
    columns.forEach((col) =>
      out.text(col.head, col.x, v, 20, { bold: true, color: GREEN, align: col.align }),
    );
    out.rect(70, v + 14, 1100, 3, GREEN);
    v += 50;
  };
  const newPage = () => {
    out.add();
    v = 100;
    columnHeader();
  };
  const cells = (values: readonly string[], y: number, bold = false) => {
    values.forEach((s, j) => {
      const col = columns[j]!;
      if (s) out.text(s, col.x, y, bold ? 24 : 20, { bold, align: col.align });
    });
  };

  out.add();
  header(out, brand, logo, 60, 130, 36, 250);
  out.rect(70, 210, 1100, 5, GOLD);
  out.text("كشف حساب", 1170, 275, 42, { bold: true });
  out.text(`${st.name} — حساب بال${currency.name}`, 1170, 320, 28);
  out.text(`${st.per} — تاريخ الكشف: ${todayText(env.now)}`, 1170, 358, 22, { color: "#555" });
  v = 420;
  columnHeader();

  if (st.opening !== undefined) {
    out.rect(70, v - 32, 1100, 48, "#f6f4ec");
    const textCol = columns.findIndex((c) => c.head === "البيان");
    out.text(OPENING, columns[textCol]!.x, v, 20, { bold: true });
    out.text(signedMoneyText(st.opening), columns.at(-1)!.x, v, 20, {
      bold: true,
      align: "center",
    });
    v += 48;
  }

  const quantities = quantityBalances(st.rows);
  st.rows.forEach((row, i) => {
    let lines = [row.t.length > 34 ? row.t.slice(0, 34) + "…" : row.t];
    if (prices) {
      out.ctx.font = `19px ${env.fontFamily}`;
      const wrapped = wrapWords(out.ctx, row.t, 150);
      lines =
        wrapped.length > 2
          ? [wrapped[0]!, fitText(out.ctx, wrapped.slice(1).join(" "), 150)]
          : wrapped;
      if (lines.length === 0) lines = [""];
    }
    const height = 48 + (lines.length > 1 ? 14 : 0);
    if (v > breakAt) newPage();
    const price = row.p === undefined ? "" : String(row.p);
    const value =
      (row.qi !== undefined || row.qo !== undefined) &&
      price !== "" &&
      Number.isFinite(Number(row.p))
        ? moneyText(((row.qi ?? 0) + (row.qo ?? 0)) * Number(row.p))
        : "";
    const base = [String(i + 1), row.d, ""];
    const goods = prices
      ? [
          quantityOrEmpty(row.qi),
          quantityOrEmpty(row.qo),
          quantityOrEmpty(quantities[i]),
          price,
          value,
        ]
      : [];
    cells(
      [...base, ...goods, amountOrEmpty(row.db), amountOrEmpty(row.cr), signedMoneyText(row.bal)],
      v,
    );
    const textCol = columns[2]!;
    lines.forEach((line, n) => out.text(line, textCol.x, v + 22 * n, prices ? 19 : 20));
    out.rect(70, v + height - 32, 1100, 1, RULE);
    v += height;
  });

  if (v + 260 > 1754 - 120) newPage();
  out.rect(70, v - 30, 1100, 3, GREEN);
  v += 10;
  const totals = columns.map(() => "");
  totals[2] = "الإجمالي";
  totals[totals.length - 3] = moneyText(st.tdb);
  totals[totals.length - 2] = moneyText(st.tcr);
  totals[totals.length - 1] = signedMoneyText(st.last);
  cells(totals, v, true);
  v += 60;
  out.text(`الرصيد النهائي: ${moneyText(st.last)} ${currency.symbol} ${st.state}`, 1170, v, 34, {
    bold: true,
    color: GREEN,
  });
  v += 44;
  if (prices) {
    out.text(
      "القيمة = الكمية × السعر، ورصيد الكمية = وارد ناقص صادر. للعرض فقط ومش داخلين في مدين ودائن والرصيد.",
      1170,
      v,
      18,
      { color: "#666", max: 1100 },
    );
    v += 32;
  }
  if (brand.note) {
    out.text(brand.note, 1170, v, 20, { color: "#555", max: 1100 });
    v += 32;
  }
  if (Math.max(v + 80, 1754 - 200) + 40 > 1754 - 60) newPage();
  const lineY = Math.max(v + 80, 1754 - 200);
  out.rect(1170 - 380, lineY, 380, 2, "#111");
  out.rect(70, lineY, 380, 2, "#111");
  out.text(SIGN_RIGHT, 1170 - 190, lineY + 36, 22, { color: "#666", align: "center" });
  out.text(SIGN_LEFT, 70 + 190, lineY + 36, 22, { color: "#666", align: "center" });
  out.numbers((i, n) => `${i} / ${n}`, 1754 - 30);
  return out.pages;
}

// ---------------------------------------------------------------- landscape

const LANDSCAPE_COLUMNS: readonly (readonly [string, number])[] = [
  ["م", 50],
  ["التاريخ", 160],
  ["البيان", 470],
  ["مدين", 150],
  ["دائن", 150],
  ["بضائع وارد", 110],
  ["بضائع صادر", 110],
  ["رصيد الكمية", 120],
  ["السعر", 94],
  ["الرصيد", 200],
];
const QUANTITY_HEADS = new Set(["بضائع وارد", "بضائع صادر", "رصيد الكمية"]);

/** Shrinks the font 1 px at a time, down to 13 px, until the text fits. */
function fittedSize(out: Pages, s: string, size: number, width: number, bold: boolean): number {
  for (let px = size; px > 13; px--) {
    out.ctx.font = `${bold ? "bold " : ""}${px}px ${out.env.fontFamily}`;
    if (out.ctx.measureText(s).width <= width) return px;
  }
  return 13;
}

function paintLandscape(
  st: PaintableStatement,
  currency: StatementCurrency,
  brand: BrandIdentity,
  logo: LoadedImage | null,
  env: PaintEnv,
): LaidOutPage[] {
  const out = new Pages(env, 1754, 1240);
  const columns: { head: string; right: number; width: number }[] = [];
  let right = 1684;
  for (const [head, width] of LANDSCAPE_COLUMNS) {
    columns.push({ head, right, width });
    right -= width;
  }
  const finalLine = `${moneyText(st.last)} ${currency.symbol} ${st.state}`;
  let v = 0;
  const cell = (j: number, s: string, y: number, bold = false, size = 21) => {
    const col = columns[j]!;
    if (!s) return;
    const px = fittedSize(out, s, size, col.width - 14, bold);
    out.text(s, col.right - col.width / 2, y, px, { bold, align: "center" });
  };
  const headerRow = () => {
    out.rect(70, v, 1614, 54, GREEN);
    columns.forEach((col) => {
      const size = QUANTITY_HEADS.has(col.head) ? 18 : 21;
      const px = fittedSize(out, col.head, size, col.width - 12, true);
      out.text(col.head, col.right - col.width / 2, v + 35, px, {
        bold: true,
        color: "#fff",
        align: "center",
      });
    });
    v += 54;
  };
  const grid = (top: number, height: number) => {
    for (const col of columns) out.rect(col.right, top, 1, height, "#d9d7cc");
    out.rect(70, top, 1, height, "#d9d7cc");
  };
  const newPage = () => {
    out.add();
    out.text(`كشف حساب: ${st.name} (تابع)`, 1684, 60, 22, { bold: true, color: GREEN });
    v = 90;
    headerRow();
  };

  out.add();
  header(out, brand, logo, 40, 110, 34, 230);
  out.text("كشف حساب", 70, 85, 40, { bold: true, align: "left" });
  out.text(todayText(env.now), 70, 125, 20, { color: "#555", align: "left" });
  out.rect(70, 165, 1614, 4, GOLD);
  out.text(st.name, 1684, 215, 30, { bold: true });
  out.text(`حساب بال${currency.name} · الرصيد: ${finalLine}`, 70, 215, 22, { align: "left" });
  out.text(st.per, 1684, 252, 20, { color: "#555" });
  v = 280;
  headerRow();

  if (st.opening !== undefined) {
    out.rect(70, v, 1614, 54, "#e9f0eb");
    grid(v, 54);
    out.text(OPENING, columns[2]!.right - 12, v + 35, 21, { bold: true });
    cell(9, signedMoneyText(st.opening), v + 35, true);
    v += 54;
  }

  const quantities = quantityBalances(st.rows);
  st.rows.forEach((row, i) => {
    out.ctx.font = `21px ${env.fontFamily}`;
    const wrapped = wrapWords(out.ctx, row.t, 434);
    const lines =
      wrapped.length > 3
        ? [wrapped[0]!, wrapped[1]!, fitText(out.ctx, wrapped.slice(2).join(" "), 434)]
        : wrapped;
    const height = [54, 54, 76, 98][lines.length]!;
    if (v + height > 1140) newPage();
    if (i % 2 === 1) out.rect(70, v, 1614, height, "#f6f5ef");
    grid(v, height);
    const y = v + 35;
    cell(0, String(i + 1), y);
    cell(1, row.d, y);
    lines.forEach((line, n) => out.text(line, columns[2]!.right - 18, y + 22 * n, 21));
    cell(3, amountOrEmpty(row.db), y);
    cell(4, amountOrEmpty(row.cr), y);
    cell(5, quantityOrEmpty(row.qi), y);
    cell(6, quantityOrEmpty(row.qo), y);
    cell(7, quantityOrEmpty(quantities[i]), y);
    cell(8, row.p === undefined ? "" : String(row.p), y);
    cell(9, signedMoneyText(row.bal), y);
    v += height;
  });

  if (1090 - v < 200) newPage();
  out.rect(70, v, 1614, 3, GREEN);
  out.rect(70, v + 3, 1614, 54, "#e6f2ed");
  const totalIn = st.rows.reduce((sum, r) => round3(sum + (r.qi ?? 0)), 0);
  const totalOut = st.rows.reduce((sum, r) => round3(sum + (r.qo ?? 0)), 0);
  const y = v + 38;
  cell(1, "الإجمالي", y, true);
  cell(3, moneyText(st.tdb), y, true);
  cell(4, moneyText(st.tcr), y, true);
  cell(5, quantityText(totalIn), y, true);
  cell(6, quantityText(totalOut), y, true);
  cell(7, quantityText(round3(totalIn - totalOut)), y, true);
  v += 100;
  out.text(`الرصيد النهائي: ${finalLine}`, 1684, v, 32, { bold: true, color: GREEN });
  v += 40;
  const goodsValue = st.rows.some((r) => r.gv !== undefined);
  const note = goodsValue
    ? st.gdir === "r"
      ? "قيمة البضاعة (الكمية × السعر) محسوبة للسطور اللي ملهاش مبلغ: الصادر دائن والوارد مدين. رصيد الكمية = وارد ناقص صادر."
      : "قيمة البضاعة (الكمية × السعر) محسوبة للسطور اللي ملهاش مبلغ: الصادر للعميل مدين والوارد منه دائن. رصيد الكمية = وارد ناقص صادر."
    : "رصيد الكمية = وارد ناقص صادر، وده للعرض فقط ومش داخل في الرصيد بالفلوس.";
  out.text(note, 1684, v, 18, { color: "#666", max: 1614 });
  v += 30;
  if (brand.note) {
    out.text(brand.note, 1684, v, 19, { color: "#555", max: 1614 });
    v += 30;
  }
  if (1180 - v < 110) {
    out.add();
    v = 90;
  }
  const lineY = Math.max(v + 50, 1090);
  out.rect(1684 - 340, lineY, 340, 2, "#111");
  out.rect(70, lineY, 340, 2, "#111");
  out.text(SIGN_RIGHT, 1684 - 170, lineY + 32, 20, { color: "#666", align: "center" });
  out.text(SIGN_LEFT, 70 + 170, lineY + 32, 20, { color: "#666", align: "center" });
  out.numbers((i, n) => `صفحة ${i} من ${n}`, 1212);
  return out.pages;
}

/**
 * Paints the statement: landscape when any row moves a quantity, else portrait. The fonts
 * are waited for, the pages laid out (so their count is known), then painted, encoded and
 * released one at a time.
 */
export async function paintStatementPages(
  st: PaintableStatement,
  currency: StatementCurrency,
  brand: BrandIdentity,
  env: PaintEnv = browserPaintEnv(),
): Promise<PaintedPages> {
  await env.fontsReady();
  const logo = await env.loadImage(brand.logo).catch(() => null);
  if (hasQuantities(st)) {
    return paintLaidOut(paintLandscape(st, currency, brand, logo, env), 1754, 1240, env);
  }
  return paintLaidOut(paintPortrait(st, currency, brand, logo, env), 1240, 1754, env);
}

export async function paintStatement(
  st: PaintableStatement,
  currency: StatementCurrency,
  brand: BrandIdentity,
  env: PaintEnv = browserPaintEnv(),
): Promise<Uint8Array> {
  const painted = await paintStatementPages(st, currency, brand, env);
  return pdfFromJpegs(painted.jpegs, painted.width, painted.height);
}
