// Every persisted key of the application in one table: where it lives, what it starts as and
// which module owns it. Wipe, backup, synchronisation and sizing walk this table.

export type JsonValue =
  | null
  | boolean
  | number
  | string
  | readonly JsonValue[]
  | { readonly [member: string]: JsonValue };

/**
 * idb: large key, chunked in IndexedDB. ls: small key in localStorage opened through the store.
 * raw: small localStorage key read and written with the raw accessors. tab: per-tab storage.
 */
export type StoreMedium = "idb" | "ls" | "raw" | "tab";

/**
 * value: a fixed default. make: a fresh default per call (random parts). owner: the owning
 * module supplies the default when it opens the key. absent: the key simply does not exist.
 */
export type StoreDefault =
  | { readonly value: JsonValue }
  | { readonly make: () => JsonValue }
  | { readonly owner: string }
  | "absent";

export interface StoreKeyEntry {
  readonly medium: StoreMedium;
  readonly def: StoreDefault;
  /** Owning module, as its folder path. */
  readonly owner: string;
  readonly contents: string;
}

const EMPTY: StoreDefault = { value: [] };
const NULL: StoreDefault = { value: null };

function randomBase36(count: number): string {
  const bytes = new Uint8Array(count);
  globalThis.crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => (b % 36).toString(36)).join("");
}

