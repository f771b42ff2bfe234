// "dst": every party's balance to print and sign, and the receivables by age.
import { useMemo, useState } from "react";
import { registerScreen } from "../../core/shell/screens";
import { Button, Card, Check, Field, Select, TextInput } from "../../core/ui";
import { currencyName, currencySymbol, currencyTables } from "../currency";
import {
  DEFAULT_STATEMENT_FILTER,
  isoDay,
  netText,
  paddedDay,
  statementGroups,
  statementReport,
  type KindFilter,
  type StatementFilter,
  type StatementOrder,
} from "../partyReports";
import { isSupplier } from "../records";
import { useParties } from "../screens/useParties";
import { moneyText } from "../values";
import { ReceivablesPanel } from "./ReceivablesPanel";
import { ReportActions } from "./ReportView";
import { registerScreenPlaces } from "../../core/search/screenSearch";

const SIGN: readonly [string, string] = ["توقيع المحاسب", "توقيع واعتماد الطرف الآخر"];

function BalancesTab() {
  const { parties } = useParties();
  const [filter, setFilter] = useState<StatementFilter>(DEFAULT_STATEMENT_FILTER);
  const now = useMemo(() => new Date(), []);
  const groups = useMemo(() => statementGroups(parties, filter, now), [parties, filter, now]);
  const report = useMemo(() => statementReport(groups, new Date()), [groups]);
  const set = (change: Partial<StatementFilter>) => setFilter((f) => ({ ...f, ...change }));
  const cell = "num border border-line px-2 py-1";
  return (
    <div className="flex flex-col gap-4">
      <Card className="print:hidden">
        <div className="grid grid-cols-1 items-end gap-3 md:grid-cols-5">
          <Field label="النوع">
            {({ id }) => (
              <Select
                id={id}
                value={filter.kind}
                onChange={(e) => set({ kind: e.target.value as KindFilter })}
              >
                <option value="all">الكل</option>
                <option value="c">عملاء</option>
                <option value="s">موردين</option>
              </Select>
            )}
          </Field>
          <Field label="العملة">
            {({ id }) => (
              <Select id={id} value={filter.cur} onChange={(e) => set({ cur: e.target.value })}>
                <option value="">كل العملات</option>
                {currencyTables().options.map((o) => (
                  <option key={o.code} value={o.code}>
                    {o.code}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <Field label="بحث بالاسم">
            {({ id }) => (
              <TextInput
                id={id}
                type="search"
                value={filter.query}
                onChange={(e) => set({ query: e.target.value })}
              />
            )}
          </Field>
          <Field label="الترتيب">
            {({ id }) => (
              <Select
                id={id}
                value={filter.order}
                onChange={(e) => set({ order: e.target.value as StatementOrder })}
              >
                <option value="amount">الأكبر مبلغا</option>
                <option value="name">بالاسم</option>
                <option value="last">آخر حركة</option>
              </Select>
            )}
          </Field>
          <Check
            label="اللي عليهم رصيد بس"
            checked={filter.owing}
            onChange={(e) => set({ owing: e.target.checked })}
          />
        </div>
      </Card>
      <Card
        title="كشف المستحقات"
        hint={report.sub}
        actions={
          <ReportActions report={report} fileName={`كشف-المستحقات-${isoDay(now)}`} sign={SIGN} />
        }
      >
        {groups.length === 0 && <p className="text-center text-mute">مفيش أرصدة.</p>}
        {groups.map((group) => {
          const symbol = currencySymbol(group.cur);
          return (
            <section key={group.cur} className="mb-5 overflow-x-auto" data-testid="dst-group">
              <h3 className="mb-2 font-bold">{`${currencyName(group.cur)} (${symbol})`}</h3>
              <table className="w-full border-collapse text-sm">
                <thead>
                  <tr className="bg-page">
                    {["م", "الاسم", "النوع", "مستحق لنا", "مستحق علينا", "آخر حركة"].map((h) => (
                      <th key={h} className="border border-line px-2 py-1 text-start">
                        {h}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {group.lines.map((line, i) => (
                    <tr key={line.party.id} data-testid="dst-row">
                      <td className={cell}>{i + 1}</td>
                      <td className={cell} data-nolang="">
                        {line.party.name}
                      </td>
                      <td className={cell}>{isSupplier(line.party) ? "مورد" : "عميل"}</td>
                      <td className={cell + " ac-on"}>{line.bal > 0 ? moneyText(line.bal) : ""}</td>
                      <td className={cell + " ac-for"}>
                        {line.bal < 0 ? moneyText(-line.bal) : ""}
                      </td>
                      <td className={cell}>{paddedDay(line.last)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
              <div className="mt-2 flex flex-wrap gap-4 text-sm font-semibold">
                <span>
                  إجمالي مستحق لنا: {moneyText(group.ours)} {symbol}
                </span>
                <span>
                  إجمالي مستحق علينا: {moneyText(group.theirs)} {symbol}
                </span>
                <span>
                  {netText(group.net)}: {moneyText(group.net)} {symbol}
                </span>
              </div>
            </section>
          );
        })}
      </Card>
    </div>
  );
}

export function DuesStatementScreen() {
  const [tab, setTab] = useState<"bal" | "age">("bal");
  return (
    <div className="flex flex-col gap-4">
      <div className="flex gap-2 print:hidden">
        <Button variant={tab === "bal" ? "primary" : "secondary"} onClick={() => setTab("bal")}>
          أرصدة المستحقات
        </Button>
        <Button variant={tab === "age" ? "primary" : "secondary"} onClick={() => setTab("age")}>
          أعمار الديون
        </Button>
      </div>
      {tab === "bal" ? <BalancesTab /> : <ReceivablesPanel />}
    </div>
  );
}

registerScreen("dst", DuesStatementScreen);
registerScreenPlaces("dst", { keywords: "كشف مستحقات طباعة لينا علينا" });
