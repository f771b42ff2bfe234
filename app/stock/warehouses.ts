// Warehouses and branches live in the settings record (`wh`, `br`). The main warehouse is
// implicit and never stored; the in-transit warehouse is added the first time goods travel.
// Transfers between warehouses are pairs of moves with one stamp: out of the source, then in.
import { round2, recordId, todayDate } from "../core/values";
import {
  type Item,
  type Move,
  MAIN_WAREHOUSE,
  itemBalance,
  lastCost,
  moveWarehouse,
  round3,
  warehouseBalance,
  withMoves,
} from "./items";

export interface Warehouse {
  readonly id: string;
  readonly name: string;
  readonly br?: string;
}

export interface Branch {
  readonly id: string;
  readonly name: string;
}

export const MAIN_NAME = "المخزن الرئيسي";
export const TRANSIT = "wtransit";
export const TRANSIT_NAME = "في الطريق";
export const MAIN_BRANCH_NAME = "الفرع الرئيسي";

export const WAREHOUSE_NAME_TAKEN = "فيه مخزن بنفس الاسم.";
export const BRANCH_NOT_EMPTY = "الفرع ده عليه مخازن أو خزاين. انقلهم الأول.";

type SettingsLike = { readonly [field: string]: unknown };

function listOf<T extends { id: string; name: string }>(value: unknown): T[] {
  if (!Array.isArray(value)) return [];
  return (value as T[]).filter((x) => x && typeof x.id === "string" && typeof x.name === "string");
}

/** The stored warehouses, without the main one. */
export function storedWarehouses(settings: SettingsLike): Warehouse[] {
  return listOf<Warehouse>(settings.wh).filter((w) => w.id !== MAIN_WAREHOUSE);
}

/** Every warehouse offered anywhere: the main one, then the stored ones. */
export function warehouses(settings: SettingsLike): Warehouse[] {
  return [{ id: MAIN_WAREHOUSE, name: MAIN_NAME }, ...storedWarehouses(settings)];
}

/** False for the main and in-transit warehouses, whose names are the app's own. */
export function namedByUser(id: string): boolean {
  return id !== MAIN_WAREHOUSE && id !== TRANSIT;
}

export function warehouseName(settings: SettingsLike, id: string): string {
  return warehouses(settings).find((w) => w.id === id)?.name ?? id;
}

export function branches(settings: SettingsLike): Branch[] {
  return listOf<Branch>(settings.br);
}

/** Adds a warehouse with a unique name; a refusal text instead when the name is empty or taken. */
export function withWarehouse<S extends SettingsLike>(
  settings: S,
  name: string,
  now: number = Date.now(),
): S | string {
  const trimmed = name.trim();
  if (!trimmed) return "";
  if (warehouses(settings).some((w) => w.name.trim() === trimmed)) return WAREHOUSE_NAME_TAKEN;
  return {
    ...settings,
    wh: [...storedWarehouses(settings), { id: recordId("w", now), name: trimmed }],
  };
}

/** The settings with the in-transit warehouse; the same object when it is already there. */
export function withTransit<S extends SettingsLike>(settings: S): S {
  if (storedWarehouses(settings).some((w) => w.id === TRANSIT)) return settings;
  return { ...settings, wh: [...storedWarehouses(settings), { id: TRANSIT, name: TRANSIT_NAME }] };
}

export function withBranch<S extends SettingsLike>(
  settings: S,
  name: string,
  now: number = Date.now(),
): S {
  const trimmed = name.trim();
  if (!trimmed) return settings;
  return { ...settings, br: [...branches(settings), { id: recordId("b", now), name: trimmed }] };
}

/** Puts a warehouse in a branch ("" = the main branch). */
export function withWarehouseBranch<S extends SettingsLike>(
  settings: S,
  warehouseId: string,
  branchId: string,
): S {
  return {
    ...settings,
    wh: storedWarehouses(settings).map((w) => {
      if (w.id !== warehouseId) return w;
      const next: Record<string, unknown> = { ...w };
      if (branchId) next.br = branchId;
      else delete next.br;
      return next as unknown as Warehouse;
    }),
  };
}

/** Whether nothing (no warehouse, no cash box) belongs to the branch. */
export function branchIsEmpty(
  settings: SettingsLike,
  cashBoxes: unknown,
  branchId: string,
): boolean {
  if (storedWarehouses(settings).some((w) => w.br === branchId)) return false;
  const boxes = Array.isArray(cashBoxes) ? (cashBoxes as { br?: unknown }[]) : [];
  return !boxes.some((box) => box && box.br === branchId);
}

export function withoutBranch<S extends SettingsLike>(settings: S, branchId: string): S {
  return { ...settings, br: branches(settings).filter((b) => b.id !== branchId) };
}

// ---- Transfers ----

export interface TransferLine {
  readonly itemId: string;
  readonly qty: number;
}

export type TransferKind = "move" | "send" | "receive";

