// The document editor as plain values: the form a mode starts with, every text and choice the
// screen shows for it, whether it may be saved, and the draft it issues. The React form only
// draws this and feeds typing back, so the rules are tested without a browser.
import { balanceOf, balanceText } from "../accounts/balance";
import { currencyName, currencySymbol } from "../accounts/currency";
import type { Party } from "../accounts/records";
import { moneyText, nameKey, readNumber, round2, todayDate } from "../core/values";
import { type Item, MAIN_WAREHOUSE, findItem, round3, warehouseBalance } from "../stock/items";
import type { Warehouse } from "../stock/warehouses";
import type { CashBox } from "../money/cash";
import { type Appointment as WidgetAppointment, appointmentValid } from "../dues/appointmentValue";
import { validTime } from "../dues/dues";
import type { Appointment, DocumentDraft } from "./post";
import {
  type DocKind,
  type DocLine,
  type DocumentRecord,
  isItemKind,
  isReturnKind,
  isStockKind,
} from "./record";
import {
  type DocTotals,
  NEGATIVE_DISCOUNT,
  balanceChange,
  computeDocTotals,
  effectivePaid,
  readDiscount,
} from "./totals";

export interface FormLine {
  readonly n: string;
  readonly q: string;
  readonly p: string;
  readonly id?: string;
}

export interface DocForm {
  readonly kind: DocKind;
  /** Chosen party id; "" none (for a payment: an expense without an account). */
  readonly pid: string;
  /** The recipient or expense typed on a payment without a party. */
  readonly recipient: string;
  readonly lines: readonly FormLine[];
  readonly wh: string;
  readonly date: string;
  readonly disc: string;
  readonly vat: boolean;
  readonly paid: string;
  /** A voucher's amount. */
  readonly amount: string;
  readonly note: string;
  readonly box: string;
  /** The block message the owner let pass for this document. */
  readonly override: string;
  /** The appointment as the widget reports it; null when switched off. */
  readonly appointment: AppointmentInput | null;
}

export interface AppointmentInput {
  readonly value: Appointment | null;
  /** False while the widget shows a message (a date that does not read, say). */
  readonly valid: boolean;
  /** What the widget shows, kept so the form draws it again as typed. */
  readonly widget?: WidgetAppointment;
}

/** The document's appointment from the widget's value; null while the widget is off. */
export function appointmentInput(widget: WidgetAppointment): AppointmentInput | null {
  if (!widget.on) return null;
  const valid = appointmentValid(widget);
  const time = widget.time.trim();
  const phone = widget.phone.trim();
  const value: Appointment | null = valid
    ? {
        due: widget.date.trim(),
        amt: widget.amt.trim() ? readNumber(widget.amt) : 0,
        ...(validTime(time) ? { tm: time } : {}),
        ...(widget.pre > 0 ? { pre: widget.pre } : {}),
        ...(phone ? { ph: phone } : {}),
      }
    : null;
  return { value, valid, widget };
}

export const EMPTY_LINE: FormLine = { n: "", q: "", p: "" };

export function emptyForm(kind: DocKind, today: string = todayDate()): DocForm {
  return {
    kind,
    pid: "",
    recipient: "",
    lines: [EMPTY_LINE],
    wh: MAIN_WAREHOUSE,
    date: today,
    disc: "",
    vat: false,
    paid: "",
    amount: "",
    note: "",
    box: "",
    override: "",
    appointment: null,
  };
}

/** What the editor reads besides the form. */
export interface EditorContext {
  readonly parties: readonly Party[];
  readonly items: readonly Item[];
  readonly boxes: readonly CashBox[];
  readonly warehouses: readonly Warehouse[];
  /** The tax rate of the settings. */
  readonly vatRate: number;
  /** The user may see balances (permission "parties"). */
  readonly seesBalances: boolean;
  /** The user may lift a block (permission "del"). */
  readonly mayOverride: boolean;
}

// ---- Texts ----

