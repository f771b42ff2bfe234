// The activity screen "act": the chain status, counters, filters and the records by day.
// Read only: it offers no way to change or delete a record.
import { useMemo, useState } from "react";
import { spreadsheetXml } from "../../export/spreadsheet";
import { saveFile } from "../handover/handover";
import { paintDocument } from "../../export/document-painter";
import { MSG_PREPARING_PDF } from "../handover/report-pdf";
import { MSG_SHARE_FAILED, sharePdf } from "../handover/pdf-share";
import { PRODUCT_NAME } from "../shell/product";
import { registerScreen } from "../shell/screens";
import { currentBrand } from "../brand";
import { Button } from "../ui/Button";
import { Callout } from "../ui/Callout";
import { Field, Select, TextInput } from "../ui/Field";
import { toast } from "../ui/toast";
import { verifyChain } from "./chain";
import { Chip } from "./Chip";
import {
  EXPORT_EXCEL,
  EXPORT_PDF,
  EXPORT_TITLE,
  exportDocument,
  exportFileName,
  exportSheetRows,
} from "./exportLog";
import { useActivityReady, useActivityRecords, useAuditRecords } from "./hooks";
import { activityHandle, damagedLogText, parkedSentences } from "./log";
import {
  ACTIVITY_TEXTS as T,
  CATEGORIES,
  FIRST_PAGE,
  type LogFilter,
  MORE_PAGE,
  NO_FILTER,
  chainStatusLine,
  dayGroups,
  filterRows,
  logCounters,
  logRows,
  logUsers,
  resultHeading,
  rowLine,
} from "./view";
import { registerScreenPlaces } from "../search/screenSearch";

function Counter({ label, value }: { label: string; value: number }) {
  return (
    <div className="flex flex-col items-center rounded-xl border border-line bg-card px-4 py-3">
      <span className="num text-2xl font-bold text-kv">{value}</span>
      <span className="text-sm text-mute">{label}</span>
    </div>
  );
}

export function ActivityScreen() {
  const activity = useActivityRecords();
  const audits = useAuditRecords();
  const ready = useActivityReady();
  const damage = activityHandle().damage();
  const parked = parkedSentences().length;
  const [filter, setFilter] = useState<LogFilter>(NO_FILTER);
  const [shown, setShown] = useState(FIRST_PAGE);

  const status = useMemo(() => chainStatusLine(verifyChain(activity)), [activity]);
  const rows = useMemo(() => logRows(activity, audits), [activity, audits]);
  const counters = useMemo(() => logCounters(rows), [rows]);
  const users = useMemo(() => logUsers(rows), [rows]);
  const filtered = useMemo(() => filterRows(rows, filter), [rows, filter]);
  const groups = useMemo(() => dayGroups(filtered.slice(0, shown)), [filtered, shown]);

  const change = (patch: Partial<LogFilter>) => {
    setFilter((current) => ({ ...current, ...patch }));
    setShown(FIRST_PAGE);
  };

  const exportExcel = async () => {
    const xml = spreadsheetXml(EXPORT_TITLE, exportSheetRows(filtered, filter, PRODUCT_NAME));
    const message = await saveFile(exportFileName("xls"), "application/vnd.ms-excel", xml);
    if (message) toast(message);
  };

  const exportPdf = async () => {
    toast(MSG_PREPARING_PDF);
    try {
      const bytes = await paintDocument(exportDocument(filtered, filter), currentBrand());
      toast(await sharePdf(exportFileName("pdf"), bytes, EXPORT_TITLE));
    } catch {
      toast(MSG_SHARE_FAILED);
    }
  };

  return (
    <div className="flex flex-col gap-5" data-testid="activity-screen">
      {ready ? (
        <Callout tone={status.bad ? "warn" : "ok"}>
          <span data-testid="chain-status" data-bad={status.bad ? "1" : "0"}>
            {status.text}
          </span>
        </Callout>
      ) : (
        <p className="text-mute">جاري التحميل…</p>
      )}
      {ready && damage && (
        <Callout tone="warn">
          <span data-testid="log-damage">{damagedLogText(damage, parked)}</span>
        </Callout>
      )}

      <div className="grid grid-cols-3 gap-3" data-testid="activity-counters">
        <Counter label={T.all} value={counters.all} />
        <Counter label={T.deletions} value={counters.deletions} />
        <Counter label={T.logins} value={counters.logins} />
      </div>

      <section className="flex flex-col gap-3 rounded-2xl border border-line bg-card p-4">
        <TextInput
          type="search"
          value={filter.text}
          placeholder={T.search}
          aria-label={T.search}
          onChange={(event) => change({ text: event.target.value })}
        />
        <div className="flex flex-wrap gap-2" data-testid="activity-chips">
          <Chip
            label={T.allChip}
            active={filter.category === ""}
            onClick={() => change({ category: "" })}
          />
          {CATEGORIES.map((c) => (
            <Chip
              key={c.key}
              label={c.label}
              active={filter.category === c.key}
              onClick={() => change({ category: c.key })}
            />
          ))}
        </div>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
          {users.length > 1 && (
            <Field label={T.user}>
              {({ id }) => (
                <Select
                  id={id}
                  value={filter.user}
                  onChange={(event) => change({ user: event.target.value })}
                >
                  <option value="">{T.allChip}</option>
                  {users.map((name) => (
                    <option key={name} value={name} data-nolang="">
                      {name}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
          )}
          <Field label={T.from}>
            {({ id }) => (
              <TextInput
                id={id}
                type="date"
                value={filter.from}
                onChange={(event) => change({ from: event.target.value })}
              />
            )}
          </Field>
          <Field label={T.to}>
            {({ id }) => (
              <TextInput
                id={id}
                type="date"
                value={filter.to}
                onChange={(event) => change({ to: event.target.value })}
              />
            )}
          </Field>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button size="sm" onClick={() => void exportExcel()}>
            {EXPORT_EXCEL}
          </Button>
          <Button size="sm" onClick={() => void exportPdf()}>
            {EXPORT_PDF}
          </Button>
        </div>
      </section>

      <section className="flex flex-col gap-4">
        <h2 className="text-lg font-bold" data-testid="activity-result">
          {resultHeading(filtered.length)}
        </h2>
        {filtered.length === 0 ? (
          <p className="rounded-xl border border-dashed border-line px-4 py-6 text-center text-mute">
            {T.empty}
          </p>
        ) : (
          groups.map((group) => (
            <div key={group.day} className="flex flex-col gap-2">
              <h3 className="text-sm font-bold text-mute">{group.heading}</h3>
              <ol className="divide-y divide-line rounded-xl border border-line bg-card">
                {group.rows.map((r) => (
                  <li key={r.id} className="flex flex-col gap-1 px-4 py-2.5" data-testid="log-row">
                    <span dir="auto" className="break-words text-ink" data-nolang="">
                      {r.text}
                    </span>
                    {r.why && (
                      <span className="text-sm text-ink">
                        {T.reason}
                        <span data-nolang="">{r.why}</span>
                      </span>
                    )}
                    <span className="text-xs text-mute">{rowLine(r)}</span>
                  </li>
                ))}
              </ol>
            </div>
          ))
        )}
        {filtered.length > shown && (
          <Button className="self-center" onClick={() => setShown((count) => count + MORE_PAGE)}>
            {T.more}
          </Button>
        )}
      </section>

      <p className="text-sm leading-7 text-mute">{T.closing}</p>
    </div>
  );
}

registerScreen("act", ActivityScreen);
registerScreenPlaces("act", { keywords: "نشاط سجل تاريخ عمليات" });
