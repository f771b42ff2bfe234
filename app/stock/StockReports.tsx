// The stock hub's figures: the overview, the movement report, the stock count and the purchase
// suggestion.
import { useState } from "react";
import { Button, Card, Field, NumberInput, Select, TextInput, nolang, toast } from "../core/ui";
import { compareNames, moneyText, readNumber, shortDateText, todayDate } from "../core/values";
import { printPage, saveFile } from "../core/handover/handover";
import { csvText } from "../export/spreadsheet";
import {
  REPORT_CUT_TEXT,
  countDifference,
  countRows,
  coverText,
  movementReport,
  overview,
  purchaseSuggestion,
  searchItems,
  suggestionTable,
  todaysMoves,
  unpricedText,
  type Period,
} from "./items";
import { postStockCount } from "./stockPostings";
import { Qty, Stat, WarehouseSelect, useStock } from "./stockParts";
import { namedByUser, warehouseName } from "./warehouses";

/** Prints the screen under a title, which the print dialog offers as the file name. */
function printTitled(title: string): void {
  const before = document.title;
  document.title = title;
  try {
    printPage(title);
  } finally {
    document.title = before;
  }
}

export function OverviewTab({ onItem }: { onItem: (id: string) => void }) {
  const { items, list } = useStock();
  const view = overview(items);
  const today = todaysMoves(items);
  return (
    <Card title="ملخص المخزون">
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4" data-testid="stock-overview">
        <Stat label="عدد الأصناف" value={String(view.items)} />
        <Stat label="عدد المخازن" value={String(Math.max(1, list.length))} />
        <Stat label="أصناف خلصت" value={String(view.out)} />
        <Stat label="تحت الحد الأدنى" value={String(view.low.length)} />
      </div>
      {view.low.length > 0 && (
        <ul className="mt-3 flex flex-wrap gap-2 text-sm" data-testid="low-list">
          {view.low.slice(0, 12).map((item) => (
            <li key={item.id}>
              <Button size="sm" variant="ghost" onClick={() => onItem(item.id)} data-nolang="">
                {item.name}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <h3 className="mt-4 font-bold">قيمة المخزون بآخر سعر شراء</h3>
      <div className="mt-1 flex flex-wrap gap-3" data-testid="stock-value">
        {Object.entries(view.value).map(([cc, v]) => (
          <span key={cc} className="num font-semibold">
            {moneyText(v)} {cc}
          </span>
        ))}
      </div>
      {view.unpriced > 0 && <p className="mt-2 text-sm text-mute">{unpricedText(view.unpriced)}</p>}
      <h3 className="mt-4 font-bold">{`حركات النهارده (${shortDateText(new Date())})`}</h3>
      <ul className="mt-2 text-sm" data-testid="today-moves">
        {today.map((row) => (
          <li key={row.item.id + row.move.id}>
            <span data-nolang="">{row.item.name}</span> · <span data-nolang="">{row.move.t}</span> ·{" "}
            <Qty value={row.move.qi - row.move.qo} /> <span data-nolang="">{row.item.unit}</span>
          </li>
        ))}
      </ul>
    </Card>
  );
}

export function MovesTab() {
  const { items, list, settings } = useStock();
  const [period, setPeriod] = useState<Period>("m");
  const [dir, setDir] = useState<"" | "in" | "out">("");
  const [wh, setWh] = useState("");
  const [text, setText] = useState("");
  const report = movementReport(items, { period, dir, warehouse: wh, text });
  return (
    <Card
      title="تقرير حركة المخزون"
      actions={
        <Button
          size="sm"
          className="print:hidden"
          onClick={() => printTitled("حركة المخزون " + todayDate())}
        >
          طباعة
        </Button>
      }
    >
      <div className="mb-3 grid grid-cols-2 gap-3 sm:grid-cols-4 print:hidden">
        <Select
          aria-label="المدة"
          data-testid="report-period"
          value={period}
          onChange={(e) => setPeriod(e.target.value as Period)}
        >
          <option value="t">النهارده</option>
          <option value="w">آخر 7 أيام</option>
          <option value="m">آخر 31 يوم</option>
          <option value="a">الكل</option>
        </Select>
        <Select
          aria-label="الاتجاه"
          value={dir}
          onChange={(e) => setDir(e.target.value as typeof dir)}
        >
          <option value="">وارد وصادر</option>
          <option value="in">وارد</option>
          <option value="out">صادر</option>
        </Select>
        <Select aria-label="المخزن" value={wh} onChange={(e) => setWh(e.target.value)}>
          <option value="">كل المخازن</option>
          {list.map((w) => (
            <option key={w.id} value={w.id} {...nolang(namedByUser(w.id))}>
              {w.name}
            </option>
          ))}
        </Select>
        <TextInput
          placeholder="بحث بالصنف أو البيان"
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
      </div>
      <table className="w-full text-sm" data-testid="report-table">
        <thead>
          <tr className="text-mute">
            <th className="text-start">التاريخ</th>
            <th className="text-start">الصنف</th>
            <th className="text-start">البيان</th>
            <th className="text-start">المخزن</th>
            <th>وارد</th>
            <th>صادر</th>
            <th>الوحدة</th>
          </tr>
        </thead>
        <tbody>
          {report.rows.map((row) => (
            <tr key={row.item.id + row.move.id} className="border-t border-line">
              <td>{row.move.d}</td>
              <td data-nolang="">{row.item.name}</td>
              <td data-nolang="">{row.move.t}</td>
              <td {...nolang(namedByUser(row.move.w || "main"))}>
                {warehouseName(settings, row.move.w || "main")}
              </td>
              <td className="text-center">{row.move.qi ? <Qty value={row.move.qi} /> : ""}</td>
              <td className="text-center">{row.move.qo ? <Qty value={row.move.qo} /> : ""}</td>
              <td className="text-center" data-nolang="">
                {row.item.unit}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {report.more && <p className="mt-2 text-sm text-mute">{REPORT_CUT_TEXT}</p>}
    </Card>
  );
}

function CountCard() {
  const { items, list, settings } = useStock();
  const [wh, setWh] = useState("main");
  const [counts, setCounts] = useState<Record<string, string>>({});
  const [filter, setFilter] = useState("");
  const rows = countRows(searchItems(items, filter), wh, compareNames);
  const diffs = rows.filter((row) => {
    const d = countDifference(row.balance, counts[row.item.id] ?? "");
    return d !== null && d !== 0;
  });
  const name = warehouseName(settings, wh);
  const run = () => {
    if (!diffs.length) return;
    const ask = `تسجيل ${diffs.length} فرق جرد في ${name}؟ هتتضاف حركات تسوية وسجل الحركات القديم مايتغيرش.`;
    if (!window.confirm(ask)) return;
    const { n, err } = postStockCount(wh, name, counts);
    if (err) return toast(err);
    setCounts({});
    toast(`اتسجلت ${n} تسوية جرد في ${name}.`);
  };
  return (
    <Card title="جرد مخزن">
      <div className="mb-3 grid grid-cols-1 gap-3 sm:grid-cols-2">
        <WarehouseSelect
          list={list}
          value={wh}
          onChange={(next) => {
            setWh(next);
            setCounts({});
          }}
          testId="count-wh"
          label="المخزن"
        />
        <Field label="بحث">
          {({ id }) => (
            <TextInput id={id} value={filter} onChange={(e) => setFilter(e.target.value)} />
          )}
        </Field>
      </div>
      <ul className="divide-y divide-line">
        {rows.map((row) => {
          const d = countDifference(row.balance, counts[row.item.id] ?? "");
          return (
            <li
              key={row.item.id}
              className="flex items-center justify-between gap-3 py-1.5"
              data-testid="count-row"
            >
              <span>
                <span data-nolang="">{row.item.name}</span> · <Qty value={row.balance} />{" "}
                <span data-nolang="">{row.item.unit}</span>
              </span>
              <span className="flex items-center gap-2">
                <TextInput
                  className="w-28"
                  dir="ltr"
                  aria-label={`العد: ${row.item.name}`}
                  data-testid="count-input"
                  value={counts[row.item.id] ?? ""}
                  onChange={(e) => setCounts((c) => ({ ...c, [row.item.id]: e.target.value }))}
                />
                <span className="w-20 text-sm" data-testid="count-diff">
                  {d === null ? "" : d === 0 ? "مظبوط" : <Qty value={d} />}
                </span>
              </span>
            </li>
          );
        })}
      </ul>
      <Button
        className="mt-3"
        variant="primary"
        disabled={!diffs.length}
        data-testid="count-post"
        onClick={run}
      >
        {diffs.length ? `تسجيل ${diffs.length} فرق` : "تسجيل الفروقات"}
      </Button>
    </Card>
  );
}

function SuggestionCard() {
  const { items } = useStock();
  const [past, setPast] = useState("30");
  const [cover, setCover] = useState("30");
  const rows = purchaseSuggestion(items, readNumber(past) || 30, readNumber(cover) || 30);
  const exportCsv = async () => {
    toast(
      await saveFile("اقتراح-شراء.csv", "text/csv;charset=utf-8", csvText(suggestionTable(rows))),
    );
  };
  return (
    <Card
      title="اقتراح شراء"
      actions={
        <Button size="sm" data-testid="suggest-csv" disabled={!rows.length} onClick={exportCsv}>
          تصدير CSV
        </Button>
      }
    >
      <div className="mb-3 grid grid-cols-2 gap-3">
        <Field label="احسب من آخر (يوم)">
          {({ id }) => (
            <NumberInput id={id} value={past} onChange={(e) => setPast(e.target.value)} />
          )}
        </Field>
        <Field label="عايز المخزون يكفي (يوم)">
          {({ id }) => (
            <NumberInput id={id} value={cover} onChange={(e) => setCover(e.target.value)} />
          )}
        </Field>
      </div>
      <table className="w-full text-sm" data-testid="suggestion-table">
        <thead>
          <tr>
            <th className="text-start">الصنف</th>
            <th>الرصيد</th>
            <th>المباع في المدة</th>
            <th>متوسط يومي</th>
            <th>يكفي كام يوم</th>
            <th>مقترح شراء</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.item.id} className="border-t border-line">
              <td data-nolang="">{row.item.name}</td>
              <td className="text-center">
                <Qty value={row.balance} />
              </td>
              <td className="text-center">
                <Qty value={row.out} />
              </td>
              <td className="text-center">{row.avg.toFixed(2)}</td>
              <td className="text-center">{coverText(row.cover)}</td>
              <td className="text-center">{row.buy ? row.buy : "كفاية"}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </Card>
  );
}

export function CountTab() {
  return (
    <div className="flex flex-col gap-4">
      <CountCard />
      <SuggestionCard />
    </div>
  );
}
