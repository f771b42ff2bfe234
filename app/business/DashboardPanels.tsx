// The dashboard's period panel, best sellers, last documents and clock. Thin views over
// period.ts and clock.ts.
import { useEffect, useMemo, useState } from "react";
import type { RateRecord } from "../accounts/rates";
import { currencySymbol } from "../accounts/currency";
import { interfaceLocale } from "../core/appearance/locale";
import { useRecordSet } from "../core/records/shared";
import { BarChart, Card, Check, Field, Select, cn } from "../core/ui";
import { moneyText } from "../core/values";
import type { DocumentRecord } from "../documents/record";
import {
  CLOCK_DEFAULT,
  TIME_ZONES,
  clockSet,
  handAngles,
  readClock,
  wallTime,
  type ClockSettings,
} from "./clock";
import { MASK, hijriDate } from "./dashboard";
import {
  DEFAULT_PERIOD,
  NO_DOCUMENTS_TEXT,
  NO_SALES_TEXT,
  PERIODS,
  TOP_MISSING_TEXT,
  lastSevenDays,
  periodFigures,
  recentDocuments,
  topItems,
  type Period,
} from "./period";

type Sums = ReadonlyMap<string, number>;

function sumsText(sums: Sums): string {
  if (sums.size === 0) return "0";
  return [...sums].map(([cur, v]) => `${moneyText(v)} ${currencySymbol(cur)}`).join(" + ");
}

function Figure({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <div className="rounded-xl bg-page px-3 py-2">
      <div className="text-sm text-mute">{label}</div>
      <div className="num font-bold" data-testid={testId}>
        {value}
      </div>
    </div>
  );
}

export function PeriodPanel({
  docs,
  money,
  lowCount,
  onLow,
  rate,
  base,
  now,
}: {
  docs: readonly DocumentRecord[];
  money: boolean;
  lowCount: number;
  onLow?: () => void;
  rate: RateRecord | null;
  base: string;
  now: Date;
}) {
  const [period, setPeriod] = useState<Period>(DEFAULT_PERIOD);
  const figures = useMemo(() => periodFigures(docs, period, now), [docs, period, now]);
  const week = useMemo(() => lastSevenDays(docs, now, base), [docs, now, base]);
  const top = useMemo(
    () => topItems(docs, period, now, rate, base),
    [docs, period, now, rate, base],
  );
  const shown = (text: string) => (money ? text : MASK);
  return (
    <>
      <Card>
        <div className="flex flex-wrap gap-2" role="radiogroup" aria-label="الفترة">
          {PERIODS.map((p) => (
            <button
              key={p.key}
              type="button"
              role="radio"
              aria-checked={period === p.key}
              onClick={() => setPeriod(p.key)}
              className={cn(
                "rounded-full border px-4 py-1 text-sm font-semibold",
                period === p.key ? "border-kv bg-kv text-white" : "border-line bg-card text-ink",
              )}
            >
              {p.label}
            </button>
          ))}
        </div>
        <div className="mt-3 grid grid-cols-2 gap-2 sm:grid-cols-3" data-testid="dash-period">
          <Figure
            label="مبيعات الفترة"
            value={shown(sumsText(figures.sales))}
            testId="dash-sales"
          />
          <Figure label="عدد الفواتير" value={shown(String(figures.invoices))} />
          <Figure label="مشتريات الفترة" value={shown(sumsText(figures.purchases))} />
          <Figure label="مقبوضات الفترة" value={shown(sumsText(figures.received))} />
          <Figure label="مدفوعات الفترة" value={shown(sumsText(figures.paidOut))} />
          <button
            type="button"
            onClick={onLow}
            disabled={!onLow}
            className="rounded-xl bg-page px-3 py-2 text-start hover:bg-kv-l/60"
          >
            <div className="text-sm text-mute">أصناف تحت الحد الأدنى</div>
            <div className="num font-bold">{lowCount}</div>
          </button>
        </div>
      </Card>
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <Card title={`مبيعات آخر 7 أيام (${currencySymbol(week.cur)})`}>
          {money ? (
            <BarChart
              data={week.bars.map((b) => ({
                label: b.day.split("/").slice(0, 2).join("/"),
                value: b.total,
              }))}
              title={`مبيعات آخر 7 أيام (${currencySymbol(week.cur)})`}
              format={(v) => `${moneyText(v)} ${currencySymbol(week.cur)}`}
            />
          ) : (
            <p className="text-mute">{MASK}</p>
          )}
        </Card>
        <Card title={`الأكثر مبيعًا (${currencySymbol(base)})`}>
          <div data-testid="dash-top-items">
            {top.items.length === 0 ? (
              <p className="text-mute">{NO_SALES_TEXT}</p>
            ) : (
              <ul className="flex flex-col gap-2">
                {top.items.map((item) => (
                  <li key={item.name}>
                    <div className="flex justify-between gap-2">
                      <span className="font-semibold">{item.name}</span>
                      <span className="num">
                        {shown(`${moneyText(item.value)} ${currencySymbol(base)}`)}
                      </span>
                    </div>
                    <div className="mt-1 h-2 overflow-hidden rounded-full bg-page" aria-hidden>
                      <div className="h-full bg-kv" style={{ width: `${item.share}%` }} />
                    </div>
                  </li>
                ))}
              </ul>
            )}
            {top.missing && <p className="mt-2 text-sm text-mute">{TOP_MISSING_TEXT}</p>}
          </div>
        </Card>
      </div>
    </>
  );
}