export const MODES: readonly { readonly id: DocKind | "list"; readonly label: string }[] = [
  { id: "inv", label: "فاتورة بيع جديدة" },
  { id: "pinv", label: "فاتورة شراء جديدة" },
  { id: "rcpt", label: "سند قبض جديد" },
  { id: "pay", label: "سند صرف جديد" },
  { id: "qt", label: "عرض سعر" },
  { id: "sret", label: "مرتجع مبيعات" },
  { id: "pret", label: "مرتجع مشتريات" },
  { id: "list", label: "السجل" },
];

export type ModeId = (typeof MODES)[number]["id"];

export const CHOOSER_LABEL = "اختر";
export const EXPENSE_OPTION = "مصروف (بدون حساب)";
export const ADD_LINE = "+ إضافة صنف تاني";
export const REMOVE_LINE = "حذف الصنف";
export const STOCK_PICKER = "أضف صنف من المخزون (اختار القسم الأول)";
export const NEW_ITEM_NOTE =
  "الصنف مش موجود في القائمة؟ اكتب اسمه عادي، وهيتفتح في المخزن تلقائيًا أول ما تحفظ.";
export const DATE_LABEL = "تاريخ الفاتورة (تلقائي: النهاردة، وتقدر تغيّره)";
export const NO_VAT = "بدون ضريبة";
export const NOTE_LABEL = "عن ماذا؟ (اختياري)";
export const RECIPIENT_LABEL = "اسم المستلم / نوع المصروف";
export const RECIPIENT_EXAMPLE = "مثال: إيجار المحل، كهرباء، مصاريف شحن";
export const NO_BOX = "بدون تسجيل بالخزينة";
export const NO_BOX_FOR_EXPENSE = "ضيف خزينة الأول من صفحة الخزينة عشان تسجل المصروف.";
export const BLOCK_WARNING =
  "التعامل الجديد ممنوع. لو لازم تكمل، صاحب النشاط يقدر يتجاوز الحظر للفاتورة دي بس.";
export const OVERRIDE_BUTTON = "تجاوز الحظر للفاتورة دي";
export const OWNER_NEEDED = "محتاج صلاحية صاحب النشاط.";
export const BLOCKED_ITEM = "فيه صنف محظور في الفاتورة";
export const RETURN_NOTE_TAIL = " الفاتورة الأصلية بتفضل زي ما هي.";

const PARTY_SECTION: Readonly<Record<DocKind, string>> = {
  inv: "العميل",
  qt: "العميل",
  sret: "العميل",
  rcpt: "العميل (اللي دفع)",
  pinv: "المورد",
  pret: "المورد",
  pay: "الصرف لمين؟",
};

const LINES_TITLE: Partial<Record<DocKind, string>> = {
  qt: "أصناف عرض السعر",
  sret: "الأصناف المرتجعة من العميل",
  pret: "الأصناف المرتجعة للمورد",
  pinv: "الأصناف المشتراة",
  inv: "أصناف الفاتورة",
};

const PAID_LABEL: Partial<Record<DocKind, string>> = {
  sret: "المبلغ اللي رجّعته للعميل كاش",
  pret: "المبلغ اللي استلمته من المورد كاش",
  pinv: "المدفوع للمورد",
  inv: "المدفوع دلوقتي",
};

const BOX_LABEL: Readonly<Record<DocKind, string>> = {
  sret: "المردود خرج من أنهي خزينة؟ (اختياري)",
  pret: "المستلم دخل أنهي خزينة؟ (اختياري)",
  pinv: "المدفوع خرج من أنهي خزينة؟ (اختياري)",
  inv: "المدفوع دخل أنهي خزينة؟ (اختياري)",
  rcpt: "دخل أنهي خزينة؟ (اختياري)",
  pay: "خرج من أنهي خزينة؟ (اختياري)",
  qt: "",
};

const SAVE_CAPTION: Readonly<Record<DocKind, string>> = {
  qt: "حفظ عرض السعر وعرضه",
  sret: "حفظ مرتجع المبيعات",
  pret: "حفظ مرتجع المشتريات",
  pinv: "حفظ فاتورة الشراء وعرضها",
  inv: "حفظ الفاتورة وعرضها",
  rcpt: "حفظ السند وعرضه",
  pay: "حفظ السند وعرضه",
};

const QUOTE_NOTE =
  'عرض السعر مش بيأثر على المخزن ولا على حساب العميل ولا على الخزينة. لما العميل يوافق، افتحه واضغط "حوّل لفاتورة بيع".';

