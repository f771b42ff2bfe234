// The exchange-rate screen "rates": the latest figures, the online rates that are stored only
// once the user confirms them, manual entry and the history. Records are only appended here.
import { useEffect, useMemo, useRef, useState } from "react";
import { useRecordSet } from "../core/records/shared";
import { ratesSet } from "./ratesSet";
import { toast } from "../core/ui/toast";
import { registerScreen } from "../core/shell/screens";
import { Button } from "../core/ui/Button";
import { Callout } from "../core/ui/Callout";
import { Card } from "../core/ui/Card";
import { Field, NumberInput, TextInput } from "../core/ui/Field";
import { currencyName, userCurrencyCodes } from "./currency";
import { FlashLine } from "./FlashLine";
import { fetchOnlineRates } from "./rateFetch";
import {
  appendRate,
  canSaveManualRate,
  latestRate,
  manualRateRecord,
  onlineRateRecord,
  type ManualRateForm,
  type OnlineRates,
  type RateRecord,
} from "./rates";
import {
  HISTORY_TITLE,
  NO_RATES_TEXT,
  ONLINE_ACTION,
  ONLINE_BUSY,
  ONLINE_CONFIRM,
  ONLINE_RULE_NOTE,
  ONLINE_TITLE,
  RATES_INTRO,
  historyLines,
  onlineFigures,
  rateFigure,
  readRateRecords,
  REFERENCE_NOTE_START,
  sourceName,
  sourceTimeText,
} from "./ratesView";
import { rateServiceBase } from "./settings";
import { useFlash } from "./useFlash";
import { useSettings } from "./useSettings";
import { place, registerScreenPlaces } from "../core/search/screenSearch";

export const ONLINE_STORED_TEXT = "تم اعتماد الأسعار.";
export const MANUAL_STORED_TEXT = "تم حفظ السعر.";

type AppendRate = (make: (records: readonly RateRecord[]) => RateRecord) => void;

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex flex-col gap-1 rounded-xl border border-line bg-card px-4 py-3 shadow-xs">
      <span className="text-sm text-mute">{label}</span>
      <span className="num text-right text-2xl font-bold text-kv-d" dir="ltr">
        {value}
      </span>
    </div>
  );
}

function LatestFigures({ latest }: { latest: RateRecord | null }) {
  if (!latest) return null;
  return (
    <div className="grid gap-3 sm:grid-cols-2" data-testid="latest-rates">
      <Figure label="آخر سعر: جنيه لكل 1 $" value={rateFigure(latest.EGP)} />
      <Figure label="آخر سعر: دينار لكل 1 $" value={rateFigure(latest.KWD)} />
    </div>
  );
}

function OnlineRatesCard({ base, append }: { base: string; append: AppendRate }) {
  const [busy, setBusy] = useState(false);
  const [err, setErr] = useState("");
  const [shown, setShown] = useState<OnlineRates | null>(null);
  const [settings] = useSettings();
  const [flash, show] = useFlash();
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const refresh = async () => {
    setBusy(true);
    setErr("");
    setShown(null);
    const result = await fetchOnlineRates({ fetch: (...args) => fetch(...args), base });
    if (!alive.current) return;
    setBusy(false);
    if (result.ok) setShown(result.value);
    else setErr(result.err);
  };

  const confirm = (online: OnlineRates) => {
    const codes = userCurrencyCodes(settings.cur);
    append((records) => onlineRateRecord(online, latestRate(records), codes));
    setShown(null);
    show(ONLINE_STORED_TEXT);
  };

  const figures = shown ? onlineFigures(shown) : null;
  return (
    <Card
      title={ONLINE_TITLE}
      actions={
        <Button variant="primary" disabled={busy} onClick={() => void refresh()}>
          {busy ? ONLINE_BUSY : ONLINE_ACTION}
        </Button>
      }
    >
      <div className="flex flex-col gap-3">
        <p className="text-sm leading-6 text-mute">{ONLINE_RULE_NOTE}</p>
        {err && (
          <Callout tone="error">
            <span data-testid="online-error">{err}</span>
          </Callout>
        )}
        {shown && figures && (
          <div
            className="flex flex-col gap-3 rounded-xl border border-gold/40 bg-gold-l/60 p-4"
            data-testid="online-preview"
          >
            <div className="grid gap-3 sm:grid-cols-2">
              <Figure label="جنيه لكل 1 $" value={figures.egp} />
              <Figure label="دينار لكل 1 $" value={figures.kwd} />
            </div>
            <p className="text-sm leading-6 text-ink" data-testid="reference-note">
              {/* The time is isolated so its date and clock keep their order in the line. */}
              {REFERENCE_NOTE_START}
              <bdi dir="ltr">{sourceTimeText(shown.time)}</bdi>.
            </p>
            <p className="text-xs text-mute">
              المصدر:{" "}
              <a
                href={base}
                target="_blank"
                rel="noreferrer noopener"
                dir="ltr"
                className="underline decoration-dotted hover:text-kv"
              >
                {sourceName(base)}
              </a>
            </p>
            <div>
              <Button variant="gold" onClick={() => confirm(shown)}>
                {ONLINE_CONFIRM}
              </Button>
            </div>
          </div>
        )}
        <FlashLine flash={flash} />
      </div>
    </Card>
  );
}

