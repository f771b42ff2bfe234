// The data checks: a scan of everything the business keeps, in a fixed order, each finding
// explained in plain Arabic with what to do. The scan only reads; the one repair it offers
// lives in repair.ts. The record shapes here are the least each check reads, so any module
// can hand its records over as they are.
import { dayOf, matchKey, moneyText, quantityText, round2 } from "../values";

export type Severity = "bad" | "warn";

export const SEVERITY_LABELS: Readonly<Record<Severity, string>> = {
  bad: "مهم",
  warn: "للمراجعة",
};

export interface FindingItem {
  readonly t: string;
  readonly v?: string;
  /** Party the item is about; the screen offers to open its ledger. */
  readonly pid?: string;
}

export interface Finding {
  readonly id: CheckKey;
  readonly sev: Severity;
  readonly title: string;
  readonly why: string;
  readonly how: string;
  readonly items: readonly FindingItem[];
  readonly fix?: "empty";
}

export interface CheckEntry {
  readonly id?: string;
  readonly d?: unknown;
  readonly t?: unknown;
  readonly db?: unknown;
  readonly cr?: unknown;
  readonly qi?: unknown;
  readonly qo?: unknown;
  readonly p?: unknown;
}

export interface CheckParty {
  readonly id: string;
  readonly name: string;
  readonly e: readonly CheckEntry[];
}

export interface CheckItem {
  readonly name: string;
  /** The item's balance in each warehouse, by warehouse name. */
  readonly wh: readonly { readonly w: string; readonly b: number }[];
}

export interface CheckBox {
  readonly name: string;
  readonly cur: string;
  readonly e: readonly { readonly inn?: unknown; readonly out?: unknown }[];
}

export interface CheckDue {
  readonly party?: string;
  readonly amt?: number;
  readonly cur?: string;
  readonly note?: string;
  readonly st?: string;
}

export interface CheckCheque {
  readonly no?: string;
  readonly party?: string;
  readonly amt?: number;
  readonly cur?: string;
}

export interface CheckDocument {
  readonly no?: string;
  readonly pid?: string;
  readonly pn?: string;
  readonly eids?: readonly string[];
}

export interface ScanInput {
  readonly parties: readonly CheckParty[];
  readonly items: readonly CheckItem[];
  readonly boxes: readonly CheckBox[];
  readonly dues: readonly CheckDue[];
  readonly cheques: readonly CheckCheque[];
  readonly docs: readonly CheckDocument[];
  /** Epoch ms of the latest backup anywhere; 0 when none is known. */
  readonly lastBackup: number;
  /** Size estimates of the party slots. */
  readonly slotSizes: readonly number[];
  readonly limit: number;
  readonly now: number;
}

export const EMPTY_INPUT: Omit<ScanInput, "now" | "limit"> = {
  parties: [],
  items: [],
  boxes: [],
  dues: [],
  cheques: [],
  docs: [],
  lastBackup: 0,
  slotSizes: [],
};

export const CHECK_KEYS = [
  "nan",
  "empty",
  "dup",
  "dupid",
  "dname",
  "duelink",
  "chqlink",
  "doclink",
  "doceid",
  "negstk",
  "negcash",
  "dinv",
  "nobk",
  "oldbk",
  "space",
] as const;
export type CheckKey = (typeof CHECK_KEYS)[number];

interface CheckText {
  readonly sev: Severity;
  readonly title: string;
  readonly why: string;
  readonly how: string;
}

const BACKUP_SCREEN_HOW = 'افتح "النسخ الاحتياطي والاسترجاع" واعمل نسخة';