const NOTES: Partial<Record<DocKind, string>> = {
  qt: QUOTE_NOTE,
  sret: "المرتجع بيرجّع الأصناف للمخزن وبينقص من حساب العميل بقيمته." + RETURN_NOTE_TAIL,
  pret: "المرتجع بيطلّع الأصناف من المخزن وبينقص من اللي علينا للمورد بقيمته." + RETURN_NOTE_TAIL,
};

const isSupplierSide = (kind: DocKind) => kind === "pinv" || kind === "pret";
const isSalesSide = (kind: DocKind) => kind === "inv" || kind === "qt" || kind === "sret";
const isInbound = (kind: DocKind) => kind === "pinv" || kind === "sret";

// ---- Derived values ----

/** The lines that are saved: a name, a quantity above 0 and a price of 0 or more. */
export function savedLines(lines: readonly FormLine[]): DocLine[] {
  const out: DocLine[] = [];
  for (const line of lines) {
    const n = line.n.trim();
    const q = readNumber(line.q);
    const p = readNumber(line.p);
    if (!n || !(q > 0) || p < 0) continue;
    out.push({ n, q, p, ...(line.id ? { id: line.id } : {}) });
  }
  return out;
}

export interface PanelRow {
  readonly label: string;
  readonly value: string;
}

export interface HintEntry {
  readonly text: string;
  readonly negative: boolean;
}

export interface EditorView {
  readonly partySection: string;
  readonly partyPicker: string;
  /** Parties the picker offers, in order. */
  readonly partyOptions: readonly Party[];
  /** The payment's first option, an expense without an account. */
  readonly expenseOption: string;
  /** Shown instead of the picker when there is no party of the side. */
  readonly noPartyText: string;
  readonly party: Party | undefined;
  readonly cur: string;
  readonly symbol: string;
  /** "رصيده دلوقتي: …", or "" when not shown. */
  readonly balanceLine: string;
  readonly showLines: boolean;
  readonly linesTitle: string;
  readonly lineTotals: readonly string[];
  readonly lines: readonly DocLine[];
  /** Shown when more than one warehouse exists (stock kinds). */
  readonly warehouseLabel: string;
  readonly hintHeading: string;
  readonly hint: readonly HintEntry[];
  readonly discountLabel: string;
  /** Why the typed discount is refused; "" when it is fine. */
  readonly discountError: string;
  readonly vatLabel: string;
  readonly vatOn: string;
  readonly rate: number;
  readonly paidLabel: string;
  readonly amountLabel: string;
  readonly showRecipient: boolean;
  readonly boxLabel: string;
  readonly boxOptions: readonly CashBox[];
  readonly boxRequired: boolean;
  /** The payment without a party cannot be saved: there is no box at all. */
  readonly noBoxText: string;
  readonly totals: DocTotals;
  readonly total: number;
  readonly paid: number;
  readonly balanceBefore: number;
  readonly balanceAfter: number;
  readonly showAppointment: boolean;
  readonly blockMessage: string;
  readonly blocked: boolean;
  readonly panel: readonly PanelRow[];
  readonly note: string;
  readonly saveCaption: string;
  readonly canSave: boolean;
}

function partyOptionsOf(kind: DocKind, parties: readonly Party[]): Party[] {
  if (kind === "pay") return [...parties];
  return parties.filter((p) => (isSupplierSide(kind) ? p.k === "s" : p.k !== "s"));
}

/** The stock item a line stands for: its link, else an item of the same name key. */
export function lineItem(
  items: readonly Item[],
  line: { n: string; id?: string },
): Item | undefined {
  const linked = line.id ? findItem(items, line.id) : undefined;
  if (linked) return linked;
  const key = nameKey(line.n);
  return key ? items.find((item) => nameKey(item.name) === key) : undefined;
}

function money(value: number, symbol: string): string {
  return moneyText(value) + " " + symbol;
}