export const STORE_KEYS = {
  "acct.slot1.v1": {
    medium: "idb",
    def: { owner: "one demo customer" },
    owner: "accounts",
    contents: "parties, slot 1",
  },
  "acct.slot2.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "accounts",
    contents: "parties, slot 2",
  },
  "acct.slot3.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "accounts",
    contents: "parties, slot 3",
  },
  "acct.inv.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "stock",
    contents: "stock items with moves",
  },
  "acct.cash.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "money",
    contents: "cash boxes with entries",
  },
  "acct.docs.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "documents",
    contents: "sales and purchase documents",
  },
  "acct.chq.v1": { medium: "idb", def: EMPTY, owner: "cheques", contents: "cheques" },
  "acct.wgh.v1": { medium: "idb", def: EMPTY, owner: "stock/weighbridge", contents: "weighings" },
  "acct.rates.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "accounts",
    contents: "exchange-rate records",
  },
  "acct.act.v1": { medium: "idb", def: EMPTY, owner: "core/activity", contents: "activity log" },
  "acct.bin.v1": { medium: "idb", def: EMPTY, owner: "safety/bin", contents: "recycle bin" },
  "acct.sync.v1": {
    medium: "idb",
    def: { value: { revive: {} } },
    owner: "safety",
    contents: "sync metadata: revive times of restored records",
  },
  "acct.bk.hist.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "safety",
    contents: "backup history",
  },
  "acct.arch.v1": { medium: "idb", def: EMPTY, owner: "safety/backup", contents: "archive index" },
  "acct.deals.v1": { medium: "idb", def: EMPTY, owner: "business", contents: "deals" },
  "acct.ship.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "safety/bin",
    contents: "shipments and containers",
  },
  "acct.asg.v1": {
    medium: "idb",
    def: EMPTY,
    owner: "business/assignments",
    contents: "assignments",
  },

  "acct.set.v1": {
    medium: "ls",
    def: { owner: "settings defaults" },
    owner: "accounts",
    contents: "settings record",
  },
  "acct.users.v1": { medium: "ls", def: EMPTY, owner: "core/users", contents: "users" },
  "acct.aud.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "core/activity",
    contents: "audit trail of deletions",
  },
  "acct.fav.v1": {
    medium: "ls",
    def: { value: { f: [], c: [] } },
    owner: "core/shell",
    contents: "favourite screens and collapsed groups",
  },
  "acct.errs.v1": { medium: "ls", def: EMPTY, owner: "core/shell", contents: "captured errors" },
  "acct.hc.v1": {
    medium: "ls",
    def: { value: { last: 0, n: 0 } },
    owner: "core/health",
    contents: "last health check",
  },
  "acct.fix.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "core/health",
    contents: "health-check repairs with undo, at most 10",
  },
  "acct.opt.v1": {
    medium: "ls",
    def: { value: { binDays: 90, syncSec: 15, rateMin: 10, idleSec: 60 } },
    owner: "core/records",
    contents: "general options",
  },
  "acct.due.v1": { medium: "ls", def: EMPTY, owner: "dues", contents: "dues and reminders" },
  "acct.dueint.v1": {
    medium: "ls",
    def: { value: 6 },
    owner: "dues",
    contents: "reminder repeat interval, hours",
  },
  "acct.duehour.v1": {
    medium: "ls",
    def: { value: 9 },
    owner: "dues",
    contents: "reminder hour of day",
  },
  "acct.seq.v1": {
    medium: "ls",
    def: { value: {} },
    owner: "core/records",
    contents: "highest number ever used per numbered kind",
  },
  "acct.batch.v1": {
    medium: "ls",
    def: { value: {} },
    owner: "money",
    contents: "cash entry drafts per box",
  },
  "acct.doctpl.v1": {
    medium: "ls",
    def: { value: "classic" },
    owner: "documents/look",
    contents: "document print template",
  },
  "acct.pos.cfg.v1": {
    medium: "ls",
    def: { value: {} },
    owner: "cashier",
    contents: "cashier settings",
  },
  "acct.pos.log.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "cashier",
    contents: "cashier sales log, newest first, at most 2000",
  },
  "acct.pos.hold.v1": { medium: "ls", def: EMPTY, owner: "cashier", contents: "held carts" },
  "acct.pos.cart.v1": { medium: "ls", def: EMPTY, owner: "cashier", contents: "current cart" },
  "acct.dp.log.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "stock/photo-invoice",
    contents: "photo-invoice postings, at most 200",
  },
  "acct.gem.v1": {
    medium: "ls",
    def: { value: { k: "", m: "" } },
    owner: "assistant/gemini",
    contents: "model key and model name",
  },
  "acct.aiok.v1": {
    medium: "ls",
    def: { value: false },
    owner: "assistant/gemini",
    contents: "assistant consent flag",
  },
  "acct.sht.v1": { medium: "ls", def: EMPTY, owner: "assistant/sheets", contents: "spreadsheets" },
  "acct.impf.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "assistant/import",
    contents: "imported files, at most 2500",
  },
  "acct.impb.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "assistant/import",
    contents: "import batches, at most 60",
  },
  "acct.meta.v1": {
    medium: "ls",
    def: { value: { mod: 0, tomb: {}, cid: "", sec: "", email: "", on: false } },
    owner: "safety/sync",
    contents: "sync metadata",
  },
  "acct.bk.meta.v1": {
    medium: "ls",
    def: { value: { file: 0, snap: 0, auto: 0 } },
    owner: "safety",
    contents: "last backup times",
  },
  "acct.dir.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/directory",
    contents: "contact directory",
  },
  "acct.plan.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/capital-plans",
    contents: "capital plans",
  },
  "acct.chat.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "business/board",
    contents: "team message board",
  },
  "acct.chat.seen.v1": {
    medium: "ls",
    def: { value: 0 },
    owner: "business/board",
    contents: "time of the last message seen",
  },
  "acct.chat.me.v1": {
    medium: "ls",
    def: { make: () => ({ id: "dv-" + randomBase36(8), n: "" }) },
    owner: "business/board",
    contents: "message-board identity of this device",
  },
  "acct.mkc.v1": {
    medium: "ls",
    def: { value: { reps: [], sales: [], pays: [] } },
    owner: "modules/marketing",
    contents: "marketing commissions",
  },
  "acct.notes.v1": { medium: "ls", def: EMPTY, owner: "modules/notes", contents: "notes" },
  "acct.lost.v1": { medium: "ls", def: EMPTY, owner: "modules/lost-sales", contents: "lost sales" },
  "acct.prod.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/manufacturing",
    contents: "manufacturing orders",
  },
  "acct.prt.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/manufacturing",
    contents: "printed cards",
  },
  "acct.pd.v1": { medium: "ls", def: EMPTY, owner: "modules/marketing", contents: "print designs" },
  "acct.lgo.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/marketing",
    contents: "logos for printed matter",
  },
  "acct.pay.v1": { medium: "ls", def: EMPTY, owner: "business/staff", contents: "payroll sheets" },
  "acct.ord.v1": { medium: "ls", def: EMPTY, owner: "safety/bin", contents: "orders" },
  "acct.csg.v1": { medium: "ls", def: EMPTY, owner: "safety/bin", contents: "consignments" },
  "acct.hr.v1": {
    medium: "ls",
    def: { value: { emps: [], att: {} } },
    owner: "business/staff",
    contents: "employees, attendance and requests",
  },
  "acct.pl.v1": {
    medium: "ls",
    def: { value: { lists: [], px: {} } },
    owner: "cashier",
    contents: "price lists",
  },
  "acct.clk.v1": {
    medium: "ls",
    def: { owner: "clock settings record" },
    owner: "business",
    contents: "clock widget and work-time counter settings",
  },
  "acct.eta.v1": {
    medium: "ls",
    def: { owner: "tax e-invoice record with company, parties and items" },
    owner: "modules/e-invoice",
    contents: "tax e-invoice data",
  },
  "acct.acc.v1": {
    medium: "ls",
    def: { value: { notes: [] } },
    owner: "modules/accountant",
    contents: "accountant package",
  },
  "acct.imp.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/suggestions",
    contents: "improvement suggestions list",
  },
  "acct.fs.v1": {
    medium: "ls",
    def: { owner: "feasibility form" },
    owner: "modules/feasibility",
    contents: "feasibility study form",
  },
  "acct.fss.v1": {
    medium: "ls",
    def: EMPTY,
    owner: "modules/feasibility",
    contents: "feasibility studies",
  },

  "acct.dtk.v1": {
    medium: "raw",
    def: { owner: "daily-tasks record" },
    owner: "modules/daily-tasks",
    contents: "daily tasks",
  },
  "acct.xin.v1": {
    medium: "raw",
    def: NULL,
    owner: "business/export-invoices",
    contents: "export invoices",
  },
  "acct.usg.v1": {
    medium: "raw",
    def: NULL,
    owner: "modules/clock",
    contents: "work-time usage counters",
  },
  "acct.mkt.v1": {
    medium: "raw",
    def: NULL,
    owner: "modules/market-prices",
    contents: "market-price cache",
  },
  "acct.rel.v1": {
    medium: "raw",
    def: NULL,
    owner: "core/shell",
    contents: "latest release notice",
  },
  "acct.lang.v1": {
    medium: "raw",
    def: { value: { app: "ar", doc: "ar" } },
    owner: "core/appearance",
    contents: "interface and document language",
  },
  "acct.zoom.v1": {
    medium: "raw",
    def: { value: "1" },
    owner: "core/appearance",
    contents: "screen zoom factor 0.8 to 1.6",
  },
  "acct.lasterr.v1": {
    medium: "raw",
    def: "absent",
    owner: "core/shell",
    contents: "last uncaught error",
  },
  "kv-prefs-v1": {
    medium: "raw",
    def: { owner: "appearance defaults" },
    owner: "core/appearance",
    contents: "appearance preferences",
  },
  "kv.glow.seen": {
    medium: "raw",
    def: "absent",
    owner: "core/appearance",
    contents: '"1" once the new-look banner was answered',
  },
  "acct.lockskip.v1": {
    medium: "raw",
    def: "absent",
    owner: "core/users",
    contents: '"1" when the user chose to run without login',
  },
  "acct.dpin.v1": {
    medium: "raw",
    def: "absent",
    owner: "core/users",
    contents: "delete PIN record",
  },
  "acct.lastlogin.v1": {
    medium: "raw",
    def: "absent",
    owner: "core/users",
    contents: "last successful login",
  },
  "acct.brand.v1": {
    medium: "raw",
    def: { value: {} },
    owner: "money/templates",
    contents: "company branding and logo",
  },
  "acct.secx.v1": {
    medium: "raw",
    def: "absent",
    owner: "stock/items",
    contents: "user's item sections",
  },
  "acct.drugs.v1": {
    medium: "raw",
    def: "absent",
    owner: "stock/items",
    contents: '"1" enables drug-name suggestions',
  },
  "kv.bk.go": {
    medium: "tab",
    def: "absent",
    owner: "safety/auto-backups",
    contents: "one-shot flag that opens the backup screen ready to save",
  },
} as const satisfies Record<string, StoreKeyEntry>;

export type StoreKeyName = keyof typeof STORE_KEYS;

export const STORE_KEY_NAMES = Object.keys(STORE_KEYS) as StoreKeyName[];

/** The large keys, in catalogue order. */
export const LARGE_KEYS: readonly StoreKeyName[] = STORE_KEY_NAMES.filter(
  (name) => STORE_KEYS[name].medium === "idb",
);

const largeKeySet: ReadonlySet<string> = new Set(LARGE_KEYS);

export function isLargeKey(name: string): boolean {
  return largeKeySet.has(name);
}

/** Name prefixes of blob-store texts, with their owners. */
export const BLOB_PREFIXES = {
  "acct.arch.b.": "safety/backup",
  "acct.bkd.": "safety/auto-backups",
} as const;

/**
 * The catalogue's own default of a key: a fresh copy of a fixed value, a newly made value, or
 * undefined when the owner supplies it or the key has none.
 */
export function catalogueDefault(name: StoreKeyName): JsonValue | undefined {
  const def: StoreDefault = STORE_KEYS[name].def;
  if (def === "absent") return undefined;
  if ("value" in def) return structuredClone(def.value) as JsonValue;
  if ("make" in def) return def.make();
  return undefined;
}
