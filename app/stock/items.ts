// Stock items and their moves. An item keeps an append-only list of quantity moves; every
// balance is computed from them, never stored. Everything here is pure: it takes the current
// item array and returns a new one (records are never changed in place).
import {
  dayNumber,
  dayOf,
  latinDigits,
  nameKey,
  pageUnique,
  readEntryDate,
  readNumber,
  recordId,
  round2,
  searchKey,
  todayDate,
} from "../core/values";

export interface Move {
  readonly id: string;
  readonly ts?: number;
  readonly d: string;
  readonly t: string;
  readonly qi: number;
  readonly qo: number;
  readonly c?: number;
  readonly cc?: string;
  readonly w?: string;
}

export interface Item {
  readonly id: string;
  readonly ts?: number;
  readonly name: string;
  readonly unit: string;
  readonly m: readonly Move[];
  readonly sec?: string;
  readonly sp?: number;
  readonly bc?: string;
  readonly min?: number;
  readonly nt?: string;
  readonly blk?: boolean;
  readonly wt?: boolean;
}

export const MAIN_WAREHOUSE = "main";

/** The stored stock value as items; anything that is not an item list reads as empty. */
export function itemsOf(value: unknown): readonly Item[] {
  if (!Array.isArray(value)) return [];
  return (value as Item[]).filter((item) => item && typeof item.id === "string");
}

function movesOf(item: Item): readonly Move[] {
  return Array.isArray(item.m) ? item.m : [];
}

/**
 * Quantities keep three decimals: tonnes from the weighbridge carry three, and the item's and
 * the warehouses' balances must agree, so both round the same way at every step.
 */
export function round3(x: number): number {
  return Math.floor(x * 1000 + 0.5) / 1000;
}

const qty = (value: number | undefined) => (Number.isFinite(value) ? (value as number) : 0);

/** The warehouse a move counts in; no `w` means the main warehouse. */
export function moveWarehouse(move: Move): string {
  return move.w || MAIN_WAREHOUSE;
}

/** The running balance after each move (the "رصيد" column), over all warehouses. */
export function runningBalances(item: Item): number[] {
  let b = 0;
  return movesOf(item).map((move) => (b = round3(b + qty(move.qi) - qty(move.qo))));
}

/** Balance of an item over all warehouses; 0 with no moves. */
export function itemBalance(item: Item): number {
  const all = runningBalances(item);
  return all.length ? all[all.length - 1]! : 0;
}

/** Balance of an item in one warehouse, rounded the same way as the item balance. */
export function warehouseBalance(item: Item, warehouse: string): number {
  let b = 0;
  for (const move of movesOf(item)) {
    if (moveWarehouse(move) === warehouse) b = round3(b + qty(move.qi) - qty(move.qo));
  }
  return b;
}

export type ItemStatus = "out" | "low" | "ok";

export const STATUS_LABELS: Readonly<Record<ItemStatus, string>> = {
  out: "خلص",
  low: "تحت الحد",
  ok: "متاح",
};

export function itemStatus(item: Item, balance: number = itemBalance(item)): ItemStatus {
  if (balance <= 0) return "out";
  if (item.min && item.min > 0 && balance <= item.min) return "low";
  return "ok";
}

// ---- Finding items ----

export function findItem(items: readonly Item[], id: string): Item | undefined {
  return items.find((item) => item.id === id);
}

export function findByName(items: readonly Item[], name: string): Item | undefined {
  const key = nameKey(name);
  return key ? items.find((item) => nameKey(item.name) === key) : undefined;
}

/** The item other than `exceptId` that carries the barcode. */
export function barcodeOwner(
  items: readonly Item[],
  barcode: string,
  exceptId = "",
): Item | undefined {
  const code = barcode.trim();
  return code ? items.find((item) => item.id !== exceptId && item.bc === code) : undefined;
}

// ---- Texts ----

export const STORAGE_FULL_TEXT = "مساحة التخزين على هذا الجهاز امتلأت. انسخ نسخة احتياطية أولا.";
export const BARCODE_TAKEN = "الباركود ده مستخدم في صنف تاني.";
export const NAME_TAKEN_ON_EDIT = "في صنف تاني بنفس الاسم. غيّر الاسم الأول.";
export const ITEM_ADDED = "تمت إضافة الصنف. تقدر تسجل حركته من تحت.";
export const ITEM_SAVED = "تم حفظ تعديل الصنف.";
export const ITEM_GONE = "الصنف ده مش موجود (ممكن يكون اتحذف).";
export const MOVE_GONE = "الحركة دي مش موجودة (ممكن تكون اتحذفت).";
export const OPENING_TEXT = "رصيد أول المدة";