export function editorView(form: DocForm, ctx: EditorContext): EditorView {
  const kind = form.kind;
  const items = isItemKind(kind);
  const options = partyOptionsOf(kind, ctx.parties);
  const party = form.pid ? options.find((p) => p.id === form.pid) : undefined;
  const boxOfForm = form.box ? ctx.boxes.find((b) => b.id === form.box) : undefined;
  const cur = party?.cur || (kind === "pay" ? boxOfForm?.cur : "") || "EGP";
  const symbol = currencySymbol(cur);
  const name = currencyName(cur);
  const before = party ? balanceOf(party) : 0;

  const lines = items ? savedLines(form.lines) : [];
  const rate = ctx.vatRate > 0 && form.vat && items ? ctx.vatRate : 0;
  const discount = items ? readDiscount(readNumber(form.disc)) : 0;
  const discountError = discount < 0 ? NEGATIVE_DISCOUNT : "";
  const totals = items
    ? computeDocTotals(lines, discount, rate)
    : { sub: 0, base: 0, vat: 0, total: round2(readNumber(form.amount)) };
  const total = totals.total;
  const paid = items ? effectivePaid(kind, readNumber(form.paid), total) : 0;
  const after = party ? round2(before + balanceChange(kind, total, paid)) : 0;

  // Step 10: which boxes may take the cash.
  let boxOptions: CashBox[] = [];
  let boxLabel = "";
  let boxRequired = false;
  let noBoxText = "";
  if (items) {
    const sameCur = ctx.boxes.filter((b) => (b.cur || "EGP") === cur);
    if (paid > 0 && kind !== "qt" && party && sameCur.length) {
      boxOptions = sameCur;
      boxLabel = BOX_LABEL[kind];
    }
  } else if (kind === "rcpt") {
    if (party) {
      boxOptions = ctx.boxes.filter((b) => (b.cur || "EGP") === cur);
      boxLabel = boxOptions.length ? BOX_LABEL.rcpt : "";
    }
  } else if (party) {
    boxOptions = ctx.boxes.filter((b) => (b.cur || "EGP") === cur);
    boxLabel = boxOptions.length ? BOX_LABEL.pay : "";
  } else {
    boxOptions = [...ctx.boxes];
    boxRequired = true;
    boxLabel = boxOptions.length ? "خرج من أنهي خزينة؟ (مطلوب)" : "";
    noBoxText = boxOptions.length ? "" : NO_BOX_FOR_EXPENSE;
  }
  const box = boxOptions.some((b) => b.id === form.box) ? form.box : "";

  // Step 13: a blocked party or item stops an invoice until the owner lets it pass.
  let blockMessage = "";
  if (party && (kind === "inv" || kind === "pinv")) {
    if (party.blk) blockMessage = "الحساب " + party.name + " محظور";
    else if (lines.some((line) => lineItem(ctx.items, line)?.blk)) blockMessage = BLOCKED_ITEM;
  }
  const blocked = !!blockMessage && form.override !== blockMessage;

  const owing = round2(total - paid) > 0;
  const showAppointment = !!party && (kind === "inv" || kind === "pinv") && owing;
  const appointmentOk = !showAppointment || !form.appointment || form.appointment.valid;

  let amountOk: boolean;
  if (kind === "pay") {
    amountOk = total > 0 && (!!party || (!!form.recipient.trim() && !!box));
  } else {
    amountOk = !!party && total > 0 && (!items || lines.length > 0);
  }
  const canSave = !blocked && appointmentOk && amountOk && !discountError;

  // Step 4: what the stock will hold after the document.
  const wh = ctx.warehouses.some((w) => w.id === form.wh) ? form.wh : MAIN_WAREHOUSE;
  const hint: HintEntry[] = [];
  if (isStockKind(kind)) {
    const sign = isInbound(kind) ? 1 : -1;
    for (const line of lines) {
      const item = lineItem(ctx.items, line);
      const now = item ? warehouseBalance(item, wh) : 0;
      const later = round3(now + sign * line.q);
      const head = item ? String(now) + " ← " : "صنف جديد يتفتح تلقائيا ← ";
      hint.push({ text: line.n + ": " + head + String(later), negative: later < 0 });
    }
  }

  const panel: PanelRow[] = [];
  if (items) {
    panel.push({ label: "المجموع", value: money(totals.sub, symbol) });
    if (discount > 0) panel.push({ label: "الخصم", value: money(discount, symbol) });
    if (rate > 0) panel.push({ label: "الضريبة " + rate + "%", value: money(totals.vat, symbol) });
    panel.push({ label: "الإجمالي", value: money(total, symbol) });
    if (paid > 0 && !isReturnKind(kind)) {
      panel.push({ label: "المتبقي", value: money(round2(total - paid), symbol) });
    }
  }
  if (party && ctx.seesBalances && kind !== "qt") {
    const label = isReturnKind(kind)
      ? "رصيده بعد المرتجع"
      : items
        ? "رصيده بعد الفاتورة"
        : "رصيده بعد السند";
    panel.push({ label, value: balanceText(after, cur) });
  }

  const paidLabel = items && kind !== "qt" ? PAID_LABEL[kind] + " (" + name + ") اختياري" : "";
  let amountLabel = "";
  if (kind === "rcpt") amountLabel = "المبلغ المستلم (" + name + ")";
  if (kind === "pay") amountLabel = "المبلغ المصروف" + (party ? " (" + name + ")" : "");

  return {
    partySection: PARTY_SECTION[kind],
    partyPicker:
      kind === "pay"
        ? "اختر مورد أو عميل، أو مصروف بدون حساب"
        : isSupplierSide(kind)
          ? "اختر المورد"
          : "اختر العميل",
    partyOptions: options,
    expenseOption: kind === "pay" ? EXPENSE_OPTION : "",
    noPartyText:
      kind === "pay" || options.length
        ? ""
        : isSupplierSide(kind)
          ? "ضيف مورد الأول من صفحة الموردين."
          : "ضيف عميل الأول من صفحة العملاء.",
    party,
    cur,
    symbol,
    balanceLine:
      party && ctx.seesBalances
        ? "رصيده دلوقتي: " + balanceText(before, cur) + " (حساب بال" + name + ")"
        : "",
    showLines: items && !!party,
    linesTitle: items ? (LINES_TITLE[kind] ?? "") : "بيانات السند",
    lineTotals: form.lines.map(
      (line) => "إجمالي الصنف: " + money(readNumber(line.q) * readNumber(line.p), symbol),
    ),
    lines,
    warehouseLabel:
      isStockKind(kind) && ctx.warehouses.length > 1
        ? isInbound(kind)
          ? "المخزن اللي هيدخله الصنف"
          : "المخزن اللي هيطلع منه الصنف"
        : "",
    hintHeading: isInbound(kind) ? "هتتضاف للمخزن تلقائيا:" : "هتتخصم من المخزن تلقائيا:",
    hint,
    discountLabel: items ? "خصم (" + name + ") اختياري" : "",
    discountError,
    vatLabel: items && ctx.vatRate > 0 ? "ضريبة القيمة المضافة " + ctx.vatRate + "%" : "",
    vatOn: "أضف " + ctx.vatRate + "%",
    rate,
    paidLabel,
    amountLabel,
    showRecipient: kind === "pay" && !party,
    boxLabel,
    boxOptions,
    boxRequired,
    noBoxText,
    totals,
    total,
    paid,
    balanceBefore: party ? before : 0,
    balanceAfter: after,
    showAppointment,
    blockMessage,
    blocked,
    panel,
    note: NOTES[kind] ?? "",
    saveCaption: SAVE_CAPTION[kind],
    canSave,
  };
}

