// Putting a bin entry back: each kind re-inserts what is missing through the owners of the
// records, in one posting together with the bin itself and the revive times, so a refusal
// leaves the bin and the data as they were.
import { auditStep, newAudit, withSentence } from "../../core/activity/log";
import { type Change, type Step, post, refuse } from "../../core/records/recordSet";
import { STORAGE_FULL, storageGuard } from "../../core/store";
import {
  STORAGE_FULL_TEXT,
  type Slots,
  addParty,
  findParty,
  updateParty,
} from "../../accounts/parties";
import type { Party } from "../../accounts/records";
import { reviveStep } from "../syncMeta";
import { type BinEntry, type MoveRef, type Rec, binEntries } from "./bin";
import {
  binSet,
  cashSet,
  chequesSet,
  consignmentsSet,
  dealsSet,
  docsSet,
  duesSet,
  ordersSet,
  partiesSet,
  priceListsOf,
  priceListsSet,
  recordsOf,
  shipsSet,
  stockSet,
} from "./binSets";

export const NOT_IN_BIN = "العنصر ده مش موجود في السلة.";
export const PARTY_EXISTS = "الحساب ده موجود بالفعل.";
export const RESTORE_FULL = "مساحة التخزين ممتلئة. اعمل نسخة احتياطية الأول.";
export const LEDGER_PARTY_GONE =
  "الحساب اللي الحركة دي كانت عليه اتمسح. رجّع الحساب الأول من السلة وبعدين الحركة.";
export const DOC_PARTY_GONE = "حساب المستند اتمسح. رجّع الحساب الأول من السلة.";
export const BOX_GONE = "الخزينة دي اتمسحت. رجّعها الأول من السلة.";
export const ITEM_GONE = "الصنف ده اتمسح. رجّعه الأول من السلة.";
export const UNKNOWN_KIND = "نوع غير معروف.";
export const RESTORE_REASON = "استرجاع من السلة";

function isRec(value: unknown): value is Rec {
  return !!value && typeof value === "object" && typeof (value as Rec).id === "string";
}

function recs(value: unknown): Rec[] {
  return Array.isArray(value) ? value.filter(isRec) : [];
}

/** The list with the records it lacks appended; the same list when it has them all. */
function withMissing<T extends Rec>(list: readonly T[], records: readonly T[]): readonly T[] {
  const have = new Set(list.map((record) => record.id));
  const missing = records.filter((record) => !have.has(record.id));
  return missing.length ? [...list, ...missing] : list;
}

function listOf(record: Rec, field: "e" | "m"): readonly Rec[] {
  return recs(record[field]);
}

/** Appends each move to its item unless there; items that are gone are skipped. */
function movesChange(refs: readonly MoveRef[]): Change<unknown> {
  return (stock) => {
    if (refs.length === 0) return stock;
    const items = recordsOf(stock);
    let changed = false;
    const next = items.map((item) => {
      const own = refs.filter((ref) => ref.i === item.id).map((ref) => ref.m);
      if (own.length === 0) return item;
      const moves = listOf(item, "m");
      const after = withMissing(moves, own);
      if (after === moves) return item;
      changed = true;
      return { ...item, m: after };
    });
    return changed ? next : stock;
  };
}

function moveRefs(value: unknown): MoveRef[] {
  return Array.isArray(value)
    ? value.filter(
        (ref): ref is MoveRef => !!ref && typeof ref.i === "string" && isRec((ref as MoveRef).m),
      )
    : [];
}

function entriesInto(
  slots: Slots,
  partyId: string,
  entries: readonly Rec[],
): Slots | ReturnType<typeof refuse> {
  const change = updateParty(
    slots,
    partyId,
    (party) => {
      const after = withMissing(party.e as unknown as readonly Rec[], entries);
      return after === (party.e as unknown)
        ? party
        : { ...party, e: after as unknown as Party["e"] };
    },
    storageGuard,
  );
  return change.ok ? change.slots : refuse(RESTORE_FULL);
}

function addTo(set: typeof docsSet, ...records: Rec[]): Step {
  return set.step((list) => {
    const current = recordsOf(list);
    const after = withMissing(current, records);
    return after === current ? list : after;
  });
}

interface Plan {
  readonly steps: Step[];
  /** Ids that come back, for the revive times. */
  readonly ids: string[];
}

