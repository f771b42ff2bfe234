// The party reports of the reports screen and the receivables views: who owes what, since
// when, and how reliably they pay. Every balance here is the ledger's balance rule (round2 at
// every step), so a party never shows one figure on its ledger and another in a report.
import type { Cell } from "../export/cells";
import type { ReportSection, SectionReport } from "../export/report";
import { sumBalance } from "./balance";
import { currencyName, currencySymbol } from "./currency";
import { dayOf, dayText, readDueDate, readEntryDate, readLedgerDate } from "./dates";
import {
  REPORT_LIMITS,
  RECEIVABLE_LIMITS,
  UNDATED_AGE,
  partyAgeing,
  type ChargeSide,
  type PartyAgeing,
} from "./oldestCharge";
import { toBase, type RateRecord } from "./rates";
import type { Entry, Party } from "./records";
import { isSupplier } from "./records";
import {
  defaultTermAgreed,
  ownTerm,
  reliabilityRows,
  termsInUse,
  type CollectionTerms,
} from "./reliability";
import { compareNames, searchKey } from "./textKeys";
import { moneyText, round2, signedMoneyText } from "./values";

// ---- Conversion to the base currency ----

export const MISSING_RATE_NOTE = (n: number): string =>
  `فيه ${n} بند بعملة ما ليها سعر صرف مسجل، فاتحسب صفر. سجّل الأسعار من تبويب أسعار الصرف.`;
export const DOLLAR_NOTE =
  "كل المبالغ بالدولار حسب آخر سعر صرف مسجل، إلا لو اتكتب غير كده. التواريخ بدون سنة بتتحسب على السنة الحالية.";

export interface ReportInputs {
  readonly parties: readonly Party[];
  /** The latest rate record, or null. */
  readonly rate: RateRecord | null;
  readonly base: string;
  /** Collection terms from the settings record. */
  readonly terms: CollectionTerms;
  /** The appointments book, for recorded collection dates. */
  readonly dues?: readonly PendingDue[];
  readonly now: Date;
}

/**
 * An amount in the base currency, or null when it cannot be converted. An amount already in
 * the base currency stays as it is: a shop that keeps only pounds needs no rate for pounds.
 */
export function inBaseCurrency(
  amount: number,
  cur: string,
  rate: RateRecord | null,
  base: string,
): number | null {
  return cur === base ? amount : toBase(amount, cur, rate, base);
}

/** Converts values to the base currency, counting those that have no rate (they count 0). */
class Converter {
  missing = 0;
  constructor(
    private readonly rate: RateRecord | null,
    private readonly base: string,
  ) {}
  value(amount: number, cur: string): number {
    if (amount === 0) return 0;
    const converted = inBaseCurrency(amount, cur, this.rate, this.base);
    if (converted === null) {
      this.missing += 1;
      return 0;
    }
    return round2(converted);
  }
}

/** Titles and notes speak of dollars; the report speaks in the base currency. */
function inBase(text: string, base: string): string {
  if (base === "USD") return text;
  return text
    .replace(/ \$$/, " " + currencySymbol(base))
    .replace(/بالدولار/g, "بال" + currencyName(base));
}

function cellInBase(cell: Cell, base: string): Cell {
  return typeof cell === "string" ? inBase(cell, base) : cell;
}

function finish(report: SectionReport, base: string, conv: Converter): SectionReport {
  const notes = [...report.notes];
  if (conv.missing > 0) notes.push(MISSING_RATE_NOTE(conv.missing));
  notes.push(DOLLAR_NOTE);
  return {
    title: inBase(report.title, base),
    sub: inBase(report.sub, base),
    secs: report.secs.map((sec) => ({
      ...sec,
      h: inBase(sec.h, base),
      head: sec.head.map((h) => inBase(h, base)),
      // Only the footer's label speaks of dollars; its figures carry their own symbols.
      foot: sec.foot?.map((c, i) => (i === 0 ? cellInBase(c, base) : c)),
    })),
    notes: notes.map((n) => inBase(n, base)),
  };
}

// ---- As-of balances ----

/** The as-of day: the typed date when it reads, else today. */
export function asOfDay(typed: string, now: Date): number {
  return readEntryDate(typed.trim(), now) ?? dayOf(now);
}

/** Entries up to a day; an entry without a readable date counts up to any day. */
export function entriesUpTo(entries: readonly Entry[], day: number, now: Date): readonly Entry[] {
  const kept = entries.filter((entry) => {
    const d = readLedgerDate(entry, now);
    return d === null || d <= day;
  });
  return kept.length === entries.length ? entries : kept;
}