export interface Issue {
  readonly draft: DocumentDraft;
  readonly boxId: string;
  readonly appointment: Appointment | null;
}

/** The draft a complete form issues; null while it may not be saved. */
export function draftOf(
  form: DocForm,
  ctx: EditorContext,
  today: string = todayDate(),
): Issue | null {
  const view = editorView(form, ctx);
  if (!view.canSave) return null;
  const kind = form.kind;
  const items = isItemKind(kind);
  const party = view.party;
  const wh = ctx.warehouses.some((w) => w.id === form.wh) ? form.wh : MAIN_WAREHOUSE;
  const ph = party?.ph?.trim();
  const draft: DocumentDraft = {
    kind,
    d: form.date.trim() || today,
    ...(isStockKind(kind) && wh !== MAIN_WAREHOUSE ? { wh } : {}),
    pid: party?.id ?? "",
    pn: party?.name ?? form.recipient.trim(),
    ...(ph ? { ph } : {}),
    cur: view.cur,
    lines: items ? view.lines : [],
    disc: items ? readDiscount(readNumber(form.disc)) : 0,
    vr: view.rate,
    paid: view.paid,
    note: form.note.trim(),
    total: view.total,
    bb: party ? view.balanceBefore : 0,
    ba: party ? view.balanceAfter : 0,
  };
  const boxId = kind === "qt" ? "" : view.boxOptions.some((b) => b.id === form.box) ? form.box : "";
  const passed = view.showAppointment && form.appointment?.value ? form.appointment.value : null;
  const appointment = passed
    ? { ...passed, amt: passed.amt > 0 ? passed.amt : round2(view.total - view.paid) }
    : null;
  return { draft, boxId, appointment };
}