export const CHECK_TEXTS: Readonly<Record<CheckKey, CheckText>> = {
  nan: {
    sev: "bad",
    title: "أرقام غير صحيحة في حسابات",
    why: "فيه حركات رقمها مش رقم سليم، وده بيبوّظ الرصيد.",
    how: "افتح الحساب وصلّح أو احذف الحركة اللي رقمها غلط.",
  },
  empty: {
    sev: "warn",
    title: "حركات فاضية (من غير مبلغ ولا كمية)",
    why: "حركات مالهاش أي مبلغ أو كمية. مش بتأثر على الرصيد بس بتزحم الكشف.",
    how: 'دوس "احذف الحركات الفاضية". بتتسجل ومعاك تراجع.',
  },
  dup: {
    sev: "warn",
    title: "حركات متكررة في نفس الحساب",
    why: "نفس التاريخ والبيان والمبلغ اتسجلوا أكتر من مرة. ممكن تكون حقيقية (مثلا دفعتين بنفس المبلغ) وممكن تكون استيراد مرتين.",
    how: 'افتح الحساب وراجع. لو الاستيراد اتكرر، استخدم "تراجع عن الدفعة" من سجل الاستيراد. ما بنحذفش لوحدنا لأن ممكن تكون صح.',
  },
  dname: {
    sev: "warn",
    title: "حسابين أو أكتر بنفس الاسم",
    why: "نفس الاسم متكرر، وده ممكن يفرّق الرصيد على حسابين لنفس الشخص.",
    how: "افتح الحسابين وقرر. البرنامج مش بيدمج حسابات لوحده حفاظا على بياناتك.",
  },
  duelink: {
    sev: "bad",
    title: "مواعيد تحصيل/سداد مربوطة بحساب مش موجود",
    why: "الحساب اتحذف أو اتنقل وفضل الموعد.",
    how: 'افتح "مواعيد التحصيل" واحذف الموعد أو اربطه بحساب.',
  },
  chqlink: {
    sev: "warn",
    title: "شيكات مربوطة بحساب مش موجود",
    why: "اسم الطرف في الشيك مش لاقيله حساب.",
    how: 'افتح "الشيكات" وصلّح الطرف.',
  },
  doclink: {
    sev: "warn",
    title: "فواتير أو سندات لعميل مش موجود",
    why: "العميل اللي عليه الفاتورة اتحذف.",
    how: 'افتح "فواتير وسندات" وراجعها.',
  },
  doceid: {
    sev: "warn",
    title: "مستندات حركاتها في الحساب اتشالت",
    why: "المستند مسجل إنه اترحّل على الحساب، بس حركة أو أكتر منه مش موجودة في الكشف.",
    how: "افتح المستند وراجع. ممكن تكون اتعدلت بإيدك وده طبيعي.",
  },
  dupid: {
    sev: "bad",
    title: "حركات ليها نفس الرقم الداخلي",
    why: "حركتين أو أكتر في نفس الحساب واخدين نفس الرقم الداخلي (من نسخة قديمة من البرنامج)، فحذف أو تعديل واحدة منهم بيوصل للتانية.",
    how: "ما تحذفش ولا تعدّل الحركات دي. اعمل نسخة احتياطية وراجع الحساب قبل أي تغيير فيه.",
  },
  negstk: {
    sev: "bad",
    title: "مخزون بالسالب",
    why: "صنف خرج منه أكتر من اللي دخل، يعني فيه إدخال ناقص أو خروج زيادة.",
    how: "افتح المخزون وسجل التوريد الناقص أو صحح الكمية.",
  },
  negcash: {
    sev: "warn",
    title: "خزينة رصيدها بالسالب",
    why: "المنصرف أكبر من الوارد في الخزينة دي.",
    how: "افتح الخزينة وراجع الحركات أو سجل الوارد الناقص.",
  },
  dinv: {
    sev: "warn",
    title: "أصناف مكررة بنفس الاسم",
    why: "الصنف متسجل مرتين، والرصيد متفرق عليهم.",
    how: "افتح المخزون وراجع. البرنامج مش بيدمج الأصناف لوحده.",
  },
  nobk: {
    sev: "bad",
    title: "مفيش نسخة احتياطية",
    why: "ما اتعملش أي نسخة احتياطية لبياناتك على الجهاز ده.",
    how: BACKUP_SCREEN_HOW + " الآن.",
  },
  oldbk: {
    sev: "warn",
    title: "آخر نسخة احتياطية قديمة",
    why: "آخر نسخة من N يوم.",
    how: BACKUP_SCREEN_HOW + " جديدة.",
  },
  space: {
    sev: "warn",
    title: "مساحة التخزين قربت تخلص",
    why: "الحسابات قربت من حد التخزين على الجهاز، وممكن الحفظ يتوقف.",
    how: "اعمل نسخة احتياطية، وأرشف الحركات القديمة أو قلّل الملفات.",
  },
};

