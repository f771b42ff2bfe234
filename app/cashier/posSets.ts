// The cashier's own keys and its postings. A sale is one post(): the log entry with its number,
// the stock moves, the customer's entries and the cash entry are all stored or none is. The log
// keeps the ids of everything a sale wrote, so voiding it removes exactly those.
import type { Deletion } from "../core/activity/deletion";
import { log, withSentence } from "../core/activity/log";
import { post, refuse, type Step } from "../core/records/recordSet";
import { registerSharedKey } from "../core/records/shared";
import { localStorageLimit, storageGuard } from "../core/store";
import { recordId, todayDate } from "../core/values";
import { allParties, findParty, updateParty } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { findBox } from "../money/cash";
import { boxEntryStep, ledgerEntriesStep } from "../money/ledgerWithBox";
import { boxesChange, cashSet, currentBoxes } from "../money/cashSet";
import {
  BARCODE_TAKEN,
  ITEM_GONE,
  type Item,
  barcodeOwner,
  itemsOf,
  postItemLines,
} from "../stock/items";
import { STOCK_SENTENCE } from "../stock/stockTexts";
import { stockSet } from "../stock/stockSet";
import {
  type CartLine,
  type HeldCart,
  type PosConfig,
  type Sale,
  type SaleLogEntry,
  CASH_WHO,
  HOLD_LIMIT,
  LOG_LIMIT,
  cartOf,
  configOf,
  customerEntries,
  fitLog,
  heldOf,
  lastPrices,
  logOf,
  moveText,
  nextSaleNo,
  saleCashEntry,
  saleSentence,
} from "./sale";

export const posConfigSet = registerSharedKey<unknown>("acct.pos.cfg.v1", {});
export const cartSet = registerSharedKey<unknown>("acct.pos.cart.v1", []);
export const heldSet = registerSharedKey<unknown>("acct.pos.hold.v1", []);
export const saleLogSet = registerSharedKey<unknown>("acct.pos.log.v1", []);
// Read only here; the price-lists module owns it, and a second registration gets the same set.
export const priceListsSet = registerSharedKey<unknown>("acct.pl.v1", { lists: [], px: {} });

export const SALE_DONE = "تم البيع";
export const HELD_TEXT = "تم تعليق السلة";
export const CART_BUSY = "السلة الحالية فيها أصناف. علّقها أو أتمم البيع الأول.";
export const HELD_GONE = "السلة المعلّقة دي مش موجودة.";
export const SALE_GONE = "البيع ده مش في السجل.";
export const SALE_VOIDED_ALREADY = "البيع ده اتلغى قبل كده.";
export const POS_SETTINGS_SENTENCE = "تعديل إعدادات الكاشير";

// The log is a small key; its ids give way before it nears the room of one key.
const logBudget = () => Math.floor(localStorageLimit() * 0.6);

export function setConfig(change: Partial<PosConfig>): string {
  return posConfigSet.apply((current) => ({ ...configOf(current), ...change }));
}

export function setCart(change: (cart: readonly CartLine[]) => readonly CartLine[]): string {
  return cartSet.apply((current) => change(cartOf(current)));
}

/** Holds the current cart with its customer and discount; "" when held. */
export function holdCart(
  extra: Pick<HeldCart, "cust" | "disc" | "dtype">,
  now: number = Date.now(),
): string {
  let empty = false;
  const err = post(
    heldSet.step((current) => {
      const cart = cartOf(cartSet.get());
      empty = !cart.length;
      if (empty) return current;
      const held: HeldCart = { id: recordId("h", now), at: now, cart, ...extra };
      return [held, ...heldOf(current)].slice(0, HOLD_LIMIT);
    }),
    cartSet.step((current) => (empty ? current : [])),
  );
  return err;
}

/** Takes a held cart back when the current one is empty; the held record goes. */
export function resumeHeld(id: string): { err: string; held?: HeldCart } {
  let held: HeldCart | undefined;
  const err = post(
    cartSet.step((current) => {
      if (cartOf(current).length) return refuse(CART_BUSY);
      held = heldOf(heldSet.get()).find((h) => h.id === id);
      return held ? held.cart : refuse(HELD_GONE);
    }),
    heldSet.step((current) => heldOf(current).filter((h) => h.id !== id)),
  );
  return err ? { err } : { err, held };
}

export function dropHeld(id: string): string {
  return heldSet.apply((current) => heldOf(current).filter((h) => h.id !== id));
}