export function RecentDocuments({
  docs,
  money,
  onOpen,
}: {
  docs: readonly DocumentRecord[];
  money: boolean;
  onOpen?: (doc: DocumentRecord) => void;
}) {
  const recent = useMemo(() => recentDocuments(docs), [docs]);
  return (
    <Card title="آخر العمليات">
      <div data-testid="dash-recent">
        {recent.length === 0 ? (
          <p className="text-mute">{NO_DOCUMENTS_TEXT}</p>
        ) : (
          <ul className="divide-y divide-line/70">
            {recent.map(({ doc, label, line }) => (
              <li key={doc.id}>
                <button
                  type="button"
                  disabled={!onOpen}
                  onClick={() => onOpen?.(doc)}
                  className="flex w-full items-center justify-between gap-3 py-2 text-start"
                >
                  <span>
                    <span className="block font-semibold">
                      {label} <span data-nolang>{doc.pn}</span>
                    </span>
                    <span className="num text-sm text-mute">{line}</span>
                  </span>
                  {money && (
                    <span className="num font-bold">
                      {`${moneyText(doc.total)} ${currencySymbol(doc.cur)}`}
                    </span>
                  )}
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </Card>
  );
}

function AnalogFace({ now, tz }: { now: Date; tz: string }) {
  const a = handAngles(wallTime(now, tz));
  const hand = (angle: number, length: number, width: number, colour: string) => (
    <line
      x1={50}
      y1={50}
      x2={50 + length * Math.sin((angle * Math.PI) / 180)}
      y2={50 - length * Math.cos((angle * Math.PI) / 180)}
      stroke={colour}
      strokeWidth={width}
      strokeLinecap="round"
    />
  );
  return (
    <svg viewBox="0 0 100 100" className="h-20 w-20" role="img" aria-label="الساعة">
      <circle
        cx={50}
        cy={50}
        r={47}
        fill="var(--kv-card, #fff)"
        stroke="var(--kv-green)"
        strokeWidth={3}
      />
      {Array.from({ length: 12 }, (_, i) => (
        <line
          key={i}
          x1={50}
          y1={8}
          x2={50}
          y2={i % 3 === 0 ? 16 : 12}
          stroke="var(--kv-mute)"
          strokeWidth={i % 3 === 0 ? 3 : 1.5}
          transform={`rotate(${i * 30} 50 50)`}
        />
      ))}
      {hand(a.hour, 24, 4, "var(--kv-ink, #222)")}
      {hand(a.minute, 34, 3, "var(--kv-ink, #222)")}
      {hand(a.second, 38, 1, "var(--kv-gold)")}
      <circle cx={50} cy={50} r={3} fill="var(--kv-gold)" />
    </svg>
  );
}

function digitalTime(now: Date, tz: string): string {
  const t = wallTime(now, tz);
  return [t.hour, t.minute].map((n) => String(n).padStart(2, "0")).join(":");
}

function ClockOptions({
  value,
  save,
}: {
  value: ClockSettings;
  save: (next: ClockSettings) => void;
}) {
  return (
    <div className="mt-3 flex flex-wrap items-end gap-3 border-t border-line pt-3">
      <Field label="شكل الساعة">
        {({ id }) => (
          <Select
            id={id}
            value={value.face}
            onChange={(e) => save({ ...value, face: e.target.value === "a" ? "a" : "d" })}
          >
            <option value="d">رقمية</option>
            <option value="a">بعقارب</option>
          </Select>
        )}
      </Field>
      <Field label="مكانها">
        {({ id }) => (
          <Select
            id={id}
            value={value.pos}
            onChange={(e) => save({ ...value, pos: e.target.value as ClockSettings["pos"] })}
          >
            <option value="top">فوق اللوحة</option>
            <option value="bottom">تحت اللوحة</option>
            <option value="off">مخفية</option>
          </Select>
        )}
      </Field>
      <Field label="التوقيت">
        {({ id }) => (
          <Select id={id} value={value.tz} onChange={(e) => save({ ...value, tz: e.target.value })}>
            {TIME_ZONES.map((z) => (
              <option key={z.tz} value={z.tz}>
                {z.label}
              </option>
            ))}
          </Select>
        )}
      </Field>
      <Check
        label="التاريخ الهجري"
        checked={value.hijri}
        onChange={(e) => save({ ...value, hijri: e.target.checked })}
      />
    </div>
  );
}

/** The clock at its chosen place; "place" is where the dashboard is drawing it. */
export function ClockWidget({ place }: { place: "top" | "bottom" }) {
  const stored = useRecordSet(clockSet);
  const settings = readClock(stored);
  const [now, setNow] = useState(() => new Date());
  const [editing, setEditing] = useState(false);
  useEffect(() => {
    const timer = window.setInterval(() => setNow(new Date()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  const save = (next: ClockSettings) => clockSet.apply(() => next);
  const atPlace = settings.pos === place || (settings.pos === "off" && place === "bottom");
  if (!atPlace) return null;
  if (settings.pos === "off") {
    return (
      <button
        type="button"
        className="self-start text-sm text-mute underline"
        onClick={() => save({ ...CLOCK_DEFAULT, ...settings, pos: "top" })}
      >
        إظهار الساعة
      </button>
    );
  }
  const locale = interfaceLocale();
  const zone = TIME_ZONES.find((z) => z.tz === settings.tz && z.tz !== "");
  const dateOptions: Intl.DateTimeFormatOptions = {
    day: "numeric",
    month: "long",
    year: "numeric",
    ...(settings.tz ? { timeZone: settings.tz } : {}),
  };
  return (
    <div className="rounded-2xl border border-line bg-card px-5 py-3" data-testid="dash-clock">
      <div className="flex items-center justify-between gap-4">
        <div className="flex items-center gap-4">
          {settings.face === "a" ? (
            <AnalogFace now={now} tz={settings.tz} />
          ) : (
            <span className="num text-2xl font-bold text-ink">{digitalTime(now, settings.tz)}</span>
          )}
          {zone && <span className="text-sm text-mute">{zone.label}</span>}
        </div>
        <span className="text-sm text-mute">
          {now.toLocaleDateString(locale, dateOptions)}
          {settings.hijri && ` · ${hijriDate(now, locale)}`}
        </span>
        <button
          type="button"
          className="text-sm text-mute underline"
          aria-expanded={editing}
          onClick={() => setEditing(!editing)}
        >
          إعدادات الساعة
        </button>
      </div>
      {editing && <ClockOptions value={settings} save={save} />}
    </div>
  );
}