// ---- Conversions ----

export interface Conversion {
  readonly kind: DocKind;
  readonly label: string;
}

/** The conversion a document offers on its view, if any. */
export function conversionOf(doc: Pick<DocumentRecord, "kind">): Conversion | null {
  if (doc.kind === "qt") return { kind: "inv", label: "حوّل لفاتورة بيع" };
  if (doc.kind === "inv") return { kind: "sret", label: "عمل مرتجع مبيعات على الفاتورة دي" };
  if (doc.kind === "pinv") return { kind: "pret", label: "عمل مرتجع مشتريات على الفاتورة دي" };
  return null;
}

/**
 * The form a conversion opens: the same party, lines (with their stock links), discount and
 * tax switch; the note, paid amount and box start empty. The source stays as it is.
 */
export function convertedForm(
  doc: DocumentRecord,
  kind: DocKind,
  today: string = todayDate(),
): DocForm {
  return {
    ...emptyForm(kind, today),
    pid: doc.pid,
    lines: doc.lines.length
      ? doc.lines.map((line) => ({
          n: line.n,
          q: String(line.q),
          p: String(line.p),
          ...(line.id ? { id: line.id } : {}),
        }))
      : [EMPTY_LINE],
    disc: doc.disc > 0 ? String(doc.disc) : "",
    vat: doc.vr > 0,
    ...(doc.wh ? { wh: doc.wh } : {}),
  };
}

// ---- Line editing ----

/** Typing a name drops the line's stock link. */
export function withLineName(form: DocForm, index: number, n: string): DocForm {
  return {
    ...form,
    lines: form.lines.map((line, i) => (i === index ? { n, q: line.q, p: line.p } : line)),
  };
}

export function withLineField(
  form: DocForm,
  index: number,
  field: "q" | "p",
  value: string,
): DocForm {
  return {
    ...form,
    lines: form.lines.map((line, i) => (i === index ? { ...line, [field]: value } : line)),
  };
}

/**
 * Picking a suggestion links the item and fills the quantity 1 and, on the sales side, the
 * item's sale price, each only when empty.
 */
export function withLineItem(form: DocForm, index: number, item: Item): DocForm {
  const price = isSalesSide(form.kind) && item.sp ? String(item.sp) : "";
  return {
    ...form,
    lines: form.lines.map((line, i) =>
      i === index
        ? {
            n: item.name,
            q: line.q.trim() ? line.q : "1",
            p: line.p.trim() ? line.p : price,
            id: item.id,
          }
        : line,
    ),
  };
}

/** The stock picker appends a line for the item (an empty first line is taken instead). */
export function withPickedItem(form: DocForm, item: Item): DocForm {
  const price = !isSupplierSide(form.kind) && item.sp ? String(item.sp) : "";
  const line: FormLine = { n: item.name, q: "1", p: price, id: item.id };
  const only = form.lines.length === 1 && !form.lines[0]!.n.trim() ? [] : form.lines;
  return { ...form, lines: [...only, line] };
}

export function withNewLine(form: DocForm): DocForm {
  return { ...form, lines: [...form.lines, EMPTY_LINE] };
}

export function withoutLine(form: DocForm, index: number): DocForm {
  if (form.lines.length <= 1) return form;
  return { ...form, lines: form.lines.filter((_, i) => i !== index) };
}