const ITEM_CUT = 12;
const NEGATIVE_STOCK_CUT = 15;
const OLD_BACKUP_DAYS = 7;
const SPACE_SHARE = 0.8;

const NUMBER_FIELDS = ["db", "cr", "qi", "qo", "p"] as const;

/** A stored number field as the balance reads it: anything that is not a finite number is 0. */
function amount(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** True when one of the five numbers is missing or not a finite number. */
export function hasBrokenNumber(entry: CheckEntry): boolean {
  return NUMBER_FIELDS.some((field) => {
    const value = entry[field];
    return typeof value !== "number" || !Number.isFinite(value);
  });
}

/** No amount and no quantity: the price alone does not make an entry. */
export function isEmptyEntry(entry: CheckEntry): boolean {
  return (
    amount(entry.db) === 0 &&
    amount(entry.cr) === 0 &&
    amount(entry.qi) === 0 &&
    amount(entry.qo) === 0
  );
}

function textOf(value: unknown): string {
  return value == null ? "" : String(value);
}

export function duplicateKey(entry: CheckEntry): string {
  return [
    matchKey(textOf(entry.d)),
    matchKey(textOf(entry.t)),
    amount(entry.qi),
    amount(entry.qo),
    amount(entry.db),
    amount(entry.cr),
  ].join("|");
}

/**
 * Ids of the entries that documents posted. A document may legitimately post an entry with no
 * amount (a zero-total invoice); removing it would make the document look broken, so such an
 * entry is neither reported as empty nor removed.
 */
export function documentEntryIds(docs: readonly CheckDocument[]): Set<string> {
  const ids = new Set<string>();
  for (const doc of docs) for (const id of doc.eids ?? []) ids.add(id);
  return ids;
}

/** The empty entries the repair may remove. */
export function removableEmpty(entries: readonly CheckEntry[], posted: Set<string>): CheckEntry[] {
  return entries.filter(
    (entry) => isEmptyEntry(entry) && !(entry.id !== undefined && posted.has(entry.id)),
  );
}

function groupsByName<T extends { readonly name: string }>(records: readonly T[]): T[][] {
  const groups = new Map<string, T[]>();
  for (const record of records) {
    const key = matchKey(record.name);
    if (key === "") continue;
    const group = groups.get(key);
    if (group) group.push(record);
    else groups.set(key, [record]);
  }
  return [...groups.values()].filter((group) => group.length >= 2);
}

function finding(id: CheckKey, items: readonly FindingItem[], cut = ITEM_CUT): Finding {
  const text = CHECK_TEXTS[id];
  return { id, ...text, items: items.slice(0, cut), ...(id === "empty" ? { fix: "empty" } : {}) };
}

function amountText(amt: unknown, cur: unknown): string {
  return (moneyText(amount(amt)) + " " + textOf(cur)).trim();
}

/** Every check in its order; a check with nothing to say gives no finding. */
export function scan(input: ScanInput): Finding[] {
  const { parties } = input;
  const partyIds = new Set(parties.map((party) => party.id));
  const entryIds = new Set<string>();
  for (const party of parties) for (const entry of party.e) if (entry.id) entryIds.add(entry.id);
  const posted = documentEntryIds(input.docs);
  const out: Finding[] = [];
  const add = (id: CheckKey, items: readonly FindingItem[], cut?: number) => {
    if (items.length > 0) out.push(finding(id, items, cut));
  };

  add(
    "nan",
    parties
      .filter((party) => party.e.some(hasBrokenNumber))
      .map((party) => ({ t: party.name, pid: party.id })),
  );

  const emptyItems: FindingItem[] = [];
  for (const party of parties) {
    const k = removableEmpty(party.e, posted).length;
    if (k > 0) emptyItems.push({ t: party.name, v: `${k} حركة`, pid: party.id });
  }
  add("empty", emptyItems);

  const dupItems: FindingItem[] = [];
  for (const party of parties) {
    const filled = party.e.filter((entry) => !isEmptyEntry(entry));
    const extra = filled.length - new Set(filled.map(duplicateKey)).size;
    if (extra > 0) dupItems.push({ t: party.name, v: `${extra} مكررة`, pid: party.id });
  }
  add("dup", dupItems);

  // Ids made by older versions could repeat within one millisecond.
  const sameIds: FindingItem[] = [];
  for (const party of parties) {
    const ids = party.e.map((entry) => entry.id).filter((id): id is string => Boolean(id));
    const extra = ids.length - new Set(ids).size;
    if (extra > 0) sameIds.push({ t: party.name, v: `${extra} حركة`, pid: party.id });
  }
  add("dupid", sameIds);

  add(
    "dname",
    groupsByName(parties).map((group) => ({
      t: group[0]!.name,
      v: `${group.length} حسابات`,
      pid: group[0]!.id,
    })),
  );

  add(
    "duelink",
    input.dues
      .filter((due) => due.st === "p" && !partyIds.has(due.party ?? ""))
      .map((due) => ({ t: due.note?.trim() || "موعد", v: amountText(due.amt, due.cur) })),
  );

  add(
    "chqlink",
    input.cheques
      .filter((cheque) => Boolean(cheque.party) && !partyIds.has(cheque.party!))
      .map((cheque) => ({
        t: "شيك " + textOf(cheque.no),
        v: amountText(cheque.amt, cheque.cur),
      })),
  );

  const docItem = (doc: CheckDocument): FindingItem => ({
    t: "مستند " + textOf(doc.no),
    v: textOf(doc.pn),
  });
  add(
    "doclink",
    input.docs.filter((doc) => Boolean(doc.pid) && !partyIds.has(doc.pid!)).map(docItem),
  );
  add(
    "doceid",
    input.docs.filter((doc) => (doc.eids ?? []).some((id) => !entryIds.has(id))).map(docItem),
  );

  const negative: FindingItem[] = [];
  for (const item of input.items) {
    for (const { w, b } of item.wh) {
      if (b < 0) negative.push({ t: item.name, v: `${quantityText(b)} في ${w}` });
    }
  }
  add("negstk", negative, NEGATIVE_STOCK_CUT);

  const negativeBoxes: FindingItem[] = [];
  for (const box of input.boxes) {
    let balance = 0;
    for (const entry of box.e) balance = round2(balance + amount(entry.inn) - amount(entry.out));
    if (balance < 0) {
      negativeBoxes.push({ t: box.name, v: `${moneyText(balance)} ${box.cur} (سالب)` });
    }
  }
  add("negcash", negativeBoxes);

  add(
    "dinv",
    groupsByName(input.items).map((group) => ({ t: group[0]!.name, v: `${group.length} مرات` })),
  );

  if (!(input.lastBackup > 0)) {
    out.push(finding("nobk", []));
  } else {
    // Calendar days, so that the count does not depend on the hour of the backup.
    const days = dayOf(new Date(input.now)) - dayOf(new Date(input.lastBackup));
    if (days >= OLD_BACKUP_DAYS) {
      const old = finding("oldbk", []);
      out.push({ ...old, why: old.why.replace("N", String(days)) });
    }
  }

  if (input.slotSizes.some((size) => size > SPACE_SHARE * input.limit)) {
    out.push(finding("space", []));
  }
  return out;
}