export function statusText(balance: number): string {
  if (balance > 0) return "عليه (لنا)";
  if (balance < 0) return "له (علينا)";
  return "متزن";
}

// ---- Collection date of the balances report ----

export interface CollectionDate {
  readonly day: number;
  /** "o" typed by hand, "r" a recorded due, "a" from an agreed term, "e" an estimate. */
  readonly src: "o" | "r" | "a" | "e";
  /** The typed text, for "o". */
  readonly typed?: string;
}

/** What the report needs of a due in the appointments book. */
export interface PendingDue {
  readonly party: string;
  readonly dir: string;
  readonly st: string;
  readonly due: string;
}

/** The earliest readable date among the customer's pending dues to collect. */
function earliestDue(party: Party, dues: readonly PendingDue[], now: Date): number | null {
  const name = party.name.trim().replace(/\s+/g, " ");
  let earliest: number | null = null;
  for (const due of dues) {
    if (due.st !== "p" || due.dir !== "in") continue;
    if (due.party !== party.id && due.party.trim().replace(/\s+/g, " ") !== name) continue;
    const day = readDueDate(due.due, now);
    if (day !== null && (earliest === null || day < earliest)) earliest = day;
  }
  return earliest;
}

/**
 * When a customer's positive balance is to be collected as of a day: a date typed by hand,
 * else the last invoice up to that day plus the customer's term, the agreed default or 30.
 */
export function collectionDate(
  party: Party,
  terms: CollectionTerms,
  asOf: number,
  now: Date,
  dues: readonly PendingDue[] = [],
): CollectionDate | null {
  if (isSupplier(party)) return null;
  if (!(sumBalance(entriesUpTo(party.e, asOf, now)) > 0)) return null;
  const typed = terms.ov?.[party.id];
  if (typeof typed === "string" && typed.trim()) {
    const day = readDueDate(typed, now);
    if (day !== null) return { day, src: "o", typed: typed.trim() };
  }
  const recorded = earliestDue(party, dues, now);
  if (recorded !== null) return { day: recorded, src: "r" };
  let last: number | null = null;
  for (const entry of party.e) {
    if (!(entry.db > 0)) continue;
    const day = readLedgerDate(entry, now);
    if (day !== null && day <= asOf && (last === null || day > last)) last = day;
  }
  if (last === null) return null;
  const own = ownTerm(terms, party.id);
  const def = typeof terms.def === "number" && terms.def > 0 ? terms.def : 30;
  const agreed = own > 0 || defaultTermAgreed(terms);
  return { day: last + (own > 0 ? own : def), src: agreed ? "a" : "e" };
}

export function collectionText(date: CollectionDate | null): string {
  if (!date) return "-";
  if (date.src === "o") return (date.typed ?? dayText(date.day)) + " (معدّل)";
  if (date.src === "r") return dayText(date.day) + " (مسجل)";
  return dayText(date.day) + (date.src === "e" ? " (تقديري)" : "");
}

// ---- Report 1: balances ----

export function balancesReport(inputs: ReportInputs, asOfTyped: string): SectionReport {
  const { parties, terms, now } = inputs;
  const asOf = asOfDay(asOfTyped, now);
  const conv = new Converter(inputs.rate, inputs.base);
  const section = (supplier: boolean): ReportSection => {
    let total = 0;
    const rows: Cell[][] = [];
    for (const party of parties) {
      if (isSupplier(party) !== supplier) continue;
      const balance = sumBalance(entriesUpTo(party.e, asOf, now));
      const converted = conv.value(balance, party.cur);
      total = round2(total + converted);
      const row: Cell[] = [
        party.name,
        party.ph?.trim() || "-",
        currencyName(party.cur),
        signedMoneyText(balance),
        statusText(balance),
      ];
      if (!supplier) {
        row.push(collectionText(collectionDate(party, terms, asOf, now, inputs.dues)));
      }
      row.push(signedMoneyText(converted));
      rows.push(row);
    }
    const foot: Cell[] = ["الإجمالي", "", "", "", "", ...(supplier ? [] : [""])];
    foot.push(signedMoneyText(total));
    return supplier
      ? {
          h: "الموردين",
          head: ["الاسم", "التليفون", "العملة", "الرصيد", "الحالة", "بالدولار $"],
          rows,
          foot,
          w: [0.22, 0.17, 0.1, 0.18, 0.17, 0.16],
        }
      : {
          h: "العملاء",
          head: ["الاسم", "التليفون", "العملة", "الرصيد", "الحالة", "موعد التحصيل", "بالدولار $"],
          rows,
          foot,
          w: [0.17, 0.15, 0.08, 0.12, 0.12, 0.23, 0.13],
        };
  };
  const notes = [
    "موعد التحصيل: الموعد المسجل في «مواعيد التحصيل» لو موجود (مسجل).",
    defaultTermAgreed(terms)
      ? `غير كده بيتحسب من تاريخ آخر فاتورة على العميل + مدة السداد اللي سجلتها (${terms.def} يوم).`
      : "العميل اللي مالوش موعد مسجل ولا مدة سداد متسجلة بيظهر له تاريخ (تقديري) من مدة افتراضية مؤقتة، وده مش موعد متفق عليه ومفيش عليه تنبيه.",
    "التاريخ اللي اتكتب بإيدك بيظهر جنبه (معدّل).",
  ];
  const report = {
    title: "أرصدة العملاء والموردين",
    sub: "الأرصدة حتى " + dayText(asOf),
    secs: [section(false), section(true)],
    notes,
  };
  return finish(report, inputs.base, conv);
}

