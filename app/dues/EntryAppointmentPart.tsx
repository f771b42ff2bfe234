// The ledger entry form's appointment: a goods entry may make a due in the appointments book,
// posted with the entry.
import { registerEntryPart, type EntryPartProps } from "../accounts/screens/entryParts";
import {
  APPOINTMENT_OFF,
  type Appointment,
  AppointmentWidget,
  appointmentDue,
  appointmentValid,
} from "./appointment";

function EntryAppointmentPart({ party, draft, value, onChange }: EntryPartProps<Appointment>) {
  if (!draft.goods) return null;
  return (
    <AppointmentWidget
      value={value}
      onChange={onChange}
      defaultAmount={draft.amount}
      partyPhone={party.ph}
      dir={draft.type === "sale" ? "in" : "out"}
      cur={party.cur}
    />
  );
}

registerEntryPart<Appointment>({
  key: "appointment",
  rank: 3,
  place: "after",
  initial: APPOINTMENT_OFF,
  Part: EntryAppointmentPart,
  valid: (value, draft) => !draft.goods || appointmentValid(value),
  extra: (value, { party, entry, draft }) => {
    const due = draft.goods
      ? appointmentDue(value, {
          party: party.id,
          dir: entry.db > 0 ? "in" : "out",
          amt: draft.amount,
          cur: party.cur,
          note: "عن حركة: " + entry.t,
          ref: entry.id,
        })
      : null;
    return due ? { due, phone: value.phone } : {};
  },
});