export function duplicateNameText(existing: Item): string {
  return "الصنف ده موجود بالفعل: " + existing.name + ". فتحتهولك عشان تضيف عليه حركة بدل ما يتكرر.";
}

// ---- Adding and editing items ----

export interface NewItemForm {
  readonly name: string;
  readonly unit: string;
  readonly sec?: string;
  readonly price?: string;
  readonly barcode?: string;
  /** "الكمية الموجودة دلوقتي" as typed. */
  readonly opening?: string;
}

export type AddResult =
  | { readonly ok: true; readonly items: readonly Item[]; readonly item: Item }
  | { readonly ok: false; readonly err: string; readonly existing?: Item };

/** Adds an item from the new-item form; a duplicate name names the existing item instead. */
export function addItem(
  items: readonly Item[],
  form: NewItemForm,
  now: number = Date.now(),
): AddResult {
  const name = form.name.trim();
  if (!name) return { ok: false, err: "" };
  const existing = findByName(items, name);
  if (existing) return { ok: false, err: duplicateNameText(existing), existing };
  const bc = (form.barcode ?? "").trim();
  if (barcodeOwner(items, bc)) return { ok: false, err: BARCODE_TAKEN };
  const sp = readNumber(form.price ?? "");
  const opening = round3(readNumber(form.opening ?? ""));
  const moves: Move[] =
    opening > 0
      ? [
          {
            id: recordId("m", now),
            ts: now,
            d: todayDate(new Date(now)),
            t: OPENING_TEXT,
            qi: opening,
            qo: 0,
          },
        ]
      : [];
  const item: Item = {
    id: recordId("i", now),
    ts: now,
    name,
    unit: form.unit.trim(),
    m: moves,
    ...(form.sec ? { sec: form.sec } : {}),
    ...(sp > 0 ? { sp } : {}),
    ...(bc ? { bc } : {}),
  };
  return { ok: true, items: [...items, item], item };
}

export interface ItemEdit {
  readonly name: string;
  readonly unit: string;
  readonly sp: string;
  readonly sec: string;
  readonly min: string;
  readonly bc: string;
  readonly nt: string;
}

export function editOf(item: Item): ItemEdit {
  return {
    name: item.name,
    unit: item.unit ?? "",
    sp: item.sp ? String(item.sp) : "",
    sec: item.sec ?? "",
    min: item.min ? String(item.min) : "",
    bc: item.bc ?? "",
    nt: item.nt ?? "",
  };
}

/** The item after an edit: trimmed values, empty and non-positive optional fields left out. */
export function editedItem(item: Item, edit: ItemEdit, now: number = Date.now()): Item {
  const next: Record<string, unknown> = { ...item, name: edit.name.trim(), unit: edit.unit.trim() };
  for (const field of ["sp", "min", "sec", "bc", "nt"] as const) delete next[field];
  const sp = readNumber(edit.sp);
  const min = readNumber(edit.min);
  if (sp > 0) next.sp = sp;
  if (min > 0) next.min = min;
  if (edit.sec.trim()) next.sec = edit.sec.trim();
  if (edit.bc.trim()) next.bc = edit.bc.trim();
  if (edit.nt.trim()) next.nt = edit.nt.trim();
  next.ts = now;
  return next as unknown as Item;
}

/** Why an edit cannot be saved ("" when it can). */
export function editRefusal(items: readonly Item[], itemId: string, edit: ItemEdit): string {
  const name = edit.name.trim();
  if (!name) return "";
  const key = searchKey(name);
  if (items.some((other) => other.id !== itemId && searchKey(other.name) === key)) {
    return NAME_TAKEN_ON_EDIT;
  }
  if (barcodeOwner(items, edit.bc, itemId)) return BARCODE_TAKEN;
  return "";
}

/** Replaces one item by change(item); null when the item is gone. */
export function updateItem(
  items: readonly Item[],
  itemId: string,
  change: (item: Item) => Item,
): readonly Item[] | null {
  const index = items.findIndex((item) => item.id === itemId);
  if (index < 0) return null;
  const next = [...items];
  next[index] = change(items[index]!);
  return next;
}

