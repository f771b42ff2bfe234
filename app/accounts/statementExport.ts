// The statement as files and text: spreadsheet and CSV rows, the text for messaging, the PDF
// painter's input and the file names. Amounts in spreadsheet rows stay numbers.
import { tableCellText, type Row } from "../export/cells";
import type { BrandIdentity } from "../export/document-painter";
import { utcFileDate } from "../export/file-date";
import type { PaintableStatement, StatementCurrency } from "./statementPainter";
import { sidedMoneyText } from "./balance";
import { currencyName, currencySymbol } from "./currency";
import { fullDateText } from "./dates";
import { AGEING_LABELS } from "./oldestCharge";
import type { Party } from "./records";
import { companyLine, companyNote, type Settings } from "./settings";
import type { Statement, StatementRow } from "./statement";
import { hasGoods } from "./statementView";
import { moneyText, quantityText } from "./values";

export interface StatementDocument {
  readonly party: Party;
  readonly statement: Statement;
  /** Period label. */
  readonly label: string;
  /** The from-date text as typed (shown on the opening row). */
  readonly from: string;
  /** Contact lines when chosen, else none. */
  readonly contact: readonly string[];
  /** Safety class label when chosen, else "". */
  readonly safety: string;
  readonly now: Date;
}

export interface StatementIdentity {
  /** Product name, first row of the spreadsheet. */
  readonly product: string;
  readonly companyName: string;
  readonly companyLine: string;
  readonly note: string;
}

export function statementIdentity(settings: Settings, product: string): StatementIdentity {
  const name: unknown = settings.co.name;
  return {
    product,
    companyName: typeof name === "string" ? name.trim() : "",
    companyLine: companyLine(settings),
    note: companyNote(settings),
  };
}

