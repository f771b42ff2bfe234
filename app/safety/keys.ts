// Which stored key each member of the backup document carries, in the document's order, and
// how a replace-restore writes it back. The order is part of the format: the full document is
// made by cutting the text at a fixed position.

export const SLOT_NAMES = ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"] as const;
export const PREFS_NAME = "kv-prefs-v1";
export const ARCH_NAME = "acct.arch.v1";
export const ARCH_BLOB_PREFIX = "acct.arch.b.";
export const USERS_NAME = "acct.users.v1";
export const ACTIVITY_NAME = "acct.act.v1";
export const SETTINGS_NAME = "acct.set.v1";
export const SYNC_NAME = "acct.sync.v1";
export const SYNC_ACCOUNT_NAME = "acct.meta.v1";

/**
 * set: a record set replaced by the file's array ([] when missing; a present value that is not
 * an array refuses the file). ifArray: replaced only when the file holds an array. small: a
 * small key written back as JSON text when the file's value has the expected shape.
 */
export type RestoreRule =
  | { readonly kind: "customers" }
  | { readonly kind: "set" }
  | { readonly kind: "deals" }
  | { readonly kind: "ifArray" }
  | { readonly kind: "arch" }
  | { readonly kind: "small"; readonly shape: "object" | "array" }
  | { readonly kind: "usg" }
  | { readonly kind: "hr" }
  | { readonly kind: "pl" }
  | { readonly kind: "mkc" }
  | { readonly kind: "secx" }
  | { readonly kind: "brand" }
  | { readonly kind: "urs" }
  | { readonly kind: "act" }
  | { readonly kind: "lay" }
  | { readonly kind: "settings" }
  | { readonly kind: "none" };

export interface DocKey {
  /** Member name in the document. */
  readonly k: string;
  /** Source store key; "" for members made from several keys or constants. */
  readonly name: string;
  readonly rule: RestoreRule;
}

const set = (k: string, name: string): DocKey => ({ k, name, rule: { kind: "set" } });
const ifArray = (k: string, name: string): DocKey => ({ k, name, rule: { kind: "ifArray" } });
const small = (k: string, shape: "object" | "array"): DocKey => ({
  k,
  name: `acct.${k}.v1`,
  rule: { kind: "small", shape },
});

export const DOC_KEYS: readonly DocKey[] = [
  { k: "v", name: "", rule: { kind: "none" } },
  { k: "customers", name: "", rule: { kind: "customers" } },
  set("inv", "acct.inv.v1"),
  set("cash", "acct.cash.v1"),
  { k: "deals", name: "acct.deals.v1", rule: { kind: "deals" } },
  set("rates", "acct.rates.v1"),
  set("ship", "acct.ship.v1"),
  set("chq", "acct.chq.v1"),
  set("due", "acct.due.v1"),
  ifArray("dir", "acct.dir.v1"),
  ifArray("plans", "acct.plan.v1"),
  ifArray("chat", "acct.chat.v1"),
  ifArray("pos", "acct.pos.log.v1"),
  ifArray("notes", "acct.notes.v1"),
  ifArray("sht", "acct.sht.v1"),
  ifArray("fixl", "acct.fix.v1"),
  ifArray("impf", "acct.impf.v1"),
  ifArray("aud", "acct.aud.v1"),
  ifArray("bin", "acct.bin.v1"),
  { k: "arch", name: ARCH_NAME, rule: { kind: "arch" } },
  small("fs", "object"),
  small("fss", "array"),
  small("clk", "object"),
  small("opt", "object"),
  small("eta", "object"),
  small("acc", "object"),
  small("imp", "array"),
  small("fav", "object"),
  small("dtk", "object"),
  small("xin", "object"),
  small("lang", "object"),
  small("seq", "object"),
  { k: "usg", name: "acct.usg.v1", rule: { kind: "usg" } },
  ifArray("lost", "acct.lost.v1"),
  ifArray("prod", "acct.prod.v1"),
  ifArray("prt", "acct.prt.v1"),
  ifArray("pd", "acct.pd.v1"),
  ifArray("lgo", "acct.lgo.v1"),
  ifArray("pay", "acct.pay.v1"),
  ifArray("ord", "acct.ord.v1"),
  ifArray("csg", "acct.csg.v1"),
  { k: "hr", name: "acct.hr.v1", rule: { kind: "hr" } },
  { k: "pl", name: "acct.pl.v1", rule: { kind: "pl" } },
  { k: "mkc", name: "acct.mkc.v1", rule: { kind: "mkc" } },
  { k: "secx", name: "acct.secx.v1", rule: { kind: "secx" } },
  { k: "brand", name: "acct.brand.v1", rule: { kind: "brand" } },
  set("docs", "acct.docs.v1"),
  ifArray("wgh", "acct.wgh.v1"),
  ifArray("asg", "acct.asg.v1"),
  { k: "urs", name: USERS_NAME, rule: { kind: "urs" } },
  { k: "act", name: ACTIVITY_NAME, rule: { kind: "act" } },
  { k: "lay", name: PREFS_NAME, rule: { kind: "lay" } },
  { k: "tomb", name: "", rule: { kind: "none" } },
  { k: "mod", name: "", rule: { kind: "none" } },
  { k: "set", name: SETTINGS_NAME, rule: { kind: "settings" } },
  // After every member an older application reads: the revive times and record stamps, so a
  // merge of the file decides record by record as synchronisation does.
  { k: "rev", name: "", rule: { kind: "none" } },
  { k: "stamps", name: "", rule: { kind: "none" } },
];

/** Small keys whose raw stored text changing changes the document. */
export const WATCHED_SMALL = [
  "acct.fs.v1",
  "acct.fss.v1",
  "acct.clk.v1",
  "acct.opt.v1",
  "acct.eta.v1",
  "acct.acc.v1",
  "acct.imp.v1",
  "acct.fav.v1",
  "acct.dtk.v1",
  "acct.xin.v1",
  "acct.lang.v1",
  "acct.seq.v1",
  "acct.usg.v1",
  "acct.secx.v1",
  "acct.brand.v1",
] as const;

/** Every store key the document reads. */
export function documentStoreKeys(): string[] {
  const names = new Set<string>(SLOT_NAMES);
  for (const key of DOC_KEYS) if (key.name) names.add(key.name);
  names.add(SYNC_NAME);
  return [...names];
}
