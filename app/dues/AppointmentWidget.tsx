// The appointment control of the ledger entry form and the document editor: a button while
// off; on, the date with quick picks, time, amount, reminder lead and the customer's phone.
import { currencySymbol } from "../accounts/currency";
import { Button, Field, NumberInput, Select, TextInput } from "../core/ui";
import { moneyText } from "../core/values";
import {
  APPOINTMENT_OFF,
  type Appointment,
  DATE_NOT_READ,
  dateReads,
  quickDates,
} from "./appointmentValue";
import { type DueDir, LEADS, validTime } from "./dues";

export interface AppointmentWidgetProps {
  readonly value: Appointment;
  readonly onChange: (value: Appointment) => void;
  /** The remaining amount an empty amount field stands for. */
  readonly defaultAmount: number;
  /** The party's stored phone; without one the widget asks for it. */
  readonly partyPhone?: string;
  /** "out" when the business pays; collecting by default. */
  readonly dir?: DueDir;
  /** Currency code of the amount. */
  readonly cur?: string;
}

export function AppointmentWidget({
  value,
  onChange,
  defaultAmount,
  partyPhone,
  dir = "in",
  cur = "EGP",
}: AppointmentWidgetProps) {
  const word = dir === "out" ? "سداد" : "تحصيل";
  const set = (change: Partial<Appointment>) => onChange({ ...value, ...change });
  if (!value.on) {
    return (
      <div className="flex flex-col gap-1" data-testid="appointment">
        <Button
          type="button"
          size="sm"
          className="self-start"
          data-testid="appointment-on"
          onClick={() => set({ on: true })}
        >
          {"+ ميعاد " + word + " (تاريخ وساعة)"}
        </Button>
        <p className="text-sm text-mute">بيتسجل في مواعيد التحصيل وبيظبط منبه الموبايل لوحده.</p>
      </div>
    );
  }
  const phone = (partyPhone ?? "").trim();
  const unread = value.date.trim() !== "" && !dateReads(value);
  return (
    <div
      className="flex flex-col gap-3 rounded-xl border border-line p-3"
      data-testid="appointment"
    >
      <div className="flex flex-wrap items-center justify-between gap-2">
        <strong>{"ميعاد " + word}</strong>
        <Button type="button" size="sm" variant="ghost" onClick={() => onChange(APPOINTMENT_OFF)}>
          إلغاء الميعاد
        </Button>
      </div>
      <div className="flex flex-wrap gap-2">
        {quickDates().map((q) => (
          <Button key={q.label} type="button" size="sm" onClick={() => set({ date: q.date })}>
            {q.label}
          </Button>
        ))}
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label={"تاريخ ال" + word} error={unread ? DATE_NOT_READ : undefined}>
          {({ id, describedBy, invalid }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              aria-describedby={describedBy}
              aria-invalid={invalid || undefined}
              placeholder="مثال 5/12 أو 5/12/2026"
              data-testid="appointment-date"
              value={value.date}
              onChange={(e) => set({ date: e.target.value })}
            />
          )}
        </Field>
        <Field label="الساعة">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              placeholder="14:30"
              value={value.time}
              onChange={(e) => set({ time: e.target.value })}
            />
          )}
        </Field>
        <Field
          label={
            "المبلغ (" +
            currencySymbol(cur) +
            ") - لو سبته فاضي هياخد الباقي: " +
            moneyText(defaultAmount)
          }
        >
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="appointment-amount"
              value={value.amt}
              onChange={(e) => set({ amt: e.target.value })}
            />
          )}
        </Field>
        <Field label="تذكير قبل الموعد">
          {({ id }) => (
            <Select
              id={id}
              value={String(value.pre)}
              onChange={(e) => set({ pre: Number(e.target.value) })}
            >
              {LEADS.map((l) => (
                <option key={l.v} value={l.v}>
                  {l.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
      </div>
      {phone ? (
        <p className="text-sm text-mute" data-nolang="">
          {"الموبايل من الحساب: " + phone + ". الرسالة للعميل بتتبعت بضغطتك من شاشة المواعيد."}
        </p>
      ) : (
        <Field label="موبايل العميل (مش مسجل. هيتحفظ في الحساب)">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              data-testid="appointment-phone"
              value={value.phone}
              onChange={(e) => set({ phone: e.target.value })}
            />
          )}
        </Field>
      )}
      {!validTime(value.time) && (
        <p className="text-sm text-mute">
          من غير ساعة هيتنبه الساعة العامة المظبوطة في إعدادات المواعيد.
        </p>
      )}
    </div>
  );
}