const EMPTY_FORM: ManualRateForm = { d: "", EGP: "", KWD: "", x: {} };

function ManualRateCard({ append }: { append: AppendRate }) {
  const [settings] = useSettings();
  const [form, setForm] = useState<ManualRateForm>(EMPTY_FORM);
  const [flash, show] = useFlash();
  const codes = userCurrencyCodes(settings.cur);
  // Only the user's current currencies go into the record.
  const typed: ManualRateForm = {
    ...form,
    x: Object.fromEntries(codes.map((code) => [code, form.x[code] ?? ""])),
  };
  const can = canSaveManualRate(typed);
  const save = () => {
    if (!can) return;
    append((records) => manualRateRecord(typed, latestRate(records)));
    setForm(EMPTY_FORM);
    show(MANUAL_STORED_TEXT);
  };
  return (
    <Card title="تسجيل سعر بإيدك">
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <div className="grid gap-3 sm:grid-cols-2">
          <Field label="التاريخ" className="sm:col-span-2 sm:max-w-[calc(50%-0.375rem)]">
            {({ id }) => (
              <TextInput
                id={id}
                dir="ltr"
                className="text-right"
                placeholder="مثال 5/11"
                value={form.d}
                onChange={(e) => setForm({ ...form, d: e.target.value })}
              />
            )}
          </Field>
          <Field label="جنيه مقابل 1 دولار">
            {({ id }) => (
              <NumberInput
                id={id}
                value={form.EGP}
                onChange={(e) => setForm({ ...form, EGP: e.target.value })}
              />
            )}
          </Field>
          <Field label="دينار مقابل 1 دولار">
            {({ id }) => (
              <NumberInput
                id={id}
                placeholder="مثال 0.31"
                value={form.KWD}
                onChange={(e) => setForm({ ...form, KWD: e.target.value })}
              />
            )}
          </Field>
          {codes.map((code) => (
            <Field key={code} label={`${currencyName(code)} مقابل 1 دولار`}>
              {({ id }) => (
                <NumberInput
                  id={id}
                  value={form.x[code] ?? ""}
                  onChange={(e) => setForm({ ...form, x: { ...form.x, [code]: e.target.value } })}
                />
              )}
            </Field>
          ))}
        </div>
        <div>
          <Button type="submit" variant="primary" disabled={!can}>
            حفظ السعر
          </Button>
        </div>
        <FlashLine flash={flash} />
      </form>
    </Card>
  );
}

function RateHistory({ records }: { records: readonly RateRecord[] }) {
  const lines = historyLines(records);
  return (
    <Card title={HISTORY_TITLE}>
      {lines.length === 0 ? (
        <p className="text-mute" data-testid="no-rates">
          {NO_RATES_TEXT}
        </p>
      ) : (
        <ol
          className="divide-y divide-line rounded-xl border border-line"
          data-testid="rate-history"
        >
          {lines.map((line) => (
            <li key={line.at} className="flex flex-wrap items-baseline gap-x-4 gap-y-1 px-4 py-2.5">
              <span className="num w-28 shrink-0 text-sm text-mute">{line.date}</span>
              <span className="num text-ink">{line.figures}</span>
            </li>
          ))}
        </ol>
      )}
    </Card>
  );
}

export function RatesScreen() {
  const stored = useRecordSet(ratesSet);
  const [settings] = useSettings();
  const records = useMemo(() => readRateRecords(stored), [stored]);
  const latest = latestRate(records);
  const append: AppendRate = (make) =>
    toast(
      ratesSet.apply((current: unknown) => {
        const list = readRateRecords(current);
        return appendRate(list, make(list));
      }),
    );
  return (
    <div className="flex flex-col gap-5" data-testid="rates-screen">
      <Callout>{RATES_INTRO}</Callout>
      <LatestFigures latest={latest} />
      <div className="grid items-start gap-5 lg:grid-cols-2">
        <OnlineRatesCard base={rateServiceBase(settings)} append={append} />
        <ManualRateCard append={append} />
      </div>
      <RateHistory records={records} />
    </div>
  );
}

registerScreen("rates", RatesScreen);
registerScreenPlaces("rates", {
  keywords: "سعر صرف دولار عملات",
  rows: [
    place("تسجيل سعر صرف بإيدك", "سعر صرف يدوي دولار", "rates", "تسجيل سعر بإيدك", "أسعار الصرف"),
  ],
});