/** The block flag: a blocked item is not sold or invoiced without an owner override. */
export function withBlock(item: Item, blocked: boolean, now: number = Date.now()): Item {
  const next: Record<string, unknown> = { ...item, ts: now };
  if (blocked) next.blk = true;
  else delete next.blk;
  return next as unknown as Item;
}

/** The low-stock threshold quick form: the typed value when above 0, else none. */
export function withThreshold(item: Item, typed: string, now: number = Date.now()): Item {
  const next: Record<string, unknown> = { ...item, ts: now };
  const min = readNumber(typed);
  if (min > 0) next.min = min;
  else delete next.min;
  return next as unknown as Item;
}

/** The price and barcode quick form; the refusal when another item has the barcode. */
export function withPriceBarcode(
  items: readonly Item[],
  itemId: string,
  price: string,
  barcode: string,
  now: number = Date.now(),
): readonly Item[] | string {
  if (barcodeOwner(items, barcode, itemId)) return BARCODE_TAKEN;
  return (
    updateItem(items, itemId, (item) => {
      const next: Record<string, unknown> = { ...item, ts: now };
      const sp = readNumber(price);
      const bc = barcode.trim();
      if (sp > 0) next.sp = sp;
      else delete next.sp;
      if (bc) next.bc = bc;
      else delete next.bc;
      return next as unknown as Item;
    }) ?? ITEM_GONE
  );
}

/** The cashier's selling mode: by weight or typed quantity, or one piece per scan. */
export function withSellMode(item: Item, byWeight: boolean, now: number = Date.now()): Item {
  const next: Record<string, unknown> = { ...item, ts: now };
  if (byWeight) next.wt = true;
  else delete next.wt;
  return next as unknown as Item;
}

// ---- Moves ----

export interface ManualMove {
  readonly dir: "in" | "out";
  readonly date: string;
  readonly text: string;
  readonly qty: number;
  readonly price?: number;
  readonly cur?: string;
  readonly warehouse?: string;
}

/** A manual move; null when the description is empty or the quantity is zero. */
export function manualMove(form: ManualMove, now: number = Date.now()): Move | null {
  const text = form.text.trim();
  const q = round3(Math.abs(form.qty));
  if (!text || !(q > 0)) return null;
  const inbound = form.dir === "in";
  const price = form.price ?? 0;
  return {
    id: recordId("m", now),
    ts: now,
    d: form.date.trim() || todayDate(new Date(now)),
    t: text,
    qi: inbound ? q : 0,
    qo: inbound ? 0 : q,
    ...(inbound && price > 0 ? { c: price, cc: form.cur || "EGP" } : {}),
    ...(form.warehouse && form.warehouse !== MAIN_WAREHOUSE ? { w: form.warehouse } : {}),
  };
}

/** Appends moves to an item and marks it changed. */
export function withMoves(item: Item, moves: readonly Move[], now: number = Date.now()): Item {
  return { ...item, ts: now, m: [...movesOf(item), ...moves] };
}

/** A move after an edit: it keeps its id; the direction and quantity set qi/qo. */
export function editedMove(
  move: Move,
  edit: { date: string; text: string; qty: number; dir: "in" | "out" },
  now: number = Date.now(),
): Move | null {
  const text = edit.text.trim();
  const q = round3(Math.abs(edit.qty));
  if (!text || !(q > 0)) return null;
  return {
    ...move,
    d: edit.date.trim(),
    t: text,
    qi: edit.dir === "in" ? q : 0,
    qo: edit.dir === "in" ? 0 : q,
    ts: now,
  };
}

// ---- The two operations other records post through ----

export interface ItemLine {
  readonly id?: string;
  readonly name: string;
  readonly qi: number;
  readonly qo: number;
  /** The move's id, derived from the posting record. */
  readonly mid: string;
  readonly t: string;
  readonly d: string;
  readonly c?: number;
  readonly cc?: string;
  readonly w?: string;
  readonly sp?: number;
}

export interface PostedLines {
  readonly items: readonly Item[];
  /** Ids of items the lines created, so their owner can remove them with its moves. */
  readonly created: readonly string[];
}

/**
 * Posts item lines: each finds its item by id, else by name key, else creates it; the move
 * is appended. The input array is not changed.
 */
