// The dues' alerts on the dashboard: dues that came due (until dismissed), and customers
// whose collection date has come (also on the customers screen).
import { allParties, customersOf } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { useRecordSet } from "../core/records/shared";
import { useShell } from "../core/shell/context";
import { Button } from "../core/ui";
import { reminderQueue } from "./collection";
import { alertLines, needsRepeat, readDues } from "./dues";
import { duesSet, numberSetting, repeatSet } from "./duesSet";
import { dismissDueAlert, useDueAlertDismissed, useDueNow } from "./alerts";
import { useMinute } from "./useMinute";
import { useTerms } from "./ReminderCard";
import { registerSlotPanel } from "../core/shell/slots";
import { CUSTOMERS_TOP } from "../accounts/screens/slots";

export function DueAlert() {
  const { allowed, navigate } = useShell();
  const list = useDueNow();
  const dismissed = useDueAlertDismissed();
  const parties = allParties(useRecordSet(partiesSet));
  const interval = numberSetting(useRecordSet(repeatSet), 6);
  const now = useMinute();
  if (dismissed || !list.length || !allowed("due")) return null;
  const partyOf = (id: string) => parties.find((p) => p.id === id);
  const repeats = list.filter((d) => needsRepeat(d, partyOf(d.party)?.ph, interval, now)).length;
  const [title = "", ...rest] = alertLines(
    list,
    (id) => partyOf(id)?.name ?? "محذوف",
    repeats,
    new Date(now),
  );
  return (
    <div
      className="flex flex-col gap-2 rounded-2xl border border-amber-300 bg-amber-50 px-5 py-3"
      data-testid="due-alert"
      role="alert"
    >
      <strong>{title}</strong>
      {rest.map((line) => (
        <span key={line} className="num text-sm">
          {line}
        </span>
      ))}
      <div className="flex gap-2">
        <Button
          size="sm"
          variant="primary"
          onClick={() => {
            dismissDueAlert();
            navigate("due");
          }}
        >
          فتح دفتر المواعيد
        </Button>
        <Button size="sm" onClick={dismissDueAlert}>
          تجاهل
        </Button>
      </div>
    </div>
  );
}

export function CollectionBanner() {
  const { allowed, navigate } = useShell();
  const { ct } = useTerms();
  const parties = customersOf(allParties(useRecordSet(partiesSet)));
  const dues = readDues(useRecordSet(duesSet));
  const now = useMinute();
  const count = reminderQueue(parties, ct, dues, new Date(now)).length;
  if (!count || !allowed("coll")) return null;
  return (
    <button
      type="button"
      onClick={() => navigate("coll")}
      className="flex w-full flex-col items-start rounded-2xl border border-kv/25 bg-kv-l px-5 py-3 text-start transition-colors hover:bg-kv-l/70"
      data-testid="coll-banner"
    >
      <span className="font-bold text-ink">{count + " عميل موعد تحصيلهم جه"}</span>
      <span className="text-sm text-mute">افتح وابعت تذكير واتساب بضغطة</span>
    </button>
  );
}

registerSlotPanel(CUSTOMERS_TOP, 1, CollectionBanner);
