// The customer's ledger page: the reminder card when a reminder is due, else the collection
// date with what will happen, and the switch that leaves the customer out of reminders.
import { isSupplier, type Party } from "../accounts/records";
import { useRecordSet } from "../core/records/shared";
import { Button, Card, toast } from "../core/ui";
import { collectionDate, ledgerLines, reminderDue, withExcluded } from "./collection";
import { readDues } from "./dues";
import { changeTerms, duesSet } from "./duesSet";
import { useMinute } from "./useMinute";
import { ReminderCard, useTerms } from "./ReminderCard";
import { registerSlotPanel } from "../core/shell/slots";
import { LEDGER_PARTY } from "../accounts/screens/slots";

export function LedgerReminder({ party }: { party: Party }) {
  const today = new Date(useMinute());
  const dues = readDues(useRecordSet(duesSet));
  const { ct } = useTerms();
  if (isSupplier(party)) return null;
  const due = reminderDue(party, ct, dues, today);
  if (due) {
    return (
      <Card title="تذكير التحصيل">
        <ReminderCard key={party.id} party={party} date={due} />
      </Card>
    );
  }
  const date = collectionDate(party, ct, dues, today);
  if (!date) return null;
  const { line, note } = ledgerLines(party, ct, date);
  const excluded = !!ct.no?.[party.id];
  return (
    <Card>
      <div className="flex flex-col gap-2" data-testid="ledger-collection">
        <strong className="num">{line}</strong>
        <p className="text-sm text-mute">{note}</p>
        <Button
          size="sm"
          className="self-start"
          onClick={() => toast(changeTerms((c) => withExcluded(c, party.id, !excluded)))}
        >
          {excluded ? "شغّل التذكير" : "بلاش تذكير للعميل ده"}
        </Button>
      </div>
    </Card>
  );
}

registerSlotPanel(LEDGER_PARTY, 2, LedgerReminder);
