// The register: every document with its payment status, filtered and totalled per currency.
import { useMemo, useState } from "react";
import { currencySymbol } from "../../accounts/currency";
import { Button } from "../../core/ui/Button";
import { Card } from "../../core/ui/Card";
import { Field, Select, TextInput } from "../../core/ui/Field";
import { cn } from "../../core/ui/cn";
import { moneyText } from "../../core/values";
import { printPage } from "../../core/handover/handover";
import { type DocumentRecord, isItemKind } from "../record";
import { type DocStatus, STATUS_LABELS, documentStatus } from "./content";
import { documentTitle } from "./labels";
import {
  NO_FILTER,
  type RegisterFilter,
  TYPE_FILTERS,
  type TypeFilter,
  registerCurrencies,
  registerRows,
  registerTotals,
  remainingOf,
} from "./register";
import { useDocuments } from "./state";

export const REGISTER_EMPTY_TEXT =
  "لسه مفيش فواتير ولا سندات. اضغط فاتورة جديدة أو سند قبض أو سند صرف.";
export const REGISTER_NONE_TEXT = "مفيش مستندات بالفلتر ده.";

const STATUS_TONES: Readonly<Record<DocStatus, string>> = {
  cash: "bg-emerald-100 text-emerald-900",
  credit: "bg-red-100 text-red-900",
  part: "bg-amber-100 text-amber-900",
  vch: "bg-slate-100 text-slate-700",
  na: "bg-slate-100 text-slate-500",
};

const cell = "px-3 py-2 text-start whitespace-nowrap";

export function DocumentRegister({
  docs,
  onOpen,
}: {
  docs?: readonly DocumentRecord[];
  onOpen: (doc: DocumentRecord) => void;
}) {
  const stored = useDocuments();
  const all = docs ?? stored;
  const [filter, setFilter] = useState<RegisterFilter>(NO_FILTER);
  const rows = useMemo(() => registerRows(all, filter), [all, filter]);
  const totals = useMemo(() => registerTotals(rows), [rows]);
  const currencies = useMemo(() => registerCurrencies(all), [all]);
  const set = <K extends keyof RegisterFilter>(key: K, value: RegisterFilter[K]) =>
    setFilter((f) => ({ ...f, [key]: value }));

  return (
    <Card
      title="سجل الفواتير والسندات"
      actions={
        all.length > 0 && (
          <Button
            className="print:hidden"
            data-testid="reg-print"
            onClick={() => printPage("سجل الفواتير")}
          >
            طباعة / حفظ PDF
          </Button>
        )
      }
    >
      {all.length === 0 ? (
        <p className="py-6 text-center text-mute" data-testid="reg-empty">
          {REGISTER_EMPTY_TEXT}
        </p>
      ) : (
        <div className="flex flex-col gap-4" data-testid="register">
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-4 print:hidden">
            <Field label="النوع">
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="reg-type"
                  value={filter.type}
                  onChange={(e) => set("type", e.target.value as TypeFilter)}
                >
                  {TYPE_FILTERS.map(([key, label]) => (
                    <option key={key} value={key}>
                      {label}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
            {currencies.length > 1 && (
              <Field label="العملة">
                {({ id }) => (
                  <Select
                    id={id}
                    data-testid="reg-cur"
                    value={filter.cur}
                    onChange={(e) => set("cur", e.target.value)}
                  >
                    <option value="">كل العملات</option>
                    {currencies.map((cur) => (
                      <option key={cur} value={cur}>
                        {cur}
                      </option>
                    ))}
                  </Select>
                )}
              </Field>
            )}
            <Field label="من تاريخ">
              {({ id }) => (
                <TextInput
                  id={id}
                  type="date"
                  value={filter.from}
                  onChange={(e) => set("from", e.target.value)}
                />
              )}
            </Field>
            <Field label="إلى تاريخ">
              {({ id }) => (
                <TextInput
                  id={id}
                  type="date"
                  value={filter.to}
                  onChange={(e) => set("to", e.target.value)}
                />
              )}
            </Field>
          </div>
          {totals.length > 0 && (
            <div
              className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3"
              data-testid="reg-totals"
            >
              {totals.map((t) => (
                <div key={t.key} className="rounded-xl border border-line bg-page px-4 py-3">
                  <p className="font-bold text-ink">
                    {t.heading} <span className="text-mute">({currencySymbol(t.cur)})</span>
                  </p>
                  <dl className="mt-1 grid grid-cols-3 gap-2 text-sm">
                    {(
                      [
                        ["الإجمالي", t.total],
                        ["المدفوع", t.paid],
                        ["المتبقي", t.rest],
                      ] as const
                    ).map(([label, value]) => (
                      <div key={label}>
                        <dt className="text-mute">{label}</dt>
                        <dd className="num font-bold">{moneyText(value)}</dd>
                      </div>
                    ))}
                  </dl>
                </div>
              ))}
            </div>
          )}
          <p className="text-sm text-mute" data-testid="reg-count">
            {"عدد المستندات: " +
              rows.length +
              ". الإجماليات لكل عملة لوحدها بدون تحويل، ومن الفواتير المسجلة بس."}
          </p>
          {rows.length === 0 ? (
            <p className="py-4 text-center text-mute" data-testid="reg-none">
              {REGISTER_NONE_TEXT}
            </p>
          ) : (
            <div className="overflow-x-auto rounded-xl border border-line">
              <table className="w-full border-collapse text-sm" data-testid="reg-table">
                <thead className="bg-kv-l text-ink">
                  <tr>
                    {[
                      "الرقم",
                      "التاريخ",
                      "الطرف",
                      "النوع",
                      "الإجمالي",
                      "المدفوع",
                      "المتبقي",
                      "الحالة",
                    ].map((h) => (
                      <th key={h} className={cn(cell, "font-bold")}>
                        {h}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {rows.map((doc) => {
                    const status = documentStatus(doc);
                    const rest = remainingOf(doc);
                    const sym = " " + currencySymbol(doc.cur);
                    return (
                      <tr
                        key={doc.id}
                        tabIndex={0}
                        data-testid="reg-row"
                        onClick={() => onOpen(doc)}
                        onKeyDown={(e) => {
                          if (e.key === "Enter") onOpen(doc);
                        }}
                        className="cursor-pointer border-t border-line hover:bg-kv-l/50 focus-visible:bg-kv-l/60 focus-visible:outline-none"
                      >
                        <td className={cn(cell, "font-semibold")} data-nolang="">
                          {doc.no}
                        </td>
                        <td className={cell}>{doc.d}</td>
                        <td className={cn(cell, "max-w-48 truncate")} data-nolang="">
                          {doc.pn || "—"}
                        </td>
                        <td className={cell}>{documentTitle(doc, "ar")}</td>
                        <td className={cn(cell, "num")}>{moneyText(doc.total) + sym}</td>
                        <td className={cn(cell, "num")}>
                          {isItemKind(doc.kind) ? moneyText(doc.paid) + sym : "—"}
                        </td>
                        <td className={cn(cell, "num")}>
                          {rest === null ? "—" : moneyText(rest) + sym}
                        </td>
                        <td className={cell}>
                          <span
                            className={cn(
                              "rounded-full px-2 py-0.5 text-xs font-bold",
                              STATUS_TONES[status],
                            )}
                          >
                            {STATUS_LABELS[status]}
                          </span>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </Card>
  );
}