// ---- Report 2: consolidated accounts ----

export function consolidatedReport(inputs: ReportInputs, asOfTyped: string): SectionReport {
  const { parties, now } = inputs;
  const asOf = asOfDay(asOfTyped, now);
  const currencies: string[] = [];
  for (const party of parties) if (!currencies.includes(party.cur)) currencies.push(party.cur);
  const secs: ReportSection[] = [];
  for (const cur of currencies) {
    for (const supplier of [false, true]) {
      const members = parties.filter((p) => p.cur === cur && isSupplier(p) === supplier);
      if (members.length === 0) continue;
      let db = 0;
      let cr = 0;
      let bal = 0;
      const rows = members.map((party) => {
        const entries = entriesUpTo(party.e, asOf, now);
        let pdb = 0;
        let pcr = 0;
        for (const entry of entries) {
          pdb = round2(pdb + (entry.db || 0));
          pcr = round2(pcr + (entry.cr || 0));
        }
        const balance = sumBalance(entries);
        db = round2(db + pdb);
        cr = round2(cr + pcr);
        bal = round2(bal + balance);
        return [
          party.name,
          moneyText(pdb),
          moneyText(pcr),
          signedMoneyText(balance),
          side(balance),
        ];
      });
      secs.push({
        h: (supplier ? "الموردين — " : "العملاء — ") + currencyName(cur),
        head: ["الاسم", "مدين", "دائن", "الرصيد", "الحالة"],
        rows,
        foot: [
          "الإجمالي",
          moneyText(db),
          moneyText(cr),
          signedMoneyText(bal) + " " + currencySymbol(cur),
          side(bal),
        ],
      });
    }
  }
  const conv = new Converter(inputs.rate, inputs.base);
  return finish(
    {
      title: "حسابات مجمعة",
      sub: "كل عملة لوحدها بدون تحويل — حتى " + dayText(asOf),
      secs,
      notes: [],
    },
    inputs.base,
    conv,
  );
}

function side(balance: number): string {
  if (balance > 0) return "عليه";
  if (balance < 0) return "له";
  return "متزن";
}

// ---- Report 3: debt ageing ----

export const REPORT_BUCKETS = ["0-30", "31-60", "61-90", "أكثر من 90"] as const;

function dashMoney(value: number): string {
  return value === 0 ? "-" : moneyText(value);
}