/** Stores a scanned code as the item's barcode; the same barcode rule as the stock screen. */
export function linkBarcode(itemId: string, code: string): string {
  const bc = code.trim();
  const err = stockSet.apply((stock) => {
    const items = itemsOf(stock);
    if (barcodeOwner(items, bc, itemId)) return refuse(BARCODE_TAKEN);
    const at = items.findIndex((i) => i.id === itemId);
    if (at < 0) return refuse(ITEM_GONE);
    return items.map((i, n) => (n === at ? { ...i, bc, ts: Date.now() } : i));
  });
  if (!err) log(STOCK_SENTENCE);
  return err;
}

/**
 * Posts a sale: the number is taken from the log as it stands when the posting runs. The
 * answer carries the stored log entry, or the reason nothing was stored.
 */
export function postSale(
  sale: Omit<Sale, "no">,
  sums: Pick<SaleLogEntry, "sub" | "total">,
  now: number = Date.now(),
): { err: string; entry?: SaleLogEntry } {
  const d = todayDate(new Date(now));
  let entry: SaleLogEntry | undefined;
  let no = 0;
  let name = "";
  const steps: Step[] = [
    saleLogSet.step((current) => {
      const saleLog = logOf(current);
      no = nextSaleNo(saleLog);
      const party = sale.cust ? findParty(partiesSet.get(), sale.cust) : undefined;
      name = party?.name ?? "";
      entry = {
        no,
        at: now,
        who: name || CASH_WHO,
        cur: sale.cur,
        sub: sums.sub,
        disc: sale.disc,
        vat: sale.vat,
        total: sums.total,
        paid: sale.paid,
        n: sale.lines.length,
      };
      return [entry, ...saleLog].slice(0, LOG_LIMIT);
    }),
  ];
  const stocked = sale.lines.filter((l) => l.id);
  if (stocked.length) {
    steps.push(
      stockSet.step((stock) => {
        const lines = stocked.map((l) => ({
          id: l.id,
          name: l.name,
          qi: 0,
          qo: l.qty,
          mid: recordId("m", now),
          t: moveText(name),
          d,
        }));
        const posted = postItemLines(itemsOf(stock), lines, now);
        const prices = lastPrices(stocked);
        const items = posted.items.map((item) => {
          const price = prices.get(item.id);
          return price !== undefined && item.sp !== price ? { ...item, sp: price } : item;
        });
        const holds = (i: Item, mid: string) => i.m.some((m) => m.id === mid);
        const mv = lines.map((l) => ({
          item:
            (
              items.find((i) => i.id === l.id && holds(i, l.mid)) ??
              items.find((i) => holds(i, l.mid))
            )?.id ?? "",
          id: l.mid,
        }));
        entry = { ...entry!, mv, ...(posted.created.length ? { ic: posted.created } : {}) };
        return items;
      }),
    );
  }
  let paymentEntry = "";
  if (sale.cust) {
    steps.push(
      ledgerEntriesStep(sale.cust, () => {
        const entries = customerEntries({ ...sale, no }, d, now);
        paymentEntry = sale.paid > 0 ? entries.at(-1)!.id : "";
        entry = { ...entry!, cust: sale.cust, es: entries.map((e) => e.id) };
        return entries;
      }),
    );
  }
  if (sale.box && sale.paid > 0) {
    steps.push(
      boxEntryStep(sale.box, () => {
        const cash = saleCashEntry({ ...sale, no }, name, d, paymentEntry, now);
        entry = { ...entry!, box: sale.box, ce: cash.id };
        return cash;
      }),
    );
  }
  // The log entry grew while the other steps ran; it is written last so it holds every id.
  steps.push(
    saleLogSet.step((current) => {
      const [first, ...rest] = logOf(current);
      if (!first || first.no !== no) return current;
      return fitLog([entry!, ...rest], logBudget());
    }),
  );
  const sentences = [saleSentence(sale.lines), ...(stocked.length ? [STOCK_SENTENCE] : [])];
  const err = withSentence(sentences, (extra) => post(...steps, ...extra));
  return err ? { err } : { err: "", entry };
}

// ---- Voiding a sale ----

export interface VoidPlan {
  /** Parts of the sale already gone, in words. */
  readonly missing: readonly string[];
  readonly anything: boolean;
}