/** Brand of printed statements: the product name as display name, with the company line. */
export function statementBrand(identity: StatementIdentity, logo = ""): BrandIdentity {
  return { name: identity.product, line: identity.companyLine, note: identity.note, logo };
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** "05/03/2026". */
export function paddedDate(now: Date): string {
  return `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()}`;
}

/** "كشف-" + party name + "-" + the UTC date as yyyy-mm-dd + extension, like every export. */
export function statementFileName(
  partyName: string,
  ext: "pdf" | "xls" | "csv",
  now: Date,
): string {
  return `كشف-${partyName.trim()}-${utcFileDate(now)}.${ext}`;
}

export function statementTitle(partyName: string): string {
  return "كشف حساب " + partyName.trim();
}

function anyGoods(rows: readonly StatementRow[]): boolean {
  return rows.some(hasGoods);
}

function headRow(goods: boolean): string[] {
  return [
    "م",
    "التاريخ",
    "البيان",
    ...(goods ? ["وارد", "صادر", "السعر"] : []),
    "مدين",
    "دائن",
    "الرصيد",
  ];
}

const orEmpty = (n: number | undefined): number | "" => (n ? n : "");

export function statementSheetRows(doc: StatementDocument, identity: StatementIdentity): Row[] {
  const { party, statement: st } = doc;
  const goods = anyGoods(st.rows);
  const rows: Row[] = [[identity.product]];
  if (identity.companyLine) rows.push([identity.companyLine]);
  rows.push(["كشف حساب"], [party.name], ["العملة", currencyName(party.cur)]);
  for (const line of doc.contact) rows.push([line]);
  if (doc.safety) rows.push(["تصنيف الأمان", doc.safety]);
  rows.push(["تاريخ الكشف", paddedDate(doc.now)], [doc.label], [], headRow(goods));
  const goodsGap = goods ? ["", "", ""] : [];
  if (st.opening !== undefined) {
    rows.push(["", doc.from, "رصيد أول الفترة", ...goodsGap, "", "", st.opening]);
  }
  for (const row of st.rows) {
    rows.push([
      row.pos,
      row.d,
      row.t,
      ...(goods ? [orEmpty(row.qi), orEmpty(row.qo), orEmpty(row.p)] : []),
      orEmpty(row.db),
      orEmpty(row.cr),
      row.bal,
    ]);
  }
  rows.push(
    [],
    ["", "", "الإجمالي", ...goodsGap, st.tdb, st.tcr, st.last],
    ["الرصيد النهائي", `${moneyText(st.last)} ${currencySymbol(party.cur)} ${st.state}`],
  );
  if (st.ageing) {
    const a = st.ageing;
    rows.push(
      [],
      ["أعمار الدين"],
      [AGEING_LABELS.b0, a.b0],
      [AGEING_LABELS.b1, a.b1],
      [AGEING_LABELS.b2, a.b2],
    );
    if (a.und) rows.push([AGEING_LABELS.und, a.und]);
  }
  return rows;
}

const moneyOrEmpty = (n: number | undefined): string => (n ? moneyText(n) : "");
const quantityOrEmpty = (n: number | undefined): string => (n ? quantityText(n) : "");

/** One cell of a pasted table: on one line, and never read as a formula. */
function pasteCell(text: string): string {
  return tableCellText(text.replace(/[\t\r\n]+/g, " "));
}

/**
 * The statement as text for a chat: lines joined by line feeds, cells by tabs. Balances are
 * money text with their side word, never a sign; a pasted cell is neutralised as in a CSV.
 */
export function statementText(doc: StatementDocument, identity: StatementIdentity): string {
  const { party, statement: st } = doc;
  const goods = anyGoods(st.rows);
  const lines = [`كشف حساب: ${party.name}`];
  lines.push(
    (identity.companyName ? identity.companyName + " — " : "") +
      `العملة: ${currencyName(party.cur)} — ${doc.label} — ${fullDateText(doc.now)}`,
  );
  if (st.opening !== undefined) lines.push(`رصيد أول الفترة: ${sidedMoneyText(st.opening)}`);
  const table = [headRow(goods)];
  for (const row of st.rows) {
    table.push([
      String(row.pos),
      row.d,
      row.t,
      ...(goods ? [quantityOrEmpty(row.qi), quantityOrEmpty(row.qo), quantityOrEmpty(row.p)] : []),
      moneyOrEmpty(row.db),
      moneyOrEmpty(row.cr),
      sidedMoneyText(row.bal),
    ]);
  }
  const out = lines.map(pasteCell);
  for (const cells of table) out.push(cells.map(pasteCell).join("\t"));
  out.push(`إجمالي مدين: ${moneyText(st.tdb)} — إجمالي دائن: ${moneyText(st.tcr)}`);
  out.push(
    pasteCell(`الرصيد النهائي: ${moneyText(st.last)} ${currencySymbol(party.cur)} ${st.state}`),
  );
  return out.join("\n");
}

/** What the PDF painter draws; zero quantities and prices are left out. */
export function paintableStatement(doc: StatementDocument): PaintableStatement {
  const { party, statement: st } = doc;
  return {
    name: party.name,
    cur: party.cur,
    per: doc.label,
    ...(st.opening !== undefined ? { opening: st.opening } : {}),
    rows: st.rows.map((row) => ({
      d: row.d,
      t: row.t,
      bal: row.bal,
      ...(row.db ? { db: row.db } : {}),
      ...(row.cr ? { cr: row.cr } : {}),
      ...(row.qi ? { qi: row.qi } : {}),
      ...(row.qo ? { qo: row.qo } : {}),
      ...(row.p && hasGoods(row) ? { p: row.p } : {}),
      ...(row.gv !== undefined ? { gv: row.gv } : {}),
    })),
    tdb: st.tdb,
    tcr: st.tcr,
    last: st.last,
    state: st.state,
    gdir: party.gm === "r" ? "r" : "o",
  };
}

export const STATEMENT_SHEET = "كشف حساب";
export const COPIED_TEXT = "اتنسخ الكشف كنص. الصقه في واتساب أو رسالة.";
export const COPY_UNAVAILABLE_TEXT = "المشاركة مش متاحة هنا. استخدم الطباعة أو PDF.";

export function statementCurrency(code: string): StatementCurrency {
  return { name: currencyName(code), symbol: currencySymbol(code) };
}