export function debtAgeingReport(inputs: ReportInputs): SectionReport {
  const { parties, now } = inputs;
  const conv = new Converter(inputs.rate, inputs.base);
  const section = (supplier: boolean): ReportSection => {
    const side: ChargeSide = supplier ? "supplier" : "customer";
    const totals = [0, 0, 0, 0];
    let grand = 0;
    const rows: Cell[][] = [];
    for (const party of parties) {
      if (isSupplier(party) !== supplier) continue;
      const ageing = partyAgeing(party.e, side, REPORT_LIMITS, now);
      if (!(ageing.tot > 0) && !(ageing.adv > 0)) continue;
      ageing.b.forEach((v, i) => (totals[i] = round2(totals[i]! + conv.value(v, party.cur))));
      const converted = conv.value(ageing.tot, party.cur);
      grand = round2(grand + converted);
      rows.push([
        party.name,
        currencyName(party.cur),
        ...ageing.b.map(dashMoney),
        moneyText(ageing.tot),
        dashMoney(ageing.adv),
        moneyText(converted),
      ]);
    }
    return {
      h: supplier ? "مستحقات الموردين (علينا)" : "ديون العملاء (لنا)",
      head: ["الاسم", "العملة", ...REPORT_BUCKETS, "الإجمالي", "دفعات زيادة", "الإجمالي $"],
      rows,
      foot: ["الإجمالي $", "", ...totals.map(moneyText), "", "", moneyText(grand)],
    };
  };
  return finish(
    {
      title: "أعمار الديون",
      sub: "بتاريخ " + dayText(dayOf(now)),
      secs: [section(false), section(true)],
      notes: [
        "بيتم سداد أقدم الفواتير أول بأول (الأقدم أولا) من الدفعات المسجلة. الحركة بدون تاريخ مفهوم بتتحسب في أكبر عمر.",
      ],
    },
    inputs.base,
    conv,
  );
}

// ---- Report 4: payment reliability ----

export function reliabilityReport(inputs: ReportInputs): SectionReport {
  const customers = inputs.parties.filter((p) => !isSupplier(p));
  const rows = reliabilityRows(customers, inputs.terms, inputs.now).map((row) => [
    row.party.name,
    row.closed,
    row.avg === null ? "-" : row.avg,
    row.closed && row.term > 0 ? `${row.onTime}/${row.closed}` : "-",
    row.open,
    row.term > 0 ? row.lateOpen : "-",
    row.verdict,
  ]);
  const notes = [
    "الحساب من تواريخ الفواتير والدفعات المسجلة بس (الدفعة بتسدد أقدم فاتورة أول). بند من غير تاريخ مفهوم مش داخل. التصنيف محتاج 3 فواتير مسددة على الأقل.",
  ];
  if (!termsInUse(inputs.terms)) {
    notes.push(
      "مدة التحصيل لسه ما اتأكدتش من «موعد التحصيل التلقائي» في تقرير أرصدة العملاء، فمفيش حكم متأخر/منتظم، بس متوسط أيام السداد.",
    );
  }
  return finish(
    {
      title: "التزام العملاء بالسداد",
      sub: "من الحركة المسجلة بس. للقراءة قبل ما تدّي ائتمان جديد.",
      secs: [
        {
          h: "العملاء",
          head: [
            "العميل",
            "فواتير اتسددت",
            "متوسط أيام السداد",
            "سددوا في الميعاد",
            "مفتوحة",
            "مفتوحة متأخرة",
            "الحكم",
          ],
          rows,
        },
      ],
      notes,
    },
    inputs.base,
    new Converter(inputs.rate, inputs.base),
  );
}

export type PartyReportKind = "bal" | "cons" | "age" | "rel";

export const PARTY_REPORTS: readonly { readonly k: PartyReportKind; readonly label: string }[] = [
  { k: "bal", label: "أرصدة العملاء والموردين" },
  { k: "cons", label: "حسابات مجمعة" },
  { k: "age", label: "أعمار الديون" },
  { k: "rel", label: "التزام العملاء بالسداد" },
];

/** Only the balances and the consolidated accounts take an as-of date. */
export function takesDate(kind: PartyReportKind): boolean {
  return kind === "bal" || kind === "cons";
}

export function partyReport(
  kind: PartyReportKind,
  inputs: ReportInputs,
  asOf: string,
): SectionReport {
  if (kind === "bal") return balancesReport(inputs, asOf);
  if (kind === "cons") return consolidatedReport(inputs, asOf);
  if (kind === "age") return debtAgeingReport(inputs);
  return reliabilityReport(inputs);
}

// ---- The receivables screen ----

export const RECEIVABLE_BUCKETS = ["اليوم", "1 - 30 يوم", "31 - 60 يوم", "أكثر من 60 يوم"] as const;

export interface ReceivableRow {
  readonly party: Party;
  readonly ageing: PartyAgeing;
}

export interface CurrencyReceivables {
  readonly cur: string;
  /** Open amount per bucket. */
  readonly b: readonly number[];
  readonly tot: number;
  /** Parties with something open, largest total first. */
  readonly rows: readonly ReceivableRow[];
  /** Advance payments of the currency's parties. */
  readonly adv: number;
}

