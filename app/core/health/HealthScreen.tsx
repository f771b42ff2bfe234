// The health screen "hc": the data checks on demand with their findings, the state of the
// stored data, the repair log with undo, and the errors the shell captured.
import { useState, useSyncExternalStore } from "react";
import { interfaceLocale } from "../appearance/locale";
import { useRecordSet } from "../records/shared";
import { useNavigate } from "../shell/context";
import { registerMainScreenHook } from "../shell/mainScreenParts";
import { canOpen, openRecord } from "../shell/openers";
import { registerScreen } from "../shell/screens";
import { verifyAll, verifyText } from "../store";
import { Button } from "../ui/Button";
import { Callout } from "../ui/Callout";
import { Card } from "../ui/Card";
import { toast } from "../ui/toast";
import { ErrorLogSection } from "./ErrorLogSection";
import { type Finding, SEVERITY_LABELS } from "./checks";
import {
  type RepairRecord,
  currentFindings,
  fixLogSet,
  lastScan,
  lastScanSet,
  repairEmpty,
  runScan,
  subscribeFindings,
  undoRepair,
} from "./run";
import { storeCheckMessages } from "./sources";
import { useDailyScan } from "./useDailyScan";
import { place, registerScreenPlaces } from "../search/screenSearch";

export const HEALTH_NOTE =
  "بيفحص كل بياناتك مرة واحدة ويقولك فين المشاكل وإزاي تصلحها بالعربي البسيط. بيشتغل لوحده مرة كل يوم عند فتح البرنامج، وتقدر تفحص دلوقتي.";
export const SCAN_ACTION = "افحص كل البيانات دلوقتي";
export const SCANNING = "بيفحص...";
export const REPAIR_ACTION = "احذف الحركات الفاضية";
export const UNDO_ACTION = "رجّعهم";
export const STORE_LINE = "سلامة التخزين:";
const SHOWN_REPAIRS = 5;

function timeText(t: number): string {
  return new Date(t).toLocaleString(interfaceLocale(), { dateStyle: "short", timeStyle: "short" });
}

function FindingCard({ finding }: { finding: Finding }) {
  const navigate = useNavigate();
  const tone = finding.sev === "bad" ? "error" : "warn";
  return (
    <li data-testid={"finding-" + finding.id}>
      <Callout tone={tone} title={finding.title}>
        <p>
          <span className="ml-2 rounded-md bg-card px-2 py-0.5 text-xs font-bold">
            {SEVERITY_LABELS[finding.sev]}
          </span>
          {finding.why}
        </p>
        <p className="mt-1">
          <b>الحل:</b> {finding.how}
        </p>
        {finding.items.length > 0 && (
          <ul className="mt-2 flex flex-col gap-1">
            {finding.items.map((item, i) => (
              <li key={i} className="flex flex-wrap items-center gap-2 text-sm">
                <span data-nolang="">{item.t}</span>
                {item.v && <span className="text-mute">{item.v}</span>}
                {item.pid && canOpen("party") && (
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => openRecord("party", item.pid!, navigate)}
                  >
                    افتح
                  </Button>
                )}
              </li>
            ))}
          </ul>
        )}
        {finding.fix === "empty" && (
          <div className="mt-3">
            <Button size="sm" onClick={() => toast(repairEmpty())}>
              {REPAIR_ACTION}
            </Button>
          </div>
        )}
      </Callout>
    </li>
  );
}

function RepairLog() {
  const stored = useRecordSet(fixLogSet);
  const records: readonly RepairRecord[] = Array.isArray(stored) ? stored : [];
  if (records.length === 0) return null;
  return (
    <Card title="إصلاحات اتعملت (تقدر تتراجع)">
      <ul className="flex flex-col gap-2" data-testid="repair-log">
        {records.slice(0, SHOWN_REPAIRS).map((record) => (
          <li key={record.id} className="flex items-center justify-between gap-3">
            <span>
              {timeText(record.at)}: اتحذفت {record.rows.length} حركة فاضية
            </span>
            <Button size="sm" variant="secondary" onClick={() => toast(undoRepair(record.id))}>
              {UNDO_ACTION}
            </Button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

async function storeLine(): Promise<string> {
  try {
    return verifyText(await verifyAll());
  } catch {
    return verifyText(null);
  }
}

export function HealthScreen() {
  const findings = useSyncExternalStore(subscribeFindings, currentFindings, currentFindings);
  useRecordSet(lastScanSet);
  const { last, n } = lastScan();
  const count = findings === null ? n : findings.length;
  const [busy, setBusy] = useState(false);
  const [store, setStore] = useState("");
  const [storeNotes, setStoreNotes] = useState<string[]>([]);
  const check = () => {
    setBusy(true);
    // Let the button show that it works before the scan holds the page.
    setTimeout(() => {
      runScan();
      void Promise.all([storeLine(), storeCheckMessages()]).then(([text, notes]) => {
        setStore(text);
        setStoreNotes(notes);
        setBusy(false);
      });
    }, 0);
  };
  return (
    <div className="flex flex-col gap-5" data-testid="health-screen">
      <Card title="فحص البيانات">
        <p className="text-ink">{HEALTH_NOTE}</p>
        <div className="mt-3 flex flex-wrap items-center gap-3">
          <Button onClick={check} disabled={busy}>
            {busy ? SCANNING : SCAN_ACTION}
          </Button>
          {last > 0 && (
            <span className="text-sm text-mute" data-testid="last-scan">
              آخر فحص: {timeText(last)} · {count > 0 ? `${count} ملاحظة` : "مفيش مشاكل"}
            </span>
          )}
        </div>
        {store && (
          <p className="mt-3 text-sm text-ink" data-testid="store-integrity">
            {STORE_LINE} {store}
          </p>
        )}
        {storeNotes.map((note) => (
          <Callout key={note} tone="error" className="mt-3">
            {note}
          </Callout>
        ))}
      </Card>
      {findings !== null && findings.length === 0 && (
        <Callout tone="ok" title="سليم">
          كل الفحوصات عدّت من غير مشاكل.
        </Callout>
      )}
      {findings !== null && findings.length > 0 && (
        <Card title={`الملاحظات (${findings.length})`}>
          <ul className="flex flex-col gap-3">
            {findings.map((finding) => (
              <FindingCard key={finding.id} finding={finding} />
            ))}
          </ul>
        </Card>
      )}
      <RepairLog />
      <ErrorLogSection />
    </div>
  );
}

registerScreen("hc", HealthScreen);
registerScreenPlaces("hc", {
  keywords: "فحص صحة مشاكل أخطاء",
  rows: [
    place("أخطاء البرنامج", "خطأ أخطاء مشكلة عطل", "hc", "أخطاء حصلت في البرنامج", "مركز الفحص"),
  ],
});
registerMainScreenHook(useDailyScan);
