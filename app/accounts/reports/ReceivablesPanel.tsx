// Who owes what and since when, per currency: the receivables screen and the ageing tab of
// the receivables statement.
import { useMemo, useState } from "react";
import { Button, Card, cn } from "../../core/ui";
import { currencySymbol } from "../currency";
import {
  RECEIVABLE_BUCKETS,
  bucketShares,
  isoDay,
  lateLine,
  receivables,
  receivablesCardTitle,
  receivablesEmptyText,
  receivablesReport,
} from "../partyReports";
import { moneyText } from "../values";
import { ReportActions, ReportTables } from "./ReportView";
import { useReportInputs } from "./useReportInputs";

export function ReceivablesPanel() {
  const inputs = useReportInputs();
  const [suppliers, setSuppliers] = useState(false);
  const groups = useMemo(
    () => receivables(inputs.parties, suppliers, inputs.base, inputs.now),
    [inputs, suppliers],
  );
  const report = useMemo(
    () => receivablesReport(groups, suppliers, inputs.now),
    [groups, suppliers, inputs.now],
  );
  const open = groups.filter((g) => g.rows.length > 0);
  return (
    <div className="flex flex-col gap-4" data-testid="receivables">
      <div className="flex flex-wrap items-center gap-2 print:hidden">
        <Button variant={suppliers ? "secondary" : "primary"} onClick={() => setSuppliers(false)}>
          ديون العملاء لنا
        </Button>
        <Button variant={suppliers ? "primary" : "secondary"} onClick={() => setSuppliers(true)}>
          علينا للموردين
        </Button>
        <div className="ms-auto">
          <ReportActions report={report} fileName={`${report.title}-${isoDay(inputs.now)}`} />
        </div>
      </div>
      {open.length === 0 && (
        <Card>
          <p className="text-center text-mute" data-testid="receivables-empty">
            {receivablesEmptyText(suppliers)}
          </p>
        </Card>
      )}
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2 print:hidden">
        {groups.map((group) => {
          const symbol = currencySymbol(group.cur);
          const shares = bucketShares(group);
          const late = lateLine(group);
          return (
            <Card key={group.cur} title={receivablesCardTitle(group.cur, suppliers)}>
              <div className="num text-2xl font-bold text-ink" data-testid="receivables-total">
                {moneyText(group.tot)} {symbol}
              </div>
              <div className="mt-1 text-sm text-mute">
                {group.rows.length} {suppliers ? "مورد" : "عميل"}
                {group.adv > 0 && ` · دفعات مقدمة ${moneyText(group.adv)} ${symbol}`}
              </div>
              <div className="mt-3 grid grid-cols-4 gap-2 text-center text-xs">
                {RECEIVABLE_BUCKETS.map((label, i) => (
                  <div
                    key={label}
                    className={cn("rounded-lg bg-page p-2", i === 3 && shares[3]! > 0 && "ac-on")}
                  >
                    <div>{label}</div>
                    <div className="num font-bold">{shares[i]}%</div>
                  </div>
                ))}
              </div>
              {late && <p className="mt-2 text-sm font-semibold text-red-700">{late}</p>}
            </Card>
          );
        })}
      </div>
      {open.length > 0 && (
        <Card>
          <ReportTables report={report} />
        </Card>
      )}
    </div>
  );
}
