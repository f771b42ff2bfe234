// The treasury's reconciliation tab: every document checked against the ledger, the boxes and
// the stock. It only shows; nothing here changes a record.
import { useMemo } from "react";
import { currencySymbol } from "../../accounts/currency";
import { allParties } from "../../accounts/parties";
import { partiesSet } from "../../accounts/partiesSet";
import { useRecordSet } from "../../core/records/shared";
import { Card } from "../../core/ui/Card";
import { moneyText } from "../../core/values";
import { itemsOf } from "../../stock/items";
import { stockSet } from "../../stock/stockSet";
import { readBoxes } from "../../money/cash";
import { cashSet } from "../../money/cashSet";
import type { DocumentRecord } from "../record";
import { type ReconcileRow, reconcileDocuments } from "./reconcile";
import { useDocuments } from "./state";

const NOTE =
  "كل فاتورة أو سند بيتسجل في حساب العميل والخزنة والمخزن مرة واحدة. الشاشة دي بتتأكد إن كل ده لسه موجود وبنفس المبالغ. للعرض والمراجعة بس: مش بتغيّر أي حاجة.";
const ISSUES_NOTE =
  "ده تنبيه بس. لو المستند اتعدّل أو اتحذف من مكان تاني ده طبيعي. اتأكد من حساب العميل وحركة الخزنة والمخزن قبل ما تعمل أي تعديل.";

function RowLine({ row }: { row: ReconcileRow }) {
  return (
    <li className="flex flex-wrap items-baseline justify-between gap-2 border-t border-line py-2 first:border-t-0">
      <span className="min-w-0">
        <b>{row.title}</b> <span data-nolang="">{row.no}</span>
        {" - "}
        <span data-nolang="">{row.who || "—"}</span>
        <span className="block text-sm text-mute">{row.bad.join(" • ")}</span>
      </span>
      <span className="num font-bold whitespace-nowrap">
        {moneyText(row.total) + " " + currencySymbol(row.cur)}
      </span>
    </li>
  );
}

export function DocumentReconciliation({ docs }: { docs?: readonly DocumentRecord[] }) {
  const stored = useDocuments();
  const all = docs ?? stored;
  const slots = useRecordSet(partiesSet);
  const cash = useRecordSet(cashSet);
  const stock = useRecordSet(stockSet);
  const result = useMemo(
    () => reconcileDocuments(all, allParties(slots), readBoxes(cash), itemsOf(stock)),
    [all, slots, cash, stock],
  );
  const counters: readonly (readonly [string, number, string])[] = [
    ["مستندات اتراجعت", result.n, "text-ink"],
    ["مطابقة", result.ok, "text-emerald-800"],
    ["فيها فرق", result.issues.length, result.issues.length ? "text-red-700" : "text-ink"],
  ];
  return (
    <Card title="مطابقة المستندات مع الحسابات والخزينة والمخزن" className="flex flex-col gap-4">
      <div className="flex flex-col gap-4" data-testid="reconcile">
        <p className="text-sm leading-6 text-mute">{NOTE}</p>
        <div className="grid grid-cols-3 gap-3">
          {counters.map(([label, value, tone]) => (
            <div
              key={label}
              className="rounded-xl border border-line bg-page px-4 py-3 text-center"
            >
              <p className="text-sm text-mute">{label}</p>
              <p className={"num text-2xl font-extrabold " + tone} data-testid={"rec-" + label}>
                {value}
              </p>
            </div>
          ))}
        </div>
        {result.n === 0 ? (
          <p className="text-center text-mute">لسه مفيش فواتير أو سندات.</p>
        ) : result.issues.length === 0 ? (
          <p
            className="rounded-lg bg-emerald-50 px-3 py-2 text-emerald-900"
            data-testid="rec-clean"
          >
            كل المستندات مطابقة. مفيش فروق.
          </p>
        ) : (
          <section data-testid="rec-issues">
            <h3 className="mb-1 font-bold text-red-800">مستندات فيها فرق</h3>
            <ul>
              {result.issues.slice(0, 100).map((row) => (
                <RowLine key={row.id} row={row} />
              ))}
            </ul>
            <p className="mt-2 text-sm text-mute">{ISSUES_NOTE}</p>
          </section>
        )}
        {result.info.length > 0 && (
          <section data-testid="rec-info">
            <h3 className="mb-1 font-bold text-ink">ملاحظات (مش فروق)</h3>
            <ul>
              {result.info.slice(0, 50).map((row) => (
                <RowLine key={row.id} row={row} />
              ))}
            </ul>
          </section>
        )}
      </div>
    </Card>
  );
}