function planOf(entry: BinEntry): Plan | string {
  const p = entry.p;
  const ids: string[] = [];
  const steps: Step[] = [];
  const refs = moveRefs(p.mv);
  const noteMoves = () => ids.push(...refs.map((ref) => ref.m.id));
  switch (entry.kind) {
    case "party": {
      const party = p.c as Party;
      if (!isRec(party)) return UNKNOWN_KIND;
      steps.push(
        partiesSet.step((slots) => {
          if (findParty(slots, party.id)) return refuse(PARTY_EXISTS);
          const change = addParty(slots, party, storageGuard);
          return change.ok ? change.slots : refuse(RESTORE_FULL);
        }),
      );
      ids.push(party.id, ...listOf(party as unknown as Rec, "e").map((e) => e.id));
      break;
    }
    case "ledger": {
      const pid = String(p.pid);
      const e = p.e;
      if (!isRec(e)) return UNKNOWN_KIND;
      steps.push(
        partiesSet.step((slots) =>
          findParty(slots, pid) ? entriesInto(slots, pid, [e]) : refuse(LEDGER_PARTY_GONE),
        ),
        stockSet.step(movesChange(refs)),
      );
      ids.push(e.id);
      noteMoves();
      break;
    }
    case "doc": {
      const doc = p.d;
      if (!isRec(doc)) return UNKNOWN_KIND;
      const pid = typeof doc.pid === "string" ? doc.pid : "";
      const es = recs(p.es);
      steps.push(
        partiesSet.step((slots) => {
          if (!pid) return slots;
          if (!findParty(slots, pid)) return refuse(DOC_PARTY_GONE);
          return es.length ? entriesInto(slots, pid, es) : slots;
        }),
      );
      ids.push(doc.id, ...es.map((e) => e.id));
      const ce = p.ce as { b?: unknown; e?: unknown } | undefined;
      if (ce && typeof ce.b === "string" && isRec(ce.e)) {
        const boxId = ce.b;
        const cashEntry = ce.e;
        steps.push(cashSet.step(boxEntryChange(boxId, cashEntry, false)));
        ids.push(cashEntry.id);
      }
      const items = recs(p.it);
      if (items.length) steps.push(addTo(stockSet, ...items));
      steps.push(stockSet.step(movesChange(refs)), addTo(docsSet, doc));
      noteMoves();
      break;
    }
    case "cash": {
      const box = p.b;
      if (!isRec(box)) return UNKNOWN_KIND;
      steps.push(addTo(cashSet, box));
      ids.push(box.id, ...listOf(box, "e").map((e) => e.id));
      break;
    }
    case "cashe": {
      const e = p.e;
      if (!isRec(e) || typeof p.bid !== "string") return UNKNOWN_KIND;
      steps.push(cashSet.step(boxEntryChange(p.bid, e, true)));
      ids.push(e.id);
      break;
    }
    case "item": {
      const item = p.it;
      if (!isRec(item)) return UNKNOWN_KIND;
      steps.push(addTo(stockSet, item));
      ids.push(item.id, ...listOf(item, "m").map((m) => m.id));
      break;
    }
    case "move": {
      const m = p.m;
      const iid = p.iid;
      if (!isRec(m) || typeof iid !== "string") return UNKNOWN_KIND;
      steps.push(
        stockSet.step((stock) =>
          recordsOf(stock).some((item) => item.id === iid)
            ? movesChange([{ i: iid, m }])(stock)
            : refuse(ITEM_GONE),
        ),
      );
      ids.push(m.id);
      break;
    }
    case "deal":
    case "ship":
    case "chq":
    case "due":
    case "ord":
    case "csg": {
      const x = p.x;
      if (!isRec(x)) return UNKNOWN_KIND;
      const set = {
        deal: dealsSet,
        ship: shipsSet,
        chq: chequesSet,
        due: duesSet,
        ord: ordersSet,
        csg: consignmentsSet,
      }[entry.kind];
      steps.push(addTo(set, x));
      ids.push(x.id);
      break;
    }
    case "pl": {
      const x = p.x;
      if (!isRec(x)) return UNKNOWN_KIND;
      const px = p.px && typeof p.px === "object" ? p.px : {};
      steps.push(
        priceListsSet.step((value) => {
          const current = priceListsOf(value);
          const raw = value && typeof value === "object" ? value : {};
          return {
            ...raw,
            lists: withMissing(current.lists, [x]),
            px: { ...current.px, [x.id]: px },
          };
        }),
      );
      ids.push(x.id);
      break;
    }
    default:
      return UNKNOWN_KIND;
  }
  return { steps, ids };
}

/** Adds a cash entry to its box; when the box is gone, refuses or (for a document) skips. */
function boxEntryChange(boxId: string, entry: Rec, required: boolean): Change<unknown> {
  return (value) => {
    const boxes = recordsOf(value);
    const at = boxes.findIndex((box) => box.id === boxId);
    if (at < 0) return required ? refuse(BOX_GONE) : value;
    const box = boxes[at]!;
    const entries = listOf(box, "e");
    const after = withMissing(entries, [entry]);
    if (after === entries) return value;
    return boxes.map((b, i) => (i === at ? { ...box, e: after } : b));
  };
}

/** Puts a bin entry back: "" when done, else why not (nothing changed). */
export function restoreEntry(id: string, now: number = Date.now()): string {
  if (!binSet.ready()) return NOT_IN_BIN;
  const entry = binEntries(binSet.get()).find((candidate) => candidate.id === id);
  if (!entry) return NOT_IN_BIN;
  const plan = planOf(entry);
  if (typeof plan === "string") return plan;
  // The record, its audit record and its sentence come back in one posting.
  const failed = withSentence("استرجاع من سلة المحذوفات: " + entry.label, (extra) =>
    post(
      ...plan.steps,
      binSet.step((bin) => {
        const list = binEntries(bin);
        return list.some((x) => x.id === id) ? list.filter((x) => x.id !== id) : refuse(NOT_IN_BIN);
      }),
      reviveStep(plan.ids, now),
      auditStep(newAudit("restore", "استرجاع: " + entry.label, RESTORE_REASON)),
      ...extra,
    ),
  );
  if (failed)
    return failed === STORAGE_FULL || failed === STORAGE_FULL_TEXT ? RESTORE_FULL : failed;
  return "";
}
