// The appointment a document or a ledger entry may carry: switched on, it becomes a due in
// the appointments book. The caller creates the due from the value when it posts.
import { dayOf, dayText, readDueDate, readNumber, recordId, round2 } from "../core/values";
import { type Due, type DueDir, validTime } from "./dues";

export interface Appointment {
  readonly on: boolean;
  readonly date: string;
  readonly time: string;
  /** Reminder lead in minutes: 0, 60 or 1440. */
  readonly pre: number;
  /** Empty takes the remaining amount the caller passes. */
  readonly amt: string;
  readonly phone: string;
}

export const APPOINTMENT_OFF: Appointment = {
  on: false,
  date: "",
  time: "",
  pre: 0,
  amt: "",
  phone: "",
};

export const DATE_NOT_READ = "التاريخ مش مفهوم. اكتبه زي 5/12 أو 5/12/2026.";

export function dateReads(value: Appointment, now: Date = new Date()): boolean {
  return readDueDate(value.date.trim(), now) !== null;
}

/** Valid when off, or when the date reads and the amount is empty or above 0. */
export function appointmentValid(value: Appointment, now: Date = new Date()): boolean {
  if (!value.on) return true;
  return dateReads(value, now) && (!value.amt.trim() || readNumber(value.amt) > 0);
}

/** The quick dates: a week, 15 days and a month ahead, and the month's last day. */
export function quickDates(now: Date = new Date()): readonly { label: string; date: string }[] {
  const today = dayOf(now);
  const monthEnd = new Date(now.getFullYear(), now.getMonth() + 1, 0);
  return [
    { label: "بعد أسبوع", date: dayText(today + 7) },
    { label: "بعد 15 يوم", date: dayText(today + 15) },
    { label: "بعد شهر", date: dayText(today + 30) },
    { label: "آخر الشهر", date: dayText(dayOf(monthEnd)) },
  ];
}

export interface AppointmentSource {
  readonly party: string;
  readonly dir: DueDir;
  /** The remaining amount, taken when the widget's amount is empty. */
  readonly amt: number;
  readonly cur: string;
  readonly note: string;
  readonly ref?: string;
}

/** The due record an appointment makes, or null when it is off or not valid. */
export function appointmentDue(
  value: Appointment,
  source: AppointmentSource,
  now: Date = new Date(),
): Due | null {
  if (!value.on || !appointmentValid(value, now)) return null;
  const amt = round2(value.amt.trim() ? readNumber(value.amt) : source.amt);
  if (!(amt > 0)) return null;
  return {
    id: recordId("d", now.getTime()),
    party: source.party,
    dir: source.dir,
    amt,
    cur: source.cur,
    due: value.date.trim(),
    note: source.note,
    st: "p",
    ts: now.getTime(),
    ...(validTime(value.time) ? { tm: value.time.trim() } : {}),
    ...(value.pre > 0 ? { pre: value.pre } : {}),
    ...(source.ref ? { ref: source.ref } : {}),
  };
}
