// The record check every restore, merge and synchronisation file passes before anything is
// written: each record a file brings must have the types the application reads, or the
// screens that draw it would fail on every draw. A refusal names the set and the position.

type Rec = Record<string, unknown>;

function isObject(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Longest text a record may hold; a note of millions of characters is damage, not data. */
export const MAX_TEXT = 1_000_000;

/** Ids that name members every object inherits; no id the application makes looks like one. */
const RESERVED_IDS = new Set([...Object.getOwnPropertyNames(Object.prototype), "prototype"]);

interface Shape {
  /** The set's name as the user reads it in a refusal. */
  readonly label: string;
  readonly numbers?: readonly string[];
  readonly texts?: readonly string[];
  /** The record must have a text id. */
  readonly needsId?: boolean;
  /** Lists of records inside a record, each with its own shape. */
  readonly lists?: Readonly<Record<string, Shape>>;
}

const ENTRY: Shape = {
  label: "الحركات",
  numbers: ["db", "cr", "qi", "qo", "p", "ts"],
  texts: ["d", "t", "br"],
};
const INCIDENT: Shape = { label: "ملاحظات التعامل", numbers: ["a"], texts: ["k", "d", "s", "n"] };
const MOVE: Shape = {
  label: "حركات الصنف",
  numbers: ["qi", "qo", "c", "ts", "sp"],
  texts: ["d", "t", "w", "cc"],
};
const BOX_ENTRY: Shape = {
  label: "حركات الخزنة",
  numbers: ["inn", "out"],
  texts: ["d", "t", "cat", "le"],
};
const LINE: Shape = { label: "سطور الفاتورة", numbers: ["q", "p"], texts: ["n"] };

/** The record sets of a document that are checked record by record, by their member name. */
const SHAPES: Readonly<Record<string, Shape>> = {
  customers: {
    label: "الحسابات",
    needsId: true,
    texts: ["name", "cur", "ph", "nt"],
    lists: { e: ENTRY, inc: INCIDENT },
  },
  inv: {
    label: "الأصناف",
    numbers: ["sp", "min", "ts"],
    texts: ["name", "unit", "bc", "nt"],
    lists: { m: MOVE },
  },
  cash: { label: "الخزن", texts: ["name", "cur"], lists: { e: BOX_ENTRY } },
  docs: {
    label: "الفواتير",
    numbers: ["disc", "vr", "paid", "total"],
    texts: ["no", "d", "pid", "pn", "cur", "note"],
    lists: { lines: LINE },
  },
  due: {
    label: "المستحقات",
    numbers: ["amt", "ts", "pre", "wa"],
    texts: ["party", "cur", "due", "note"],
  },
  chq: {
    label: "الشيكات",
    numbers: ["amt"],
    texts: ["no", "party", "bank", "cur", "due", "note", "d"],
  },
  rates: { label: "أسعار الصرف", numbers: ["EGP", "KWD"], texts: ["d"] },
  deals: { label: "الصفقات" },
  ship: { label: "الشحنات" },
  wgh: { label: "الوزنات" },
  asg: { label: "التكليفات" },
  urs: { label: "المستخدمين" },
  dir: { label: "دليل الأرقام" },
  plans: { label: "الخطط" },
  chat: { label: "الرسايل" },
  act: { label: "سجل النشاط" },
  notes: { label: "الملاحظات" },
};

export function refusalAt(path: string): string {
  return "الملف تالف عند " + path + ". ما اتغيّرتش أي بيانات.";
}

/** The first text longer than the limit at any depth, or false. */
function hasHugeText(value: unknown): boolean {
  if (typeof value === "string") return value.length > MAX_TEXT;
  if (Array.isArray(value)) return value.some(hasHugeText);
  if (isObject(value)) return Object.values(value).some(hasHugeText);
  return false;
}

/** Why one record is not sound, or "" when it is. */
function recordFault(record: unknown, shape: Shape, path: string): string {
  if (!isObject(record)) return path;
  const id = record.id;
  if (id !== undefined || shape.needsId) {
    if (typeof id !== "string" || RESERVED_IDS.has(id)) return path;
  }
  for (const name of shape.numbers ?? []) {
    const v = record[name];
    if (v !== undefined && v !== null && !(typeof v === "number" && Number.isFinite(v))) {
      return path;
    }
  }
  for (const name of shape.texts ?? []) {
    const v = record[name];
    if (v !== undefined && v !== null && typeof v !== "string") return path;
  }
  for (const [name, inner] of Object.entries(shape.lists ?? {})) {
    const list = record[name];
    if (list === undefined || list === null) {
      if (shape === SHAPES.customers && name === "e") return path;
      continue;
    }
    if (!Array.isArray(list)) return path;
    const fault = listFault(list, inner, path + " ← ");
    if (fault) return fault;
  }
  if (hasHugeText(record)) return path;
  return "";
}

function listFault(list: readonly unknown[], shape: Shape, prefix: string): string {
  for (let i = 0; i < list.length; i++) {
    const fault = recordFault(list[i], shape, prefix + shape.label + " رقم " + (i + 1));
    if (fault) return fault;
  }
  return "";
}

/**
 * Checks every record of the sets a document brings. `parties` is the party list in whichever
 * shape the document has it. "" when sound, else the refusal naming the set and the position.
 */
export function documentFault(doc: unknown, parties: readonly unknown[]): string {
  const members: Rec = isObject(doc) ? doc : {};
  for (const [name, shape] of Object.entries(SHAPES)) {
    const list = name === "customers" ? parties : members[name];
    // A set that is not a list is left to each reader's own rule for that set.
    if (!Array.isArray(list)) continue;
    const fault = listFault(list, shape, "");
    if (fault) return refusalAt(fault);
  }
  return "";
}