export function transferText(kind: TransferKind, from: string, to: string): string {
  if (kind === "send") return `إرسال (في الطريق): من ${from} إلى ${to}`;
  if (kind === "receive") return `استلام من الطريق: إلى ${to}`;
  return `نقل بين المخازن: من ${from} إلى ${to}`;
}

/** Lines whose quantity exceeds what the source holds; the caller asks before going on. */
export function overdrawn(
  items: readonly Item[],
  source: string,
  lines: readonly TransferLine[],
): boolean {
  return lines.some((line) => {
    const item = items.find((i) => i.id === line.itemId);
    return !!item && line.qty > warehouseBalance(item, source);
  });
}

/**
 * Appends an out move at the source and an in move at the target for every line with a
 * positive quantity, all under one stamp. The same array back when nothing is moved: the
 * target is empty or equal to the source, or no line has a quantity.
 */
export function transfer(
  items: readonly Item[],
  source: string,
  target: string,
  lines: readonly TransferLine[],
  text: string,
  now: number = Date.now(),
): readonly Item[] {
  if (!target || !source || target === source) return items;
  const moving = lines.filter((line) => round3(line.qty) > 0);
  if (!moving.length) return items;
  const stamp = recordId("tr", now);
  const several = lines.length > 1;
  const d = todayDate(new Date(now));
  const w = (id: string) => (id === MAIN_WAREHOUSE ? {} : { w: id });
  return items.map((item) => {
    const line = moving.find((l) => l.itemId === item.id);
    if (!line) return item;
    const q = round3(line.qty);
    const base = several ? `${stamp}-${item.id}` : stamp;
    const pair: Move[] = [
      { id: base + "-o", ts: now, d, t: text, qi: 0, qo: q, ...w(source) },
      { id: base + "-i", ts: now, d, t: text, qi: q, qo: 0, ...w(target) },
    ];
    return withMoves(item, pair, now);
  });
}

// ---- Warehouse views ----

export interface WarehouseCard {
  readonly warehouse: Warehouse;
  /** Items with a positive balance here. */
  readonly count: number;
  readonly value: Readonly<Record<string, number>>;
  readonly last: number;
}

export function warehouseCards(
  items: readonly Item[],
  list: readonly Warehouse[],
): WarehouseCard[] {
  const cards = list.map((warehouse) => {
    let count = 0;
    let last = 0;
    const value: Record<string, number> = {};
    for (const item of items) {
      for (const move of item.m ?? []) {
        if (moveWarehouse(move) === warehouse.id && (move.ts ?? 0) > last) last = move.ts ?? 0;
      }
      const b = warehouseBalance(item, warehouse.id);
      if (b <= 0) continue;
      count++;
      const cost = lastCost(item);
      if (cost) value[cost.cc] = round2((value[cost.cc] ?? 0) + b * cost.c);
    }
    return { warehouse, count, value, last };
  });
  return cards.sort((a, b) => Number(b.count > 0) - Number(a.count > 0) || b.count - a.count);
}

/** Each item's total and per-warehouse balances, for the all-warehouses view. */
export function allWarehouses(
  items: readonly Item[],
  list: readonly Warehouse[],
): { item: Item; total: number; by: number[] }[] {
  return items.map((item) => ({
    item,
    total: itemBalance(item),
    by: list.map((w) => warehouseBalance(item, w.id)),
  }));
}

/** The source a transfer form proposes: the warehouse holding most of the item. */
export function fullestWarehouse(item: Item, list: readonly Warehouse[]): string {
  let best = list[0]?.id ?? MAIN_WAREHOUSE;
  let most = -Infinity;
  for (const w of list) {
    const b = warehouseBalance(item, w.id);
    if (b > most) {
      most = b;
      best = w.id;
    }
  }
  return best;
}

// ---- Branches view ----

export interface BranchGroup {
  /** "" for the main branch. */
  readonly id: string;
  readonly name: string;
  readonly warehouses: readonly Warehouse[];
  readonly boxes: readonly { id: string; name: string; cur: string }[];
  /** Cash of the branch's boxes, per currency. */
  readonly cash: Readonly<Record<string, number>>;
}

/**
 * Warehouses and cash boxes per branch: the main branch first (the main warehouse and whatever
 * carries no branch or an unknown one), then each stored branch.
 */
export function branchGroups(
  settings: SettingsLike,
  boxes: readonly { id: string; name: string; cur: string; br?: string }[],
  balance: (box: { id: string }) => number,
): BranchGroup[] {
  const brs = branches(settings);
  const known = (id: string | undefined) => (id && brs.some((b) => b.id === id) ? id : "");
  return [{ id: "", name: MAIN_BRANCH_NAME }, ...brs].map((branch) => {
    const own = boxes.filter((box) => known(box.br) === branch.id);
    const cash: Record<string, number> = {};
    for (const box of own) cash[box.cur] = round2((cash[box.cur] ?? 0) + balance(box));
    return {
      id: branch.id,
      name: branch.name,
      warehouses: warehouses(settings).filter((w) => known(w.br) === branch.id),
      boxes: own.map(({ id, name, cur }) => ({ id, name, cur })),
      cash,
    };
  });
}
