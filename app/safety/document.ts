// The backup document: one JSON text that carries every stored key, rebuilt from the stored
// values. Record texts are cached by object identity (records are never changed in place), so
// rebuilding after one sale serialises only the records that changed.
import { DOC_KEYS, type DocKey, SLOT_NAMES } from "./keys";
import { normaliseDeal } from "./syncReader";

/** Reads a stored value; undefined when the key is absent or unreadable. */
export type ReadStored = (name: string) => unknown;

const texts = new WeakMap<object, string>();

/** JSON text of a value; objects and arrays reuse the text made for the same object before. */
export function cachedJson(value: unknown): string {
  if (value === null || typeof value !== "object") return JSON.stringify(value) ?? "null";
  const known = texts.get(value);
  if (known !== undefined) return known;
  const text = Array.isArray(value)
    ? "[" + value.map((element) => cachedJson(element)).join(",") + "]"
    : (JSON.stringify(value) ?? "null");
  texts.set(value, text);
  return text;
}

/** An array's text built from its elements' cached texts, without caching the array itself. */
function listJson(list: readonly unknown[]): string {
  return "[" + list.map((element) => cachedJson(element)).join(",") + "]";
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function arrayOr(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : [];
}

export interface SyncStamps {
  readonly tomb: Readonly<Record<string, number>>;
  readonly mod: number;
  /** Revive times and record stamps: a merge of this document decides record by record. */
  readonly rev?: Readonly<Record<string, number>>;
  readonly stamps?: unknown;
}

export interface DocumentSources {
  readonly read: ReadStored;
  /** The settings record after normalisation. */
  readonly settings: (stored: unknown) => unknown;
  readonly stamps: SyncStamps;
}

// A slot's parties as the inside of a JSON array (no brackets), cached by the slot's identity,
// so a change to one party rebuilds one slot's text, not every party's.
const slotTexts = new WeakMap<object, string>();

function slotText(slot: readonly unknown[]): string {
  let text = slotTexts.get(slot);
  if (text === undefined) {
    text = slot.map((party) => cachedJson(party)).join(",");
    slotTexts.set(slot, text);
  }
  return text;
}

const WARM_STEP = 50;

/**
 * Makes the record texts of these lists a few records per task, so the first document built
 * after start joins texts already made instead of serialising the whole shop in one task.
 */
export function warmTexts(lists: readonly unknown[]): Promise<void> {
  const records = lists.flatMap((list) => arrayOr(list));
  return new Promise((done) => {
    let next = 0;
    const step = () => {
      const end = Math.min(records.length, next + WARM_STEP);
      for (; next < end; next++) cachedJson(records[next]);
      if (next < records.length) setTimeout(step, 0);
      else done();
    };
    step();
  });
}

/** The parties of every slot as one array's text; concatenated so the engine can keep a rope. */
function customersText(slots: readonly unknown[]): string {
  let text = "";
  for (const slot of slots) {
    const inner = slotText(arrayOr(slot));
    if (inner) text = text ? text + "," + inner : inner;
  }
  return "[" + text + "]";
}

/** What a member's text is made from; the same inputs give the same text. */
function memberInputs(key: DocKey, sources: DocumentSources): readonly unknown[] {
  if (key.rule.kind === "customers") return SLOT_NAMES.map((name) => sources.read(name));
  if (key.rule.kind === "none") {
    if (key.k === "tomb") return [sources.stamps.tomb];
    if (key.k === "mod") return [sources.stamps.mod];
    if (key.k === "rev") return [sources.stamps.rev];
    if (key.k === "stamps") return [sources.stamps.stamps];
    return [];
  }
  return [sources.read(key.name)];
}

function memberText(key: DocKey, sources: DocumentSources, inputs: readonly unknown[]): string {
  const value = inputs[0];
  switch (key.rule.kind) {
    case "none":
      if (key.k === "v") return "7";
      if (key.k === "rev") return JSON.stringify(value ?? {});
      if (key.k === "stamps") return isObject(value) ? JSON.stringify(value) : "{}";
      return JSON.stringify(value);
    case "customers":
      return customersText(inputs);
    case "deals":
      return listJson(arrayOr(value).map((deal) => normaliseDeal(deal)));
    case "set":
    case "ifArray":
    case "arch":
    case "urs":
    case "act":
      return Array.isArray(value) ? listJson(value) : "[]";
    case "small":
    case "usg":
      return value === undefined ? "null" : cachedJson(value);
    case "hr":
      return value === undefined || value === null ? '{"emps":[],"att":{}}' : cachedJson(value);
    case "pl":
      return value === undefined || value === null ? '{"lists":[],"px":{}}' : cachedJson(value);
    case "mkc": {
      const record = isObject(value) ? value : {};
      return JSON.stringify({
        reps: arrayOr(record.reps),
        sales: arrayOr(record.sales),
        pays: arrayOr(record.pays),
      });
    }
    case "secx":
      return Array.isArray(value) && value.length > 0 ? cachedJson(value) : "null";
    case "brand":
      return isObject(value) ? cachedJson(value) : "{}";
    case "lay": {
      const prefs = isObject(value) ? value : {};
      return JSON.stringify({ bar: prefs.bar ?? null, tl: prefs.tl ?? null });
    }
    case "settings":
      return JSON.stringify(sources.settings(value));
  }
}

interface Built {
  readonly inputs: readonly (readonly unknown[])[];
  readonly parts: readonly string[];
  readonly text: string;
}

// The last document built per reader: a member whose inputs are the same objects keeps its
// text (records are never changed in place), and a document whose parts are all the same
// strings is the same text object, so comparing it with the last one sent costs nothing.
const lastBuilt = new WeakMap<ReadStored, Built>();

function sameInputs(a: readonly unknown[] | undefined, b: readonly unknown[]): boolean {
  return a !== undefined && a.length === b.length && a.every((value, i) => value === b[i]);
}

/** The backup document text, members in their fixed order. */
export function buildDocument(sources: DocumentSources): string {
  const last = lastBuilt.get(sources.read);
  const inputs = DOC_KEYS.map((key) => memberInputs(key, sources));
  const parts = DOC_KEYS.map((key, i) =>
    last && sameInputs(last.inputs[i], inputs[i]!)
      ? last.parts[i]!
      : JSON.stringify(key.k) + ":" + memberText(key, sources, inputs[i]!),
  );
  if (last && parts.every((part, i) => part === last.parts[i])) {
    lastBuilt.set(sources.read, { inputs, parts, text: last.text });
    return last.text;
  }
  let text = "{";
  for (let i = 0; i < parts.length; i++) text += (i ? "," : "") + parts[i];
  text += "}";
  lastBuilt.set(sources.read, { inputs, parts, text });
  return text;
}

export const DOCUMENT_HEAD = '{"v":7,"customers":';
export const NEEDS_VERSION = "2.17.44";

/** Why the full document could not be made: "shape", "noblob" or "archmissing". */
export type FullFailure = "shape" | "noblob" | "archmissing";

export interface ArchiveBlocks {
  /** The archive index, in order. */
  readonly index: readonly unknown[];
  /** Stored text of a block; null when missing; undefined when there is no blob store. */
  readonly text: (id: string) => Promise<string | null | undefined>;
}

function blockId(block: unknown): string {
  return isObject(block) && typeof block.id === "string" ? block.id : "";
}

/**
 * The backup document extended with the archive texts. Without an archive it is the backup
 * document itself; otherwise the parties move to `customersA` so that an application that
 * cannot read archives refuses the file instead of losing the archived years.
 */
export async function buildFullDocument(
  text: string,
  archive: ArchiveBlocks,
): Promise<{ ok: true; text: string } | { ok: false; why: FullFailure }> {
  if (archive.index.length === 0) return { ok: true, text };
  if (!text.startsWith(DOCUMENT_HEAD)) return { ok: false, why: "shape" };
  const blocks: string[] = [];
  for (const block of archive.index) {
    const id = blockId(block);
    const stored = await archive.text(id);
    if (stored === undefined) return { ok: false, why: "noblob" };
    if (stored === null) return { ok: false, why: "archmissing" };
    blocks.push(JSON.stringify(id) + ":" + stored);
  }
  const body = text.slice(DOCUMENT_HEAD.length, -1);
  return {
    ok: true,
    text:
      '{"v":7,"customersA":' +
      body +
      ',"needs":"' +
      NEEDS_VERSION +
      '","archd":{' +
      blocks.join(",") +
      "}}",
  };
}
