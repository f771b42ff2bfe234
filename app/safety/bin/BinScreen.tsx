// The recycle bin screen: search, kind chips, cards with the days left and "استرجاع".
import { useEffect, useMemo, useState } from "react";
import { useRecordSet } from "../../core/records/shared";
import { useNavigate } from "../../core/shell/context";
import { registerMainScreenHook } from "../../core/shell/mainScreenParts";
import { registerScreen } from "../../core/shell/screens";
import { Button } from "../../core/ui/Button";
import { Card } from "../../core/ui/Card";
import { toast } from "../../core/ui/toast";
import { searchKey } from "../../core/values";
import { type BinEntry, binEntries, binKindLabel, daysLeft, retentionDays } from "./bin";
import { binDays, pruneBin, startBinCapture } from "./binCapture";
import { binSet } from "./binSets";
import { restoreEntry } from "./restore";
import { registerScreenPlaces } from "../../core/search/screenSearch";

export const EMPTY_BIN = "السلة فاضية. أي حاجة تمسحها هتلاقيها هنا.";
const FIRST_PAGE = 30;
const MORE = 60;

function localTime(at: number): string {
  const moment = new Date(at);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${moment.getDate()}/${moment.getMonth() + 1}/${moment.getFullYear()} ${pad(moment.getHours())}:${pad(moment.getMinutes())}`;
}

function BinCard({ entry, days, now }: { entry: BinEntry; days: number; now: number }) {
  const [problem, setProblem] = useState("");
  const left = daysLeft(entry, days, now);
  return (
    <li className="rounded-xl border border-line bg-card p-4" data-testid="bin-card">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="font-semibold" data-testid="bin-label" data-nolang="">
            {entry.label}
          </p>
          <p className="mt-1 text-sm text-mute">
            <span className="rounded-full bg-kv-l px-2 py-0.5 text-kv-d">
              {binKindLabel(entry.kind)}
            </span>{" "}
            اتمسح {localTime(entry.at)}
          </p>
          {entry.why && (
            <p className="mt-1 text-sm">
              السبب: <span data-nolang="">{entry.why}</span>
            </p>
          )}
          <p
            className={
              left <= 7 ? "mt-1 text-sm font-semibold text-red-700" : "mt-1 text-sm text-mute"
            }
          >
            باقي {left} يوم قبل المسح النهائي
          </p>
        </div>
        <Button
          size="sm"
          variant="primary"
          onClick={() => {
            const failed = restoreEntry(entry.id);
            setProblem(failed);
            if (!failed) toast("تم الاسترجاع: " + entry.label, 3000);
          }}
        >
          استرجاع
        </Button>
      </div>
      {problem && (
        <p className="mt-2 text-sm font-semibold text-red-700" role="alert" data-testid="bin-error">
          {problem}
        </p>
      )}
    </li>
  );
}

export function BinScreen() {
  const bin = binEntries(useRecordSet(binSet));
  const navigate = useNavigate();
  const [query, setQuery] = useState("");
  const [kind, setKind] = useState("");
  const [shown, setShown] = useState(FIRST_PAGE);
  const days = retentionDays(binDays());
  const [now] = useState(() => Date.now());
  useEffect(() => pruneBin(), []);
  const kinds = useMemo(() => [...new Set(bin.map((entry) => entry.kind))], [bin]);
  const key = searchKey(query);
  const matching = bin.filter(
    (entry) =>
      (!kind || entry.kind === kind) &&
      (!key || searchKey(entry.label + " " + entry.why).includes(key)),
  );
  const choose = (next: string) => {
    setKind(next);
    setShown(FIRST_PAGE);
  };
  return (
    <div className="flex flex-col gap-4" data-testid="bin-screen">
      <Card title="سلة المحذوفات">
        <p className="leading-7">
          أي حاجة تتمسح بتنزل هنا وتفضل <b>{days} يوم</b>. تقدر ترجعها في أي وقت خلال المدة. بعد{" "}
          {days} يوم بتتمسح نهائي لوحدها، الأقدم الأول. السلة بتتحفظ في النسخة الاحتياطية كمان. عدد
          العناصر: {bin.length}
        </p>
        <input
          className="mt-4 h-10 w-full rounded-lg border border-line bg-card px-3"
          placeholder="ابحث في السلة"
          aria-label="ابحث في السلة"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setShown(FIRST_PAGE);
          }}
        />
        {kinds.length > 1 && (
          <div className="mt-3 flex flex-wrap gap-2">
            {["", ...kinds].map((k) => (
              <button
                key={k || "all"}
                type="button"
                aria-pressed={kind === k}
                onClick={() => choose(k)}
                className={
                  kind === k
                    ? "rounded-full bg-kv px-3 py-1 text-sm text-white"
                    : "rounded-full border border-line px-3 py-1 text-sm"
                }
              >
                {k ? binKindLabel(k) : "الكل"}
              </button>
            ))}
          </div>
        )}
      </Card>
      <Card title={`المحذوفات (${matching.length})`}>
        {bin.length === 0 ? (
          <p className="text-mute">{EMPTY_BIN}</p>
        ) : (
          <ul className="flex flex-col gap-3">
            {matching.slice(0, shown).map((entry) => (
              <BinCard key={entry.id} entry={entry} days={days} now={now} />
            ))}
          </ul>
        )}
        <div className="mt-4 flex flex-wrap gap-3">
          {matching.length > shown && (
            <Button onClick={() => setShown((n) => n + MORE)}>اعرض أكتر</Button>
          )}
          <button
            type="button"
            className="text-sm text-kv underline"
            onClick={() => navigate("aud")}
          >
            شوف سجل الحذف
          </button>
        </div>
      </Card>
    </div>
  );
}

registerScreen("bin", BinScreen);
registerScreenPlaces("bin", { keywords: "محذوفات سلة استرجاع" });
registerMainScreenHook(startBinCapture);