export function postItemLines(
  items: readonly Item[],
  lines: readonly ItemLine[],
  now: number = Date.now(),
): PostedLines {
  const next = [...items];
  const created: string[] = [];
  for (const line of lines) {
    let index = line.id ? next.findIndex((item) => item.id === line.id) : -1;
    if (index < 0) {
      const key = nameKey(line.name);
      index = key ? next.findIndex((item) => nameKey(item.name) === key) : -1;
    }
    if (index < 0) {
      const name = line.name.trim();
      if (!name) continue;
      const id = recordId("i", now);
      next.push({ id, ts: now, name, unit: "", m: [] });
      created.push(id);
      index = next.length - 1;
    }
    const item = next[index]!;
    const qi = round3(qty(line.qi));
    const move: Move = {
      id: line.mid,
      ts: now,
      d: line.d,
      t: line.t,
      qi,
      qo: round3(qty(line.qo)),
      ...(qi > 0 && line.c !== undefined && line.c > 0 ? { c: line.c, cc: line.cc || "EGP" } : {}),
      ...(line.w && line.w !== MAIN_WAREHOUSE ? { w: line.w } : {}),
    };
    const withPrice = line.sp && line.sp > 0 && !item.sp ? { sp: line.sp } : {};
    next[index] = { ...item, ...withPrice, ts: now, m: [...movesOf(item), move] };
  }
  return { items: next, created };
}

/**
 * Whether a move belongs to a key: a key ending in "-" is a prefix for an owner of several
 * moves ("mv-" + document id + "-"); any other key is one move's exact id, which also owns
 * the parts written under it ("mv-e1-0"), but never "mv-e10".
 */
export function moveMatches(moveId: string, key: string): boolean {
  if (key.endsWith("-")) return moveId.startsWith(key);
  return moveId === key || moveId.startsWith(key + "-");
}

/**
 * Removes the moves under a key, then the items in `created` left without moves. The same
 * array comes back when nothing matched, so nothing is written.
 */
export function removeMoves(
  items: readonly Item[],
  key: string,
  created: readonly string[] = [],
): readonly Item[] {
  if (!key) return items;
  let changed = false;
  const next: Item[] = [];
  for (const item of items) {
    const moves = movesOf(item);
    const kept = moves.some((move) => moveMatches(move.id, key))
      ? moves.filter((move) => !moveMatches(move.id, key))
      : moves;
    if (kept !== moves) changed = true;
    if (created.includes(item.id) && kept.length === 0) {
      changed = true;
      continue;
    }
    next.push(kept === moves ? item : { ...item, m: kept });
  }
  return changed ? next : items;
}

/** Removes one move of one item by its id. */
export function withoutMove(item: Item, moveId: string, now: number = Date.now()): Item {
  return { ...item, ts: now, m: movesOf(item).filter((move) => move.id !== moveId) };
}

// ---- Dates of moves ----

const DAY_MONTH = /^\s*(\d{1,2})[/.-](\d{1,2})\s*$/;

/**
 * The day of a move. A date without a year takes the year the move was written in, so last
 * year's 5/3 is not today; without a write time the entry date reader decides.
 */
export function moveDay(move: Move, now: Date = new Date()): number | null {
  const short = DAY_MONTH.exec(latinDigits(move.d ?? ""));
  if (short && move.ts) {
    return dayNumber(new Date(move.ts).getFullYear(), Number(short[2]), Number(short[1]));
  }
  return readEntryDate(move.d, now);
}

export interface MoveRow {
  readonly item: Item;
  readonly move: Move;
  /** Position of the move within its item. */
  readonly pos: number;
  readonly day: number | null;
}

/** Today's moves, newest first, at most `limit`. Dates compare as days, not as texts. */
export function todaysMoves(items: readonly Item[], now: Date = new Date(), limit = 25): MoveRow[] {
  const today = dayOf(now);
  const rows: MoveRow[] = [];
  for (const item of items) {
    movesOf(item).forEach((move, pos) => {
      const day = moveDay(move, now);
      if (day === today) rows.push({ item, move, pos, day });
    });
  }
  rows.sort((a, b) => (b.move.ts ?? 0) - (a.move.ts ?? 0));
  return rows.slice(0, limit);
}

// ---- Stock value and overview ----

/** The latest inbound cost of an item: the last move with a positive cost and quantity in. */
export function lastCost(item: Item): { c: number; cc: string } | null {
  const moves = movesOf(item);
  for (let i = moves.length - 1; i >= 0; i--) {
    const move = moves[i]!;
    if ((move.c ?? 0) > 0 && move.qi > 0) return { c: move.c!, cc: move.cc || "EGP" };
  }
  return null;
}