/** Per currency, base first, then by code; a currency shows when something is open or paid ahead. */
export function receivables(
  parties: readonly Party[],
  suppliers: boolean,
  base: string,
  now: Date,
): CurrencyReceivables[] {
  const side: ChargeSide = suppliers ? "supplier" : "customer";
  const byCur = new Map<string, { b: number[]; tot: number; rows: ReceivableRow[]; adv: number }>();
  for (const party of parties) {
    if (isSupplier(party) !== suppliers) continue;
    const ageing = partyAgeing(party.e, side, RECEIVABLE_LIMITS, now);
    if (!(ageing.tot > 0) && !(ageing.adv > 0)) continue;
    let acc = byCur.get(party.cur);
    if (!acc) {
      acc = { b: [0, 0, 0, 0], tot: 0, rows: [], adv: 0 };
      byCur.set(party.cur, acc);
    }
    acc.adv = round2(acc.adv + ageing.adv);
    if (!(ageing.tot > 0)) continue;
    ageing.b.forEach((v, i) => (acc.b[i] = round2(acc.b[i]! + v)));
    acc.tot = round2(acc.tot + ageing.tot);
    acc.rows.push({ party, ageing });
  }
  return [...byCur.entries()]
    .sort(([a], [b]) => (a === base ? -1 : b === base ? 1 : a < b ? -1 : a > b ? 1 : 0))
    .map(([cur, acc]) => ({
      cur,
      b: acc.b,
      tot: acc.tot,
      rows: acc.rows.sort((x, y) => y.ageing.tot - x.ageing.tot),
      adv: acc.adv,
    }));
}

/** "أقدم بند": "بدون تاريخ" for an undated charge, "اليوم" for today, else "N يوم". */
export function oldestText(age: number | null): string {
  if (age === null) return "-";
  if (age >= UNDATED_AGE) return "بدون تاريخ";
  if (age <= 0) return "اليوم";
  return `${age} يوم`;
}

export function receivablesCardTitle(cur: string, suppliers: boolean): string {
  return (suppliers ? "إجمالي المستحق علينا بال" : "إجمالي المستحق لنا بال") + currencyName(cur);
}

export function lateLine(group: CurrencyReceivables): string {
  const last = group.b[3] ?? 0;
  return last > 0
    ? `منها ${moneyText(last)} ${currencySymbol(group.cur)} متأخرة أكتر من 60 يوم.`
    : "";
}

/** Shares of the buckets in whole percent. */
export function bucketShares(group: CurrencyReceivables): number[] {
  return group.b.map((v) => (group.tot > 0 ? Math.round((v / group.tot) * 100) : 0));
}

export function receivablesEmptyText(suppliers: boolean): string {
  return suppliers ? "مفيش مستحقات للموردين دلوقتي." : "مفيش مستحقات على العملاء دلوقتي.";
}

export function receivablesReport(
  groups: readonly CurrencyReceivables[],
  suppliers: boolean,
  now: Date,
): SectionReport {
  return {
    title: suppliers
      ? "المستحقات المالية: ما علينا للموردين"
      : "المستحقات المالية: ديون العملاء لنا",
    sub: "بتاريخ " + dayText(dayOf(now)),
    secs: groups.map((group) => ({
      h: `حسابات بال${currencyName(group.cur)} (${currencySymbol(group.cur)})`,
      head: [suppliers ? "المورد" : "العميل", ...RECEIVABLE_BUCKETS, "الإجمالي", "أقدم بند"],
      rows: group.rows.map(({ party, ageing }) => [
        party.name,
        ...ageing.b.map(dashMoney),
        moneyText(ageing.tot),
        oldestText(ageing.oldest),
      ]),
      foot: ["الإجمالي", ...group.b.map(dashMoney), moneyText(group.tot), ""],
    })),
    notes: [
      "العمر محسوب من تاريخ الحركة. الدفعات بتسدد أقدم الحركات أول بأول. الحركة بدون تاريخ مفهوم بتتحسب في أكبر عمر.",
      "كل عملة لوحدها، ومفيش تحويل بين العملات.",
    ],
  };
}

