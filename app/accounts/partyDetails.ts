// The party details form: what it shows for a party and the party it saves.
import type { Party, SafetyClass } from "./records";

export const NOT_RECORDED = "غير مسجل";

export const SWIFT_NOTE =
  "كود السويفت عادة 8 أو 11 حرف/رقم. تأكد منه قبل أي تحويل. هيتحفظ زي ما كتبته.";

export const CURRENCY_CHANGE_NOTE =
  "تغيير العملة لا يحوّل المبالغ. الأرقام الحالية هتفضل زي ما هي وتتقرأ بالعملة الجديدة.";

export const SAFETY_OPTIONS: readonly {
  readonly value: SafetyClass | "";
  readonly label: string;
}[] = [
  { value: "", label: "غير مصنف" },
  { value: "w", label: "قائمة بيضاء (موثوق)" },
  { value: "y", label: "تحت المراقبة" },
  { value: "r", label: "قائمة حمراء (خطر)" },
];

/** The form's fields as typed. */
export interface DetailsForm {
  readonly name: string;
  readonly ph: string;
  readonly biz: string;
  readonly bk: string;
  readonly bank: string;
  readonly swift: string;
  readonly nt: string;
  readonly warn: string;
  readonly trust: SafetyClass | "";
  readonly wsrc: string;
  readonly cur: string;
}

export function detailsFormOf(party: Party): DetailsForm {
  return {
    name: party.name,
    ph: party.ph ?? "",
    biz: party.biz ?? "",
    bk: party.bk ?? "",
    bank: party.bank ?? "",
    swift: party.swift ?? "",
    nt: party.nt ?? "",
    warn: party.warn ?? "",
    trust: party.trust ?? "",
    wsrc: party.wsrc ?? "",
    cur: party.cur,
  };
}

/** A SWIFT/BIC as stored: upper-case Latin letters and digits only. */
export function swiftCode(typed: string): string {
  return typed.toUpperCase().replace(/[^A-Z0-9]/g, "");
}

const SWIFT_PATTERN = /^[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?$/;

/** Whether a typed SWIFT deserves the note: something typed that is not a usual code. */
export function swiftNeedsNote(typed: string): boolean {
  if (typed.trim() === "") return false;
  return !SWIFT_PATTERN.test(swiftCode(typed));
}

/** A bank account number or IBAN as stored: trimmed, runs of spaces reduced to one. */
export function bankAccountText(typed: string): string {
  return typed.trim().replace(/\s+/g, " ");
}

/** The source field matters only while a warning or a class is set. */
export function showsSource(form: DetailsForm): boolean {
  return form.warn.trim() !== "" || form.trust !== "";
}

/** Changing the currency of an account that has entries does not convert its amounts. */
export function currencyChangeNote(party: Party, cur: string): string {
  return cur !== party.cur && party.e.length > 0 ? CURRENCY_CHANGE_NOTE : "";
}

export function canSaveDetails(form: DetailsForm): boolean {
  return form.name.trim() !== "";
}

type Optional = "ph" | "biz" | "bk" | "bank" | "swift" | "nt" | "warn" | "wsrc";

/**
 * The party saved from the form, or null without a name. Empty optional fields are left
 * out; the warning level follows the class, and the warning date is set once (today) and
 * kept only while a warning or class is set. Entries and everything else stay as they were.
 */
export function savedDetails(party: Party, form: DetailsForm, today: string): Party | null {
  const name = form.name.trim();
  if (!name) return null;
  const next: Record<string, unknown> = { ...party, name, cur: form.cur || party.cur };
  const typed: Record<Optional, string> = {
    ph: form.ph.trim(),
    biz: form.biz.trim(),
    bk: form.bk.trim(),
    bank: bankAccountText(form.bank),
    swift: swiftCode(form.swift),
    nt: form.nt.trim(),
    warn: form.warn.trim(),
    wsrc: form.wsrc.trim(),
  };
  for (const [key, value] of Object.entries(typed)) {
    if (value) next[key] = value;
    else delete next[key];
  }
  if (form.trust) next.trust = form.trust;
  else delete next.trust;
  next.wlv = form.trust === "y" ? "y" : "r";
  if (typed.warn || form.trust) next.wdt = party.wdt || today;
  else delete next.wdt;
  return next as unknown as Party;
}

/** The activity sentence of a saved details form. */
export function detailsActivityText(party: Party): string {
  return `تعديل بيانات حساب: ${party.name}`;
}

export interface ContactRow {
  readonly label: string;
  /** The recorded value, or "غير مسجل". */
  readonly text: string;
  /** Whether the row offers "نسخ" (only for a recorded account number or SWIFT). */
  readonly copy: boolean;
}

/** The rows of "خانة الاتصال". */
export function contactRows(party: Party): ContactRow[] {
  const row = (label: string, value: string | undefined, copyable = false): ContactRow => {
    const text = value?.trim() ?? "";
    return { label, text: text || NOT_RECORDED, copy: copyable && text !== "" };
  };
  return [
    row("رقم الموبايل", party.ph),
    row("النشاط", party.biz),
    row("البنك", party.bk),
    row("رقم الحساب", party.bank, true),
    row("SWIFT", party.swift, true),
  ];
}