export interface Overview {
  readonly items: number;
  readonly out: number;
  readonly low: readonly Item[];
  /** Value at the last purchase price, per currency. */
  readonly value: Readonly<Record<string, number>>;
  /** Items in stock without a recorded purchase price. */
  readonly unpriced: number;
}

export function overview(items: readonly Item[]): Overview {
  let out = 0;
  let unpriced = 0;
  const low: Item[] = [];
  const value: Record<string, number> = {};
  for (const item of items) {
    const b = itemBalance(item);
    if (b <= 0) out++;
    else if (item.min && item.min > 0 && b <= item.min) low.push(item);
    if (b > 0) {
      const moves = movesOf(item);
      let priced: Move | undefined;
      for (let i = moves.length - 1; i >= 0 && !priced; i--) {
        if (moves[i]!.c !== undefined && moves[i]!.cc) priced = moves[i];
      }
      if (priced) value[priced.cc!] = round2((value[priced.cc!] ?? 0) + b * priced.c!);
      else unpriced++;
    }
  }
  return { items: items.length, out, low, value, unpriced };
}

export function unpricedText(n: number): string {
  return `${n} صنف مالوش سعر شراء متسجل، مش داخلين في القيمة. القيمة من الأسعار اللي إنت كتبتها بس.`;
}

// ---- Movement report ----

export type Period = "t" | "w" | "m" | "a";
const PERIOD_DAYS: Readonly<Record<Exclude<Period, "a">, number>> = { t: 0, w: 7, m: 31 };

export interface ReportFilter {
  readonly warehouse?: string;
  readonly dir?: "in" | "out" | "";
  readonly period?: Period;
  readonly text?: string;
}

export const REPORT_LIMIT = 400;
export const REPORT_CUT_TEXT = "معروض أول 400 حركة. ضيّق الفلتر لو عايز الباقي.";

/** Every move that passes the filter, newest date first; `more` when rows were cut. */
export function movementReport(
  items: readonly Item[],
  filter: ReportFilter,
  now: Date = new Date(),
): { rows: MoveRow[]; more: boolean } {
  const period = filter.period ?? "m";
  const today = dayOf(now);
  const text = nameKey(filter.text ?? "");
  const rows: MoveRow[] = [];
  for (const item of items) {
    const nameMatches = !text || nameKey(item.name).includes(text);
    movesOf(item).forEach((move, pos) => {
      if (filter.warehouse && moveWarehouse(move) !== filter.warehouse) return;
      if (filter.dir === "in" && !(move.qi > 0)) return;
      if (filter.dir === "out" && !(move.qo > 0)) return;
      if (text && !nameMatches && !nameKey(move.t ?? "").includes(text)) return;
      const day = moveDay(move, now);
      if (period !== "a") {
        if (day === null) return;
        if (today - day > PERIOD_DAYS[period]) return;
      }
      rows.push({ item, move, pos, day });
    });
  }
  rows.sort((a, b) => (b.day ?? -Infinity) - (a.day ?? -Infinity) || b.pos - a.pos);
  return { rows: rows.slice(0, REPORT_LIMIT), more: rows.length > REPORT_LIMIT };
}

// ---- Stock count ----

/**
 * Reads a counted quantity. Like the shared number reader, except that one "," followed by
 * one or two digits at the end is a decimal point ("12,5" is twelve and a half) while
 * "1,250" stays a thousand two hundred and fifty. Null when nothing was counted.
 */
export function readCount(text: string): number | null {
  let cleaned = latinDigits(text).replace(/\s/g, "");
  if (!/\d/.test(cleaned)) return null;
  if (/^[^,]*,\d{1,2}$/.test(cleaned)) cleaned = cleaned.replace(",", ".");
  cleaned = cleaned.replace("٫", ".");
  if (!/^[+-]?(?:\d|[.,،٬]\d)/.test(cleaned)) return null;
  return round3(readNumber(cleaned));
}

export interface CountRow {
  readonly item: Item;
  readonly balance: number;
}

/** The rows of a count: items with a balance or any move in the warehouse, by name. */
export function countRows(
  items: readonly Item[],
  warehouse: string,
  compare: (a: string, b: string) => number,
): CountRow[] {
  return items
    .filter((item) => movesOf(item).some((move) => moveWarehouse(move) === warehouse))
    .map((item) => ({ item, balance: warehouseBalance(item, warehouse) }))
    .sort((a, b) => compare(a.item.name, b.item.name));
}