/** The report's file name: the title, "-", today as yyyy-mm-dd and ".xls". */
export function isoDay(now: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// ---- The receivables statement ----

export type KindFilter = "all" | "c" | "s";
export type StatementOrder = "amount" | "name" | "last";

export interface StatementFilter {
  readonly kind: KindFilter;
  /** "" for every currency. */
  readonly cur: string;
  readonly query: string;
  /** Only parties with a balance of at least 0.005 either way. */
  readonly owing: boolean;
  readonly order: StatementOrder;
}

export const DEFAULT_STATEMENT_FILTER: StatementFilter = {
  kind: "all",
  cur: "",
  query: "",
  owing: true,
  order: "amount",
};

export interface StatementLine {
  readonly party: Party;
  readonly bal: number;
  /** Day of the last dated entry, null when none. */
  readonly last: number | null;
}

export interface StatementGroup {
  readonly cur: string;
  readonly lines: readonly StatementLine[];
  /** What is owed to us, what we owe, and the net. */
  readonly ours: number;
  readonly theirs: number;
  readonly net: number;
}

function lastDated(entries: readonly Entry[], now: Date): number | null {
  let last: number | null = null;
  for (const entry of entries) {
    const day = readLedgerDate(entry, now);
    if (day !== null && (last === null || day > last)) last = day;
  }
  return last;
}

export function statementGroups(
  parties: readonly Party[],
  filter: StatementFilter,
  now: Date,
): StatementGroup[] {
  const key = searchKey(filter.query);
  const lines: StatementLine[] = [];
  for (const party of parties) {
    if (filter.kind === "c" && isSupplier(party)) continue;
    if (filter.kind === "s" && !isSupplier(party)) continue;
    if (filter.cur && party.cur !== filter.cur) continue;
    if (key && !searchKey(party.name).includes(key)) continue;
    const bal = sumBalance(party.e);
    if (filter.owing && Math.abs(bal) < 0.005) continue;
    lines.push({ party, bal, last: lastDated(party.e, now) });
  }
  if (filter.order === "name") lines.sort((a, b) => compareNames(a.party.name, b.party.name));
  else if (filter.order === "last")
    lines.sort((a, b) => (b.last ?? -Infinity) - (a.last ?? -Infinity));
  else lines.sort((a, b) => Math.abs(b.bal) - Math.abs(a.bal));
  const groups = new Map<string, StatementLine[]>();
  for (const line of lines) {
    const list = groups.get(line.party.cur) ?? [];
    list.push(line);
    groups.set(line.party.cur, list);
  }
  return [...groups.entries()].map(([cur, list]) => {
    let ours = 0;
    let theirs = 0;
    for (const line of list) {
      if (line.bal > 0) ours = round2(ours + line.bal);
      else theirs = round2(theirs - line.bal);
    }
    return { cur, lines: list, ours, theirs, net: round2(ours - theirs) };
  });
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** dd/mm/yyyy of a day number. */
export function paddedDay(day: number | null): string {
  if (day === null) return "-";
  const [d, m, y] = dayText(day).split("/");
  return `${two(Number(d))}/${two(Number(m))}/${y}`;
}

/** The issue number "ك-yyyymmdd-hhmm" and its time "dd/mm/yyyy hh:mm". */
export function statementIssue(now: Date): { no: string; time: string } {
  const ymd = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  const hm = `${two(now.getHours())}${two(now.getMinutes())}`;
  return {
    no: `ك-${ymd}-${hm}`,
    time: `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()} ${two(now.getHours())}:${two(now.getMinutes())}`,
  };
}

export function netText(net: number): string {
  return net >= 0 ? "الصافي (لنا)" : "الصافي (علينا)";
}

export function statementReport(groups: readonly StatementGroup[], now: Date): SectionReport {
  const issue = statementIssue(now);
  return {
    title: "كشف المستحقات",
    sub: `${issue.no} · ${issue.time}`,
    secs: groups.map((group) => ({
      h: `${currencyName(group.cur)} (${currencySymbol(group.cur)})`,
      head: ["م", "الاسم", "النوع", "مستحق لنا", "مستحق علينا", "آخر حركة"],
      rows: group.lines.map((line, i) => [
        i + 1,
        line.party.name,
        isSupplier(line.party) ? "مورد" : "عميل",
        line.bal > 0 ? moneyText(line.bal) : "",
        line.bal < 0 ? moneyText(-line.bal) : "",
        paddedDay(line.last),
      ]),
      foot: [
        "",
        `إجمالي مستحق لنا: ${moneyText(group.ours)} · إجمالي مستحق علينا: ${moneyText(group.theirs)}`,
        `${netText(group.net)}: ${moneyText(group.net)} ${currencySymbol(group.cur)}`,
        moneyText(group.ours),
        moneyText(group.theirs),
        "",
      ],
      w: [0.06, 0.34, 0.1, 0.17, 0.17, 0.16],
    })),
    notes: [],
  };
}