/** What of a sale still exists in the owners' current records. */
export function voidPlan(sale: SaleLogEntry): VoidPlan {
  const missing: string[] = [];
  let anything = false;
  const items = itemsOf(stockSet.get());
  const gone = (sale.mv ?? []).filter(
    (mv) => !items.find((i) => i.id === mv.item)?.m.some((m) => m.id === mv.id),
  );
  if (gone.length) missing.push(`${gone.length} حركة مخزون`);
  if ((sale.mv ?? []).length > gone.length) anything = true;
  if (sale.cust && sale.es?.length) {
    const party = findParty(partiesSet.get(), sale.cust);
    if (!party) missing.push("حساب العميل");
    else {
      const left = sale.es.filter((id) => party.e.some((e) => e.id === id)).length;
      if (left < sale.es.length) missing.push(`${sale.es.length - left} قيد في حساب ${party.name}`);
      if (left) anything = true;
    }
  }
  if (sale.box && sale.ce) {
    const box = findBox(currentBoxes(), sale.box);
    if (box?.e.some((e) => e.id === sale.ce)) anything = true;
    else missing.push("حركة الخزينة");
  }
  return { missing, anything };
}

export function voidedText(no: number, missing: readonly string[]): string {
  if (!missing.length) return `اتلغى البيع رقم ${no}.`;
  return `اتلغى البيع رقم ${no}. فيه حركات كانت اتشالت قبل كده: ${missing.join("، ")}`;
}

export const VOID_LABEL =
  "سبب إلغاء البيع (إجباري). سعر الصنف اللي اتغير مع البيعة دي مش هيرجع زي ما كان.";

/**
 * Voiding a sale for the deletion flow: the sale's postings that still exist go in one post()
 * and its log entry is marked with the time. `done` receives the sentence for the user.
 */
export function saleVoid(
  sale: SaleLogEntry,
  done: (text: string) => void,
): Deletion & {
  label: string;
} {
  return {
    kind: "pos",
    label: VOID_LABEL,
    what: `إلغاء بيع كاشير رقم ${sale.no} (${sale.who})`,
    sentence: `إلغاء بيع كاشير رقم ${sale.no}`,
    check: () => {
      const current = logOf(saleLogSet.get()).find((s) => s.no === sale.no);
      if (!current) return SALE_GONE;
      return current.void ? SALE_VOIDED_ALREADY : "";
    },
    remove: () => {
      const now = Date.now();
      let missing: readonly string[] = [];
      const moves = new Set((sale.mv ?? []).map((m) => m.id));
      const entries = new Set(sale.es ?? []);
      const steps: Step[] = [
        saleLogSet.step((current) => {
          const saleLog = logOf(current);
          const at = saleLog.findIndex((s) => s.no === sale.no && s.at === sale.at);
          if (at < 0) return refuse(SALE_GONE);
          if (saleLog[at]!.void) return refuse(SALE_VOIDED_ALREADY);
          missing = voidPlan(saleLog[at]!).missing;
          return saleLog.map((s, i) => (i === at ? { ...s, void: now } : s));
        }),
      ];
      if (moves.size) {
        steps.push(
          stockSet.step((stock) => {
            const items = itemsOf(stock);
            const created = new Set(sale.ic ?? []);
            let changed = false;
            const next: Item[] = [];
            for (const item of items) {
              const kept = item.m.filter((m) => !moves.has(m.id));
              if (kept.length === item.m.length) {
                next.push(item);
                continue;
              }
              changed = true;
              // An item the sale itself opened goes with its last move.
              if (created.has(item.id) && !kept.length) continue;
              next.push({ ...item, ts: now, m: kept });
            }
            return changed ? next : stock;
          }),
        );
      }
      if (sale.cust && entries.size) {
        steps.push(
          partiesSet.step((slots) => {
            const party = findParty(slots, sale.cust!);
            if (!party || !party.e.some((e) => entries.has(e.id))) return slots;
            const change = updateParty(
              slots,
              party.id,
              (p) => ({ ...p, e: p.e.filter((e) => !entries.has(e.id)) }),
              storageGuard,
            );
            return change.ok ? change.slots : refuse(change.err);
          }),
        );
      }
      if (sale.box && sale.ce) {
        steps.push(
          cashSet.step(
            boxesChange((boxes) => {
              const box = findBox(boxes, sale.box!);
              if (!box?.e.some((e) => e.id === sale.ce)) return boxes;
              return boxes.map((b) =>
                b.id === box.id ? { ...b, e: b.e.filter((e) => e.id !== sale.ce) } : b,
              );
            }),
          ),
        );
      }
      const err = post(...steps);
      if (err) return err;
      if (moves.size) log(STOCK_SENTENCE);
      done(voidedText(sale.no, missing));
      return "";
    },
  };
}

/** Customers (parties that are not suppliers) for the picker. */
export function customersNow() {
  return allParties(partiesSet.get()).filter((p) => p.k !== "s");
}