/** The difference a typed count makes; null when not counted. */
export function countDifference(balance: number, typed: string): number | null {
  const counted = readCount(typed);
  return counted === null ? null : round3(counted - balance);
}

export function countMoveText(warehouseName: string, counted: number, balance: number): string {
  return `تسوية جرد في ${warehouseName}: العد ${counted} والرصيد ${balance}`;
}

/**
 * Posts a count: one adjustment per item whose count differs. `counts` maps item id to the
 * typed text. Returns the items and how many adjustments were made.
 */
export function postCount(
  items: readonly Item[],
  warehouse: string,
  warehouseName: string,
  counts: Readonly<Record<string, string>>,
  now: number = Date.now(),
): { items: readonly Item[]; n: number } {
  let n = 0;
  const next = items.map((item) => {
    const typed = counts[item.id];
    if (typed === undefined) return item;
    const balance = warehouseBalance(item, warehouse);
    const diff = countDifference(balance, typed);
    if (diff === null || diff === 0) return item;
    n++;
    const move: Move = {
      id: `tk-${pageUnique(now)}-${item.id}`,
      ts: now,
      d: todayDate(new Date(now)),
      t: countMoveText(warehouseName, readCount(typed)!, balance),
      qi: diff > 0 ? diff : 0,
      qo: diff < 0 ? -diff : 0,
      ...(warehouse !== MAIN_WAREHOUSE ? { w: warehouse } : {}),
    };
    return withMoves(item, [move], now);
  });
  return { items: n ? next : items, n };
}

// ---- Purchase suggestion ----

const NOT_SALES = ["نقل بين", "إرسال (في الطريق)", "استلام من الطريق", "تسوية جرد"];

export interface Suggestion {
  readonly item: Item;
  readonly balance: number;
  readonly out: number;
  readonly avg: number;
  /** Days the balance lasts; Infinity when nothing went out. */
  readonly cover: number;
  readonly buy: number;
}

function clampDays(value: number): number {
  const n = Math.floor(Number.isFinite(value) ? value : 30);
  return Math.min(365, Math.max(1, n));
}

/** Items that went out in the last P days, with what to buy to last S days, least cover first. */
export function purchaseSuggestion(
  items: readonly Item[],
  pastDays: number,
  coverDays: number,
  now: Date = new Date(),
): Suggestion[] {
  const p = clampDays(pastDays);
  const s = clampDays(coverDays);
  const today = dayOf(now);
  const rows: Suggestion[] = [];
  for (const item of items) {
    let out = 0;
    for (const move of movesOf(item)) {
      if (!(move.qo > 0)) continue;
      if (NOT_SALES.some((start) => (move.t ?? "").startsWith(start))) continue;
      const day = moveDay(move, now);
      if (day === null || day < today - p || day > today) continue;
      out = round3(out + move.qo);
    }
    if (!(out > 0)) continue;
    const balance = itemBalance(item);
    const avg = out / p;
    const cover = avg > 0 ? balance / avg : Infinity;
    const buy = Math.max(0, Math.ceil(round3(avg * s - balance)));
    rows.push({ item, balance, out, avg, cover, buy });
  }
  return rows.sort((a, b) => a.cover - b.cover);
}

export function coverText(cover: number): string {
  if (!Number.isFinite(cover)) return "";
  return cover < 1 ? "أقل من يوم" : String(Math.floor(cover));
}

/** The rows of "اقتراح-شراء.csv", header first. */
export function suggestionTable(rows: readonly Suggestion[]): string[][] {
  return [
    ["الصنف", "الرصيد", "المباع في المدة", "متوسط يومي", "يكفي كام يوم", "مقترح شراء"],
    ...rows.map((row) => [
      row.item.name,
      String(row.balance),
      String(row.out),
      row.avg.toFixed(2),
      Number.isFinite(row.cover) ? String(Math.floor(row.cover)) : "",
      String(row.buy),
    ]),
  ];
}

// ---- Lists ----

/** Items whose name key contains the query, or whose barcode contains it. */
export function searchItems(items: readonly Item[], query: string): readonly Item[] {
  const key = nameKey(query);
  if (!key) return items;
  const raw = query.trim();
  return items.filter((item) => nameKey(item.name).includes(key) || (item.bc ?? "").includes(raw));
}
