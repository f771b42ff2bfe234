// "بيانات العميل" / "بيانات المورد": the account's contact block with copy, call and WhatsApp,
// and the form that edits the account's details and safety class.
import { useState } from "react";
import { log } from "../../core/activity/log";
import { Button, Card, Dialog, Field, Select, TextArea, TextInput, toast } from "../../core/ui";
import { currencyName, currencyTables } from "../currency";
import { todayDate } from "../dates";
import {
  SAFETY_OPTIONS,
  SWIFT_NOTE,
  canSaveDetails,
  contactRows,
  currencyChangeNote,
  detailsActivityText,
  detailsFormOf,
  savedDetails,
  showsSource,
  swiftNeedsNote,
  type DetailsForm,
} from "../partyDetails";
import { phoneForLinks } from "../phone";
import { isSupplier, type Party, type SafetyClass } from "../records";
import type { LedgerActions } from "./useLedgerActions";

const linkClass =
  "inline-flex h-9 items-center rounded-lg border border-line px-3 text-sm font-semibold text-kv hover:bg-kv-l";

async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    toast("اتنسخ");
  } catch {
    toast("تعذر النسخ. انسخه يدويا.");
  }
}

function DetailsDialog({
  party,
  onClose,
  onSave,
}: {
  party: Party;
  onClose: () => void;
  onSave: (form: DetailsForm) => string;
}) {
  const [form, setForm] = useState(() => detailsFormOf(party));
  const set = (key: keyof DetailsForm, value: string) => setForm({ ...form, [key]: value });
  const text = (key: Exclude<keyof DetailsForm, "trust">, label: string, hint?: string) => (
    <Field label={label} hint={hint}>
      {({ id, describedBy }) => (
        <TextInput
          id={id}
          aria-describedby={describedBy}
          value={form[key]}
          onChange={(event) => set(key, event.target.value)}
        />
      )}
    </Field>
  );
  const options = currencyTables().options;
  const curOptions = options.some((o) => o.code === party.cur)
    ? options
    : [{ code: party.cur, label: currencyName(party.cur) }, ...options];
  const save = () => {
    if (!canSaveDetails(form)) return;
    if (onSave(form) === "") onClose();
  };
  return (
    <Dialog
      open
      onClose={onClose}
      title="تعديل بيانات الحساب والاتصال"
      footer={
        <>
          <Button variant="primary" disabled={!canSaveDetails(form)} onClick={save}>
            حفظ
          </Button>
          <Button variant="ghost" onClick={onClose}>
            إلغاء
          </Button>
        </>
      }
    >
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2" data-testid="details-form">
        {text("name", "الاسم")}
        {text("ph", "رقم الموبايل")}
        {text("biz", "النشاط / شغله إيه")}
        {text("bk", "اسم البنك")}
        {text("bank", "رقم الحساب البنكي / IBAN")}
        {text("swift", "كود السويفت (SWIFT/BIC)", swiftNeedsNote(form.swift) ? SWIFT_NOTE : "")}
        <Field label="ملاحظات" className="sm:col-span-2">
          {({ id }) => (
            <TextArea id={id} value={form.nt} onChange={(event) => set("nt", event.target.value)} />
          )}
        </Field>
        {text("warn", "ملاحظة تحذير (بتظهر قبل أي تعامل)")}
        <Field label="تصنيف الأمان">
          {({ id }) => (
            <Select
              id={id}
              value={form.trust}
              onChange={(event) =>
                setForm({ ...form, trust: event.target.value as SafetyClass | "" })
              }
            >
              {SAFETY_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
        {showsSource(form) && text("wsrc", "مصدر التحذير أو التصنيف")}
        <Field label="عملة الحساب" hint={currencyChangeNote(party, form.cur)}>
          {({ id, describedBy }) => (
            <Select
              id={id}
              aria-describedby={describedBy}
              value={form.cur}
              onChange={(event) => set("cur", event.target.value)}
            >
              {curOptions.map((option) => (
                <option key={option.code} value={option.code}>
                  {option.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
      </div>
    </Dialog>
  );
}

export function PartyDetailsCard({ party, actions }: { party: Party; actions: LedgerActions }) {
  const [editing, setEditing] = useState(false);
  const phone = phoneForLinks(party.ph);
  const save = (form: DetailsForm): string => {
    const saved = savedDetails(party, form, todayDate());
    if (!saved) return "اكتب الاسم";
    // The form's fields replace the current ones; entries added meanwhile are kept.
    const err = actions.changeParty(party.id, (current) => ({ ...saved, e: current.e }));
    if (!err) log(detailsActivityText(saved));
    return err;
  };
  return (
    <Card
      title={isSupplier(party) ? "بيانات المورد" : "بيانات العميل"}
      actions={
        <Button size="sm" variant="secondary" onClick={() => setEditing(true)}>
          تعديل بيانات الحساب والاتصال
        </Button>
      }
    >
      <div className="flex flex-col gap-3" data-testid="party-details">
        <div>
          <div className="font-bold" data-nolang="">
            {party.name}
          </div>
          <div className="text-sm text-mute">{`حساب بال${currencyName(party.cur)}`}</div>
          {party.nt && (
            <p className="mt-1 whitespace-pre-line" data-nolang="">
              {party.nt}
            </p>
          )}
        </div>
        <div className="rounded-xl border border-line px-4 py-3">
          <div className="mb-2 text-sm font-bold text-mute">خانة الاتصال</div>
          <dl className="grid grid-cols-[auto_1fr] items-center gap-x-4 gap-y-1.5">
            {contactRows(party).map((row) => (
              <div key={row.label} className="contents" data-testid="contact-row">
                <dt className="text-sm text-mute">{row.label}</dt>
                <dd className="flex items-center gap-2">
                  <span dir="auto">{row.text}</span>
                  {row.copy && (
                    <Button size="sm" variant="ghost" onClick={() => void copyText(row.text)}>
                      نسخ
                    </Button>
                  )}
                </dd>
              </div>
            ))}
          </dl>
          {phone && (
            <div className="mt-3 flex flex-wrap gap-2">
              <a className={linkClass} href={`tel:+${phone}`}>
                اتصال
              </a>
              <a
                className={linkClass}
                href={`https://wa.me/${phone}`}
                target="_blank"
                rel="noreferrer"
              >
                واتساب
              </a>
            </div>
          )}
        </div>
      </div>
      {editing && (
        <DetailsDialog
          key={party.id}
          party={party}
          onClose={() => setEditing(false)}
          onSave={save}
        />
      )}
    </Card>
  );
}
