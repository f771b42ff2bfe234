// The treasury: overview with the cash count, the statement sheet of one box, the movements
// report, and the accounts with transfers, manual entries and the quick-entry batch. Every
// change goes through the cash owner; the screen only holds what is being typed.
import { type ReactNode, useMemo, useRef, useState } from "react";
import { useDeletion } from "../core/activity/DeletionPrompt";
import { can, useCurrentUser } from "../core/permissions";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import {
  Button,
  Card,
  Callout,
  Field,
  NumberInput,
  Select,
  TextInput,
  cn,
  controlClass,
  toast,
} from "../core/ui";
import { latestRate } from "../accounts/rates";
import { ratesSet } from "../accounts/ratesSet";
import { readRateRecords } from "../accounts/ratesView";
import { convert } from "../accounts/rates";
import { currencyName, currencySymbol, currencyTables } from "../accounts/currency";
import {
  moneyText,
  readNumber,
  searchKey,
  shortDateText,
  signedMoneyText,
  todayDate,
} from "../core/values";
import {
  BOX_TYPES,
  BOX_TYPE_FORM_LABELS,
  BOX_TYPE_LABELS,
  EXPENSE_CATEGORIES,
  type BoxType,
  type CashBox,
  boxBalance,
  boxRunningBalances,
  boxType,
  canQuickAdd,
  canTransfer,
  countDifference,
  countText,
  countableBoxes,
  hasOpeningEntry,
  manualEntry,
  newBox,
  quickAddEntry,
} from "../money/cash";
import {
  PASTE_NOTHING,
  batchOf,
  batchRow,
  batchTotals,
  parsePasted,
  pasteAddedText,
  postedText,
  readBatches,
} from "../money/cashBatch";
import {
  type Direction,
  type MovementFilter,
  type Period,
  MOVEMENT_LIMIT,
  PERIOD_LABELS,
  balanceSheet,
  movementReport,
  movementsHeading,
  todaysMovements,
  totalsByCurrency,
} from "../money/cashReports";
import {
  LOG_ACCOUNTS,
  LOG_NEW_BOX,
  LOG_SHEET,
  addBatchRows,
  addBox,
  addEntries,
  addOpening,
  batchSet,
  cashBoxDeletion,
  cashEntryDeletion,
  clearBatch,
  makeTransfer,
  postBatch,
  removeBatchRow,
  starEntry,
} from "../money/cashSet";
import { StatementImport } from "../money/StatementImport";
import { useBoxes } from "../money/useBoxes";
import {
  PDF_FAILED,
  PDF_TITLE,
  dayOfInput,
  sheetDocument,
  sheetPdfFile,
  sheetView,
  sheetWorkbookFile,
  sheetWorkbookName,
  sheetWorkbookRows,
} from "../money/cashSheet";
import { currentBrand } from "../core/brand";
import { DocumentReconciliation } from "../documents/look/DocumentReconciliation";
import { Documents, VOUCHER_MODES } from "../documents/DocumentsScreen";
import { requestDocs } from "../documents/route";
import { type TreasuryTab, mayIssueVouchers, offeredTabs } from "./treasuryTabs";
import { paintDocument } from "../export/document-painter";
import { printPage, shareFile } from "../core/handover/handover";
import { sharePdf } from "../core/handover/pdf-share";
import { MSG_PREPARING_PDF } from "../core/handover/report-pdf";
import { spreadsheetXml } from "../export/spreadsheet";
import { place, registerScreenPlaces } from "../core/search/screenSearch";

/** Marks the page while the movements report is printed. */
const PRINT_CLASS = "pay-print";

type Tab = TreasuryTab;

const TAB_LABELS: Readonly<Record<Tab, string>> = {
  ov: "نظرة عامة",
  sh: "كشف الخزينة",
  vch: "السندات",
  mov: "الحركات",
  acc: "الحسابات والتحويلات",
  rec: "مطابقة",
};

function sym(box: CashBox): string {
  return currencySymbol(box.cur);
}

function signed(value: number): string {
  return signedMoneyText(value);
}

function Figure({ label, value, testId }: { label: string; value: ReactNode; testId?: string }) {
  return (
    <div className="rounded-xl bg-page px-4 py-3">
      <div className="text-sm text-mute">{label}</div>
      <div className="num text-lg font-bold text-ink" data-testid={testId}>
        {value}
      </div>
    </div>
  );
}

function CurrencySelect({
  value,
  onChange,
  id,
}: {
  value: string;
  onChange: (v: string) => void;
  id: string;
}) {
  return (
    <Select id={id} value={value} onChange={(event) => onChange(event.target.value)}>
      {currencyTables().options.map((option) => (
        <option key={option.code} value={option.code}>
          {option.label}
        </option>
      ))}
    </Select>
  );
}

/** The creation form: on the overview the opening is always confirmed, on accounts only above 0. */
function CreateBox({
  onOverview,
  onCreated,
}: {
  onOverview: boolean;
  onCreated?: (id: string) => void;
}) {
  const [name, setName] = useState(onOverview ? "الخزينة" : "");
  const [ty, setTy] = useState<BoxType>("cash");
  const [cur, setCur] = useState("EGP");
  const [opening, setOpening] = useState("");
  const [confirming, setConfirming] = useState(false);
  const amount = readNumber(opening);
  const change = (f: () => void) => {
    f();
    setConfirming(false);
  };
  const needsConfirm = onOverview || amount > 0;
  const today = todayDate();
  const confirmText = onOverview
    ? "هيتم إنشاء «" +
      name.trim() +
      "»" +
      (amount > 0
        ? " برصيد افتتاحي " + moneyText(amount) + " " + currencySymbol(cur) + " بتاريخ النهارده"
        : " من غير رصيد افتتاحي") +
      ". تقدر تعدّله أو تحذفه بعدين."
    : "هيتسجل رصيد افتتاحي " +
      moneyText(amount) +
      " " +
      currencySymbol(cur) +
      " في «" +
      name.trim() +
      "» بتاريخ " +
      today +
      ". تقدر تحذفه بعدين من حركات الحساب.";
  const create = () => {
    if (!name.trim()) return;
    if (needsConfirm && !confirming) {
      setConfirming(true);
      return;
    }
    const box = newBox({ name, ty, cur, opening: amount > 0 ? amount : 0 }, today);
    if (typeof box === "string") return toast(box);
    const err = addBox(box, onOverview ? LOG_NEW_BOX : LOG_ACCOUNTS);
    toast(err);
    if (err) return;
    setName(onOverview ? "الخزينة" : "");
    setOpening("");
    setConfirming(false);
    onCreated?.(box.id);
  };
  return (
    <form
      className="flex flex-col gap-3"
      data-testid="create-box"
      onSubmit={(event) => {
        event.preventDefault();
        create();
      }}
    >
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-4">
        <Field label="اسم الحساب">
          {({ id }) => (
            <TextInput
              id={id}
              data-testid="box-name"
              placeholder="الخزينة، بنك مصر، فودافون كاش…"
              value={name}
              onChange={(e) => change(() => setName(e.target.value))}
            />
          )}
        </Field>
        <Field label="النوع">
          {({ id }) => (
            <Select
              id={id}
              data-testid="box-type"
              value={ty}
              onChange={(e) => change(() => setTy(e.target.value as BoxType))}
            >
              {BOX_TYPES.map((t) => (
                <option key={t} value={t}>
                  {BOX_TYPE_FORM_LABELS[t]}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label="العملة">
          {({ id }) => (
            <CurrencySelect id={id} value={cur} onChange={(v) => change(() => setCur(v))} />
          )}
        </Field>
        <Field
          label={
            onOverview
              ? "الرصيد الافتتاحي (الفلوس اللي في الحساب دلوقتي)"
              : "رصيد افتتاحي (اختياري)"
          }
        >
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="box-opening"
              value={opening}
              onChange={(e) => change(() => setOpening(e.target.value))}
            />
          )}
        </Field>
      </div>
      {confirming && (
        <Callout title={onOverview ? undefined : "تأكيد الرصيد الافتتاحي"}>
          <span data-testid="create-confirm-text">{confirmText}</span>
        </Callout>
      )}
      <div>
        <Button
          type="submit"
          variant="primary"
          disabled={!name.trim()}
          data-testid="create-box-button"
        >
          {confirming ? "تأكيد وإنشاء الحساب" : "إنشاء الحساب"}
        </Button>
      </div>
    </form>
  );
}

function CashCount({ boxes }: { boxes: readonly CashBox[] }) {
  const [counted, setCounted] = useState<Record<string, string>>({});
  const tills = countableBoxes(boxes);
  if (!tills.length) return null;
  return (
    <Card title="جرد الخزينة (عدّ النقدية)">
      <ul className="flex flex-col gap-3" data-testid="cash-count">
        {tills.map((box) => {
          const typed = counted[box.id] ?? "";
          const diff = typed.trim() ? countDifference(readNumber(typed), box) : null;
          return (
            <li key={box.id} className="flex flex-wrap items-end gap-3">
              <span className="min-w-32 font-semibold" data-nolang="">
                {box.name}
              </span>
              <span className="num text-mute">
                {signed(boxBalance(box))} {sym(box)}
              </span>
              <Field label="المعدود">
                {({ id }) => (
                  <NumberInput
                    id={id}
                    data-testid={"count-" + box.id}
                    value={typed}
                    onChange={(e) => setCounted((c) => ({ ...c, [box.id]: e.target.value }))}
                  />
                )}
              </Field>
              {diff !== null && (
                <span
                  data-testid={"count-result-" + box.id}
                  className={cn("font-bold", diff === 0 ? "text-emerald-700" : "text-red-700")}
                >
                  {countText(diff)}
                  {diff !== 0 && " " + sym(box)}
                </span>
              )}
            </li>
          );
        })}
      </ul>
    </Card>
  );
}

/** "+ سند قبض" and "+ سند صرف": the vouchers tab, opened in that mode. */
function VoucherButtons({ onVoucher }: { onVoucher: (kind: "rcpt" | "pay") => void }) {
  if (!mayIssueVouchers(can)) return null;
  return (
    <div className="grid grid-cols-1 gap-3 sm:grid-cols-2" data-testid="voucher-buttons">
      <Button data-testid="ov-rcpt" variant="primary" onClick={() => onVoucher("rcpt")}>
        <span className="flex flex-col items-start">
          <span>+ سند قبض</span>
          <span className="text-sm font-normal">فلوس داخلة من عميل</span>
        </span>
      </Button>
      <Button data-testid="ov-pay" onClick={() => onVoucher("pay")}>
        <span className="flex flex-col items-start">
          <span>+ سند صرف</span>
          <span className="text-sm font-normal">فلوس خارجة لمورد أو مصروف</span>
        </span>
      </Button>
    </div>
  );
}

function Overview({
  boxes,
  onVoucher,
}: {
  boxes: readonly CashBox[];
  onVoucher: (kind: "rcpt" | "pay") => void;
}) {
  const now = new Date();
  if (!boxes.length) {
    return <Card title="ابدأ بخزنتك الأولى">{can("cash") ? <CreateBox onOverview /> : null}</Card>;
  }
  const totals = totalsByCurrency(boxes, now);
  const sheet = balanceSheet(boxes);
  const today = todaysMovements(boxes, now);
  return (
    <div className="flex flex-col gap-4">
      <Card title="إجمالي الخزينة حسب العملة">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3" data-testid="currency-totals">
          {totals.map((t) => (
            <div key={t.cur} className="rounded-xl bg-page px-4 py-3">
              <div className="text-sm text-mute">
                {currencyName(t.cur)} ({t.boxes})
              </div>
              <div className="num text-xl font-bold">
                {signed(t.balance)} {currencySymbol(t.cur)}
              </div>
              {(t.todayIn > 0 || t.todayOut > 0) && (
                <div className="num text-sm">
                  {"+ " + moneyText(t.todayIn)} {"- " + moneyText(t.todayOut)} النهارده
                </div>
              )}
            </div>
          ))}
        </div>
      </Card>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3" data-testid="box-cards">
        {boxes.map((box) => {
          const ty = boxType(box);
          const balance = boxBalance(box);
          return (
            <div key={box.id} className="rounded-xl border border-line bg-card px-4 py-3">
              <div className="font-semibold">
                {ty === "bank" ? "بنك: " : ty === "wallet" ? "محفظة: " : ""}
                <span data-nolang="">{box.name}</span>
              </div>
              <div
                className={cn("num text-lg font-bold", balance < 0 && "text-red-700")}
                data-testid={"box-balance-" + box.id}
              >
                {signed(balance)} {sym(box)}
              </div>
            </div>
          );
        })}
      </div>
      <Card title="كشف الأرصدة (كل الحسابات)">
        <table className="w-full text-right" data-testid="balance-sheet">
          <thead>
            <tr className="text-sm text-mute">
              <th>الحساب</th>
              <th>أول المدة</th>
              <th>داخل</th>
              <th>خارج</th>
              <th>الرصيد</th>
            </tr>
          </thead>
          <tbody className="num">
            {sheet.map((row) => (
              <tr key={row.box.id}>
                <td>
                  <span data-nolang="">{row.box.name}</span> ({sym(row.box)})
                </td>
                <td>{signed(row.opening)}</td>
                <td>{moneyText(row.inn)}</td>
                <td>{moneyText(row.out)}</td>
                <td>{signed(row.balance)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Card>
      <VoucherButtons onVoucher={onVoucher} />
      <Card title={"حركات النهارده (" + todayDate() + ")"}>
        {today.length ? (
          <ul className="flex flex-col gap-2" data-testid="today-moves">
            {today.map((m) => (
              <li key={m.box.id + m.entry.id} className="flex flex-wrap justify-between gap-2">
                <span>
                  <span data-nolang="">{m.entry.t}</span>{" "}
                  <span className="text-mute">
                    · <span data-nolang="">{m.box.name}</span>
                  </span>
                </span>
                <span className="num text-sm text-mute">
                  قبل: {signed(m.before)} ← بعد: {signed(m.after)} {sym(m.box)}
                </span>
                <span
                  className={cn(
                    "num font-bold",
                    m.entry.inn > 0 ? "text-emerald-700" : "text-red-700",
                  )}
                >
                  {m.entry.inn > 0 ? "+" + moneyText(m.entry.inn) : "-" + moneyText(m.entry.out)}
                </span>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-mute">لسه مفيش حركات النهارده.</p>
        )}
      </Card>
      <CashCount boxes={boxes} />
    </div>
  );
}

function BoxChips({
  boxes,
  selected,
  onSelect,
}: {
  boxes: readonly CashBox[];
  selected: string;
  onSelect: (id: string) => void;
}) {
  return (
    <div className="flex flex-wrap gap-2" data-testid="box-chips">
      {boxes.map((box) => (
        <button
          key={box.id}
          type="button"
          onClick={() => onSelect(box.id)}
          className={cn(
            "rounded-full border px-3 py-1 text-sm",
            box.id === selected ? "border-kv bg-kv text-white" : "border-line bg-card",
          )}
          data-nolang=""
        >
          {box.name}
        </button>
      ))}
    </div>
  );
}

function StatementSheet({ boxes }: { boxes: readonly CashBox[] }) {
  const [chosen, setChosen] = useState("");
  const [search, setSearch] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [quick, setQuick] = useState({ d: todayDate(), t: "", inn: "", out: "" });
  const box = boxes.find((b) => b.id === chosen) ?? boxes[0];
  if (!box) return <Callout>أنشئ خزنة أو بنك أو محفظة الأول من «نظرة عامة».</Callout>;
  const view = sheetView(box, { search, from: dayOfInput(from), to: dayOfInput(to) });
  const { rows, inn, out } = view;
  const curName = currencyName(box.cur);
  const exportExcel = async () => {
    const xml = spreadsheetXml(sheetWorkbookName(box), sheetWorkbookRows(box, view, curName));
    toast(await shareFile(sheetWorkbookFile(box), "application/vnd.ms-excel", xml));
  };
  const exportPdf = async () => {
    toast(MSG_PREPARING_PDF);
    const now = new Date();
    let bytes: Uint8Array;
    try {
      bytes = await paintDocument(
        sheetDocument(box, view, curName, { search, from, to }, now),
        currentBrand(),
      );
    } catch {
      return toast(PDF_FAILED);
    }
    toast(await sharePdf(sheetPdfFile(box, now), bytes, PDF_TITLE));
  };
  const add = () => {
    const entry = quickAddEntry(quick);
    if (!entry) return;
    const err = addEntries(box.id, [entry], LOG_SHEET);
    toast(err);
    if (!err) setQuick({ d: quick.d, t: "", inn: "", out: "" });
  };
  return (
    <div className="flex flex-col gap-4" data-testid="statement-sheet">
      <BoxChips boxes={boxes} selected={box.id} onSelect={setChosen} />
      <div className="grid grid-cols-3 gap-3">
        <Figure label="وارد" value={moneyText(inn)} testId="sheet-in" />
        <Figure label="صادر" value={moneyText(out)} testId="sheet-out" />
        <Figure
          label="الرصيد"
          value={signed(boxBalance(box)) + " " + sym(box)}
          testId="sheet-balance"
        />
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Field label="بحث في البيان">
          {({ id }) => (
            <TextInput id={id} value={search} onChange={(e) => setSearch(e.target.value)} />
          )}
        </Field>
        <Field label="من">
          {({ id }) => (
            <TextInput id={id} type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
          )}
        </Field>
        <Field label="إلى">
          {({ id }) => (
            <TextInput id={id} type="date" value={to} onChange={(e) => setTo(e.target.value)} />
          )}
        </Field>
      </div>
      <form
        className="grid grid-cols-2 gap-2 sm:grid-cols-[1fr_2fr_1fr_1fr_auto]"
        data-testid="quick-add"
        onSubmit={(event) => {
          event.preventDefault();
          add();
        }}
      >
        <TextInput
          aria-label="التاريخ"
          dir="ltr"
          value={quick.d}
          onChange={(e) => setQuick({ ...quick, d: e.target.value })}
        />
        <TextInput
          aria-label="بيان المعاملة"
          placeholder="بيان المعاملة"
          data-testid="quick-text"
          value={quick.t}
          onChange={(e) => setQuick({ ...quick, t: e.target.value })}
        />
        <TextInput
          aria-label="وارد"
          placeholder="وارد"
          data-testid="quick-in"
          value={quick.inn}
          onChange={(e) => setQuick({ ...quick, inn: e.target.value, out: "" })}
        />
        <TextInput
          aria-label="صادر"
          placeholder="صادر"
          data-testid="quick-out"
          value={quick.out}
          onChange={(e) => setQuick({ ...quick, out: e.target.value, inn: "" })}
        />
        <Button type="submit" variant="primary" disabled={!canQuickAdd(quick)}>
          + أضف
        </Button>
      </form>
      <p className="text-sm text-mute">
        اضغط على أي صف لتمييزه بنجمة. السندات والفواتير والتحويلات بتظهر هنا لوحدها لما تختار الحساب
        وقت التسجيل، فمفيش داعي تكتبها مرتين.
      </p>
      <table className="w-full text-right" data-testid="sheet-rows">
        <thead>
          <tr className="text-sm text-mute">
            <th>التاريخ</th>
            <th>بيان المعاملة</th>
            <th>وارد</th>
            <th>صادر</th>
            <th>الرصيد</th>
          </tr>
        </thead>
        <tbody className="num">
          {rows.map(({ entry, bal }) => (
            <tr
              key={entry.id}
              className={cn("cursor-pointer", entry.hl && "bg-amber-50")}
              onClick={() => toast(starEntry(box.id, entry.id))}
            >
              <td>{entry.d}</td>
              <td>
                {entry.hl ? "★ " : ""}
                <span data-nolang="">{entry.t}</span>
              </td>
              <td>{entry.inn ? moneyText(entry.inn) : ""}</td>
              <td>{entry.out ? moneyText(entry.out) : ""}</td>
              <td>{signed(bal)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="flex flex-wrap gap-2">
        <Button onClick={() => void exportExcel()} data-testid="sheet-excel">
          تصدير الكشف إكسل
        </Button>
        <Button onClick={() => void exportPdf()} data-testid="sheet-pdf">
          تصدير الكشف PDF
        </Button>
      </div>
      <StatementImport box={box} />
    </div>
  );
}

function Movements({ boxes }: { boxes: readonly CashBox[] }) {
  const [filter, setFilter] = useState<MovementFilter>({
    box: "",
    dir: "all",
    period: "m",
    from: null,
    to: null,
    search: "",
  });
  const [range, setRange] = useState({ from: "", to: "" });
  const report = useMemo(
    () =>
      movementReport(boxes, { ...filter, from: dayOfInput(range.from), to: dayOfInput(range.to) }),
    [boxes, filter, range],
  );
  const all = !filter.box;
  const heading = movementsHeading(boxes, {
    ...filter,
    from: dayOfInput(range.from),
    to: dayOfInput(range.to),
  });
  const print = () => {
    const root = document.documentElement;
    root.classList.add(PRINT_CLASS);
    window.setTimeout(() => {
      try {
        printPage("تقرير الخزينة " + shortDateText(new Date()));
      } finally {
        window.setTimeout(() => root.classList.remove(PRINT_CLASS), 800);
      }
    }, 100);
  };
  const brand = currentBrand();
  return (
    <div className="flex flex-col gap-4" data-testid="movements">
      <header className="hidden text-center print:block" data-testid="mov-heading">
        <p className="text-lg font-bold" data-nolang="">
          {brand.name}
        </p>
        {brand.line && <p data-nolang="">{brand.line}</p>}
        <p className="font-bold">{heading.title}</p>
        <p>{heading.period}</p>
      </header>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-4 print:hidden">
        <Field label="الحساب">
          {({ id }) => (
            <Select
              id={id}
              value={filter.box}
              onChange={(e) => setFilter({ ...filter, box: e.target.value })}
            >
              <option value="">كل الخزن والبنوك</option>
              {boxes.map((b) => (
                <option key={b.id} value={b.id} data-nolang="">
                  {b.name}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label="الاتجاه">
          {({ id }) => (
            <Select
              id={id}
              value={filter.dir}
              onChange={(e) => setFilter({ ...filter, dir: e.target.value as Direction })}
            >
              <option value="all">داخل وخارج</option>
              <option value="in">داخل بس</option>
              <option value="out">خارج بس</option>
            </Select>
          )}
        </Field>
        <Field label="الفترة">
          {({ id }) => (
            <Select
              id={id}
              data-testid="mov-period"
              value={filter.period}
              onChange={(e) => setFilter({ ...filter, period: e.target.value as Period })}
            >
              {(Object.keys(PERIOD_LABELS) as Period[]).map((p) => (
                <option key={p} value={p}>
                  {PERIOD_LABELS[p]}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label="بحث">
          {({ id }) => (
            <TextInput
              id={id}
              value={filter.search}
              onChange={(e) => setFilter({ ...filter, search: e.target.value })}
            />
          )}
        </Field>
      </div>
      {filter.period === "r" && (
        <div className="grid grid-cols-2 gap-3 sm:max-w-md print:hidden">
          <Field label="من">
            {({ id }) => (
              <TextInput
                id={id}
                type="date"
                value={range.from}
                onChange={(e) => setRange({ ...range, from: e.target.value })}
              />
            )}
          </Field>
          <Field label="إلى">
            {({ id }) => (
              <TextInput
                id={id}
                type="date"
                value={range.to}
                onChange={(e) => setRange({ ...range, to: e.target.value })}
              />
            )}
          </Field>
        </div>
      )}
      <table className="w-full text-right">
        <thead>
          <tr className="text-sm text-mute">
            <th>العملة</th>
            <th>رصيد أول الفترة</th>
            <th>داخل</th>
            <th>خارج</th>
            <th>رصيد آخر الفترة</th>
          </tr>
        </thead>
        <tbody className="num" data-testid="mov-summary">
          {report.summary.map((s) => (
            <tr key={s.cur}>
              <td>{currencyName(s.cur)}</td>
              <td>{signed(s.opening)}</td>
              <td>{moneyText(s.inn)}</td>
              <td>{moneyText(s.out)}</td>
              <td>{signed(s.closing)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {report.rows.length ? (
        <table className="w-full text-right" data-testid="mov-rows">
          <thead>
            <tr className="text-sm text-mute">
              <th>التاريخ</th>
              {all && <th>الحساب</th>}
              <th>البيان</th>
              <th>الرصيد قبلها</th>
              <th>داخل</th>
              <th>خارج</th>
              <th>الرصيد بعدها</th>
              <th>العملة</th>
            </tr>
          </thead>
          <tbody className="num">
            {report.rows.map((m) => (
              <tr key={m.box.id + m.entry.id}>
                <td>{m.entry.d}</td>
                {all && <td data-nolang="">{m.box.name}</td>}
                <td data-nolang="">{m.entry.t}</td>
                <td>{signed(m.before)}</td>
                <td>{m.entry.inn ? moneyText(m.entry.inn) : ""}</td>
                <td>{m.entry.out ? moneyText(m.entry.out) : ""}</td>
                <td>{signed(m.after)}</td>
                <td>{sym(m.box)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <p className="text-mute">مفيش حركات بالفلتر ده.</p>
      )}
      {report.count > MOVEMENT_LIMIT && (
        <p className="text-mute">معروض أول 400 حركة. ضيّق الفلتر لو عايز الباقي.</p>
      )}
      <Button className="w-fit print:hidden" onClick={print} data-testid="mov-print">
        طباعة تقرير الحركات / PDF
      </Button>
    </div>
  );
}

function OpeningForm({ boxes }: { boxes: readonly CashBox[] }) {
  const [boxId, setBoxId] = useState("");
  const [amount, setAmount] = useState("");
  const [confirming, setConfirming] = useState(false);
  const box = boxes.find((b) => b.id === boxId) ?? boxes[0];
  const value = readNumber(amount);
  if (!box) return null;
  const today = todayDate();
  const submit = () => {
    if (!(value > 0)) return;
    if (!confirming) return setConfirming(true);
    const err = addOpening(box.id, value, today);
    toast(err || "اتسجل الرصيد الافتتاحي");
    if (!err) {
      setAmount("");
      setConfirming(false);
    }
  };
  return (
    <Card title="تسجيل رصيد افتتاحي لحساب موجود">
      <div className="flex flex-wrap items-end gap-3">
        <Select
          aria-label="الحساب"
          value={box.id}
          onChange={(e) => {
            setBoxId(e.target.value);
            setConfirming(false);
          }}
        >
          {boxes.map((b) => (
            <option key={b.id} value={b.id} data-nolang="">
              {b.name}
            </option>
          ))}
        </Select>
        <NumberInput
          aria-label="المبلغ"
          value={amount}
          onChange={(e) => {
            setAmount(e.target.value);
            setConfirming(false);
          }}
        />
        <Button variant="primary" disabled={!(value > 0)} onClick={submit}>
          {confirming ? "تأكيد التسجيل" : "تسجيل رصيد افتتاحي"}
        </Button>
      </div>
      {confirming && (
        <Callout title="تأكيد" className="mt-3">
          {"هيتسجل رصيد افتتاحي " +
            moneyText(value) +
            " " +
            sym(box) +
            " في «" +
            box.name +
            "» بتاريخ " +
            today +
            "."}
          {hasOpeningEntry(box) && " تنبيه: فيه رصيد افتتاحي متسجل قبل كده في الحساب ده."}
        </Callout>
      )}
    </Card>
  );
}

function TransferForm({ boxes }: { boxes: readonly CashBox[] }) {
  const [from, setFrom] = useState(boxes[0]?.id ?? "");
  const [to, setTo] = useState(boxes[1]?.id ?? "");
  const [sent, setSent] = useState("");
  const [received, setReceived] = useState("");
  const rates = readRateRecords(useRecordSet(ratesSet));
  if (boxes.length < 2) return null;
  const source = boxes.find((b) => b.id === from);
  const target = boxes.find((b) => b.id === to);
  const form = { from, to, sent: readNumber(sent), received: readNumber(received) };
  const across = !!source && !!target && source.cur !== target.cur;
  const hint =
    across && form.sent > 0 ? convert(form.sent, source.cur, target.cur, latestRate(rates)) : null;
  const run = () => {
    const err = makeTransfer(form, todayDate());
    toast(err);
    if (!err) {
      setSent("");
      setReceived("");
    }
  };
  const pick = (value: string, set: (v: string) => void) => (
    <Select value={value} onChange={(e) => set(e.target.value)}>
      {boxes.map((b) => (
        <option key={b.id} value={b.id} data-nolang="">
          {b.name}
        </option>
      ))}
    </Select>
  );
  return (
    <Card title="تحويل بين الحسابات">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-4" data-testid="transfer">
        <Field label="من حساب">{() => pick(from, setFrom)}</Field>
        <Field label="إلى حساب">{() => pick(to, setTo)}</Field>
        <Field label={"المبلغ المحوّل (" + (source ? currencyName(source.cur) : "") + ")"}>
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="transfer-sent"
              value={sent}
              onChange={(e) => setSent(e.target.value)}
            />
          )}
        </Field>
        {across && (
          <Field label={"المبلغ المستلم (" + currencyName(target.cur) + ")"}>
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="transfer-received"
                value={received}
                onChange={(e) => setReceived(e.target.value)}
              />
            )}
          </Field>
        )}
      </div>
      {hint !== null && target && (
        <p className="mt-2 text-sm text-mute">
          {"حسب أسعار الصرف المسجلة: " +
            moneyText(hint) +
            " " +
            sym(target) +
            " تقريبا. اكتب المبلغ الفعلي اللي اتسلم."}
        </p>
      )}
      <Button className="mt-3" variant="primary" disabled={!canTransfer(boxes, form)} onClick={run}>
        تنفيذ التحويل
      </Button>
    </Card>
  );
}

function ManualEntry({ box }: { box: CashBox }) {
  const [form, setForm] = useState({
    kind: "in" as "in" | "out",
    d: todayDate(),
    t: "",
    phone: "",
    amount: "",
    cat: "",
  });
  const submit = () => {
    const entry = manualEntry(form);
    if (typeof entry === "string") return toast(entry);
    const err = addEntries(box.id, [entry], LOG_ACCOUNTS);
    toast(err);
    if (!err) setForm({ ...form, t: "", phone: "", amount: "" });
  };
  return (
    <form
      className="grid grid-cols-1 gap-3 sm:grid-cols-3"
      data-testid="manual-entry"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <Field label="نوع الحركة">
        {({ id }) => (
          <Select
            id={id}
            value={form.kind}
            onChange={(e) => setForm({ ...form, kind: e.target.value as "in" | "out" })}
          >
            <option value="in">وارد / قبض</option>
            <option value="out">مصروف / صرف</option>
          </Select>
        )}
      </Field>
      <Field label="التاريخ">
        {({ id }) => (
          <TextInput
            id={id}
            dir="ltr"
            value={form.d}
            onChange={(e) => setForm({ ...form, d: e.target.value })}
          />
        )}
      </Field>
      <Field label="البيان">
        {({ id }) => (
          <TextInput
            id={id}
            data-testid="manual-text"
            value={form.t}
            onChange={(e) => setForm({ ...form, t: e.target.value })}
          />
        )}
      </Field>
      {boxType(box) === "wallet" && (
        <Field label="رقم موبايل المستلم / المرسل (اختياري)">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              value={form.phone}
              onChange={(e) => setForm({ ...form, phone: e.target.value })}
            />
          )}
        </Field>
      )}
      <Field label="المبلغ">
        {({ id }) => (
          <TextInput
            id={id}
            data-testid="manual-amount"
            value={form.amount}
            onChange={(e) => setForm({ ...form, amount: e.target.value })}
          />
        )}
      </Field>
      {form.kind === "out" && (
        <Field label="التصنيف">
          {({ id }) => (
            <Select
              id={id}
              value={form.cat}
              onChange={(e) => setForm({ ...form, cat: e.target.value })}
            >
              <option value="">غير مصروف عام</option>
              {EXPENSE_CATEGORIES.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </Select>
          )}
        </Field>
      )}
      <div className="self-end">
        <Button
          type="submit"
          variant="primary"
          disabled={!form.t.trim() || readNumber(form.amount) === 0}
        >
          تسجيل الحركة
        </Button>
      </div>
    </form>
  );
}

function QuickBatch({ box }: { box: CashBox }) {
  const rows = batchOf(readBatches(useRecordSet(batchSet)), box.id);
  const [fixed, setFixed] = useState({ k: "out" as "in" | "out", d: todayDate(), cat: "" });
  const [text, setText] = useState("");
  const [amount, setAmount] = useState("");
  const [pasted, setPasted] = useState("");
  const textRef = useRef<HTMLInputElement>(null);
  const totals = batchTotals(box, rows);
  const addOne = () => {
    const a = readNumber(amount);
    if (!text.trim() || !(a > 0)) return;
    const err = addBatchRows(box.id, [batchRow(fixed, text, a)]);
    toast(err);
    if (err) return;
    setText("");
    setAmount("");
    setTimeout(() => textRef.current?.focus(), 30);
  };
  const addPasted = () => {
    const lines = parsePasted(pasted);
    if (!lines.length) return toast(PASTE_NOTHING);
    const err = addBatchRows(
      box.id,
      lines.map((line) => batchRow(fixed, line.t, line.a)),
    );
    toast(err || pasteAddedText(lines.length));
    if (!err) setPasted("");
  };
  const postAll = () => {
    const result = postBatch(box.id);
    toast(result.err || postedText(result.count));
  };
  return (
    <Card title="إدخال سريع لدفعة حركات">
      <div className="flex flex-col gap-3" data-testid="batch">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
          <Select
            aria-label="نوع الحركة"
            value={fixed.k}
            onChange={(e) => setFixed({ ...fixed, k: e.target.value as "in" | "out" })}
          >
            <option value="in">وارد / قبض</option>
            <option value="out">مصروف / صرف</option>
          </Select>
          <TextInput
            aria-label="التاريخ"
            dir="ltr"
            value={fixed.d}
            onChange={(e) => setFixed({ ...fixed, d: e.target.value })}
          />
          {fixed.k === "out" && (
            <Select
              aria-label="التصنيف"
              value={fixed.cat}
              onChange={(e) => setFixed({ ...fixed, cat: e.target.value })}
            >
              <option value="">غير مصروف عام</option>
              {EXPENSE_CATEGORIES.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </Select>
          )}
        </div>
        <form
          className="flex flex-wrap gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            addOne();
          }}
        >
          <input
            className={cn(controlClass, "h-10")}
            ref={textRef}
            aria-label="البيان"
            placeholder="البيان"
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <TextInput
            aria-label="المبلغ"
            placeholder="المبلغ"
            value={amount}
            onChange={(e) => setAmount(e.target.value)}
          />
          <Button type="submit">+ أضف</Button>
        </form>
        <textarea
          className="min-h-20 rounded-lg border border-line p-2"
          data-testid="batch-paste"
          placeholder={"نولون شحن 500\nعمال 1200"}
          value={pasted}
          onChange={(e) => setPasted(e.target.value)}
        />
        <div>
          <Button onClick={addPasted} data-testid="batch-paste-add">
            إضافة السطور
          </Button>
        </div>
        {rows.length > 0 && (
          <>
            <ol className="flex flex-col gap-1" data-testid="batch-rows">
              {rows.map((row, i) => (
                <li key={row.id} className="num flex flex-wrap gap-3">
                  <span>{i + 1}</span>
                  <span>{row.k === "in" ? "وارد" : "صرف"}</span>
                  <span>{row.d}</span>
                  <span data-nolang="">{row.t}</span>
                  <span>{moneyText(row.a)}</span>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => toast(removeBatchRow(box.id, row.id))}
                  >
                    حذف
                  </Button>
                </li>
              ))}
            </ol>
            <div className="num flex flex-wrap gap-4">
              <span>وارد الدفعة: {moneyText(totals.inn)}</span>
              <span>صادر الدفعة: {moneyText(totals.out)}</span>
              <span>
                الرصيد بعد الترحيل: {signed(totals.after)} {sym(box)}
              </span>
            </div>
            <div className="flex gap-2">
              <Button variant="primary" onClick={postAll} data-testid="batch-post">
                {"ترحيل الكل (" + rows.length + ")"}
              </Button>
              <Button variant="ghost" onClick={() => toast(clearBatch(box.id))}>
                مسح الدفعة
              </Button>
            </div>
          </>
        )}
      </div>
    </Card>
  );
}

function AllBoxes({ boxes, onClose }: { boxes: readonly CashBox[]; onClose: () => void }) {
  const [search, setSearch] = useState("");
  const words = searchKey(search).split(" ").filter(Boolean);
  const shown = boxes.filter((b) => words.every((w) => searchKey(b.name).includes(w)));
  const currencies = [...new Set(boxes.map((b) => b.cur))];
  return (
    <Card title="كل الخزائن في مكان واحد" actions={<Button onClick={onClose}>إغلاق</Button>}>
      <div className="flex flex-col gap-4" data-testid="all-boxes">
        {boxes.length > 4 && (
          <TextInput
            aria-label="بحث"
            placeholder="بحث"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        )}
        {currencies.map((cur) => {
          const ofCur = boxes.filter((b) => b.cur === cur);
          const total = ofCur.reduce(
            (sum, b) => Math.floor((sum + boxBalance(b)) * 100 + 0.5) / 100,
            0,
          );
          return (
            <section key={cur} className="flex flex-col gap-2">
              <h3 className="font-bold">
                {"إجمالي " + currencyName(cur) + " (" + ofCur.length + " حساب)"}:{" "}
                <span className="num">
                  {signed(total)} {currencySymbol(cur)}
                </span>
              </h3>
              {shown
                .filter((b) => b.cur === cur)
                .map((b) => (
                  <div key={b.id} className="rounded-lg border border-line px-3 py-2">
                    <div className="flex justify-between font-semibold">
                      <span data-nolang="">{b.name}</span>
                      <span className="num">
                        {signed(boxBalance(b))} {sym(b)}
                      </span>
                    </div>
                    <ul className="num text-sm text-mute">
                      {b.e
                        .slice(-4)
                        .reverse()
                        .map((e) => (
                          <li key={e.id}>
                            {e.d} · <span data-nolang="">{e.t}</span> ·{" "}
                            {e.inn ? "+" + moneyText(e.inn) : "-" + moneyText(e.out)}
                          </li>
                        ))}
                    </ul>
                  </div>
                ))}
            </section>
          );
        })}
      </div>
    </Card>
  );
}

function Accounts({ boxes }: { boxes: readonly CashBox[] }) {
  const [selected, setSelected] = useState("");
  const [showAll, setShowAll] = useState(false);
  const { ask, prompt } = useDeletion();
  const box = boxes.find((b) => b.id === selected) ?? boxes[0];
  const running = box ? boxRunningBalances(box) : [];
  let inn = 0;
  let out = 0;
  for (const e of box?.e ?? []) {
    inn = Math.floor((inn + e.inn) * 100 + 0.5) / 100;
    out = Math.floor((out + e.out) * 100 + 0.5) / 100;
  }
  return (
    <div className="flex flex-col gap-4" data-testid="accounts">
      {prompt}
      {boxes.length > 0 && (
        <div>
          <Button onClick={() => setShowAll(!showAll)} data-testid="all-boxes-button">
            {"كل الخزائن في مكان واحد (" + boxes.length + ")"}
          </Button>
        </div>
      )}
      {showAll && <AllBoxes boxes={boxes} onClose={() => setShowAll(false)} />}
      <Card title="الحسابات">
        <table className="w-full text-right" data-testid="box-list">
          <tbody className="num">
            {boxes.map((b, i) => (
              <tr
                key={b.id}
                className={cn("cursor-pointer", b.id === box?.id && "bg-kv-l")}
                onClick={() => setSelected(b.id)}
              >
                <td>{i + 1}</td>
                <td data-nolang="">{b.name}</td>
                <td>{BOX_TYPE_LABELS[boxType(b)]}</td>
                <td>{b.e.length}</td>
                <td>{currencyName(b.cur)}</td>
                <td>{signed(boxBalance(b))}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Card>
      <Card title="حساب جديد">
        <CreateBox onOverview={false} onCreated={setSelected} />
      </Card>
      <OpeningForm boxes={boxes} />
      <TransferForm boxes={boxes} />
      {box && (
        <Card title={box.name} userTitle>
          <div className="flex flex-col gap-4">
            <div className="grid grid-cols-3 gap-3">
              <Figure label="إجمالي الوارد" value={moneyText(inn)} />
              <Figure label="إجمالي المصاريف والصادر" value={moneyText(out)} />
              <Figure
                label="الرصيد الحالي"
                value={signed(boxBalance(box)) + " " + sym(box)}
                testId="acc-balance"
              />
            </div>
            <table className="w-full text-right" data-testid="acc-entries">
              <tbody className="num">
                {box.e.map((e, i) => (
                  <tr key={e.id}>
                    <td>{e.d}</td>
                    <td data-nolang="">{e.t}</td>
                    <td>{e.inn ? moneyText(e.inn) : ""}</td>
                    <td>{e.out ? moneyText(e.out) : ""}</td>
                    <td>{signed(running[i]!)}</td>
                    <td>{e.cat ?? ""}</td>
                    <td>
                      <Button
                        size="sm"
                        variant="ghost"
                        onClick={() => void ask(cashEntryDeletion(box, e, sym(box)))}
                      >
                        حذف
                      </Button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
            <ManualEntry key={box.id} box={box} />
          </div>
        </Card>
      )}
      {box && <QuickBatch key={"batch-" + box.id} box={box} />}
      {box && (
        <div>
          <Button
            variant="danger"
            data-testid="delete-box"
            onClick={() =>
              void ask({
                ...cashBoxDeletion(box),
                label: "سبب حذف الحساب وكل حركاته (إجباري)",
              }).then((r) => r.done && setSelected(""))
            }
          >
            حذف هذا الحساب
          </Button>
        </div>
      )}
    </div>
  );
}

function Treasury({ start }: { start: Tab }) {
  useCurrentUser();
  const boxes = useBoxes();
  const [tab, setTab] = useState<Tab>(start);
  const tabs = offeredTabs(can);
  const current = tabs.includes(tab) ? tab : "ov";
  const openVoucher = (kind: "rcpt" | "pay") => {
    requestDocs({ mode: kind });
    setTab("vch");
  };
  return (
    <div className="flex flex-col gap-4" data-testid="treasury">
      <div className="flex flex-wrap gap-2 print:hidden" role="tablist">
        {tabs.map((t) => (
          <button
            key={t}
            type="button"
            role="tab"
            aria-selected={t === current}
            data-testid={"tab-" + t}
            onClick={() => setTab(t)}
            className={cn(
              "rounded-lg px-3 py-2 font-semibold",
              t === current ? "bg-kv text-white" : "bg-card text-ink",
            )}
          >
            {TAB_LABELS[t]}
          </button>
        ))}
      </div>
      {current === "ov" && <Overview boxes={boxes} onVoucher={openVoucher} />}
      {current === "sh" && <StatementSheet boxes={boxes} />}
      {current === "mov" && <Movements boxes={boxes} />}
      {current === "acc" && <Accounts boxes={boxes} />}
      {current === "vch" && <Documents modes={VOUCHER_MODES} />}
      {current === "rec" && <DocumentReconciliation />}
    </div>
  );
}

export function CashScreen() {
  return <Treasury start="ov" />;
}

/** "tre" opens on the vouchers tab; a user who may not issue vouchers lands on the overview. */
export function TreScreen() {
  return <Treasury start="vch" />;
}

registerScreen("cash", CashScreen);
registerScreen("tre", TreScreen);
registerScreenPlaces("cash", {
  keywords: "خزنة خزينة بنك فلوس نقدية محفظة",
  rows: [
    place(
      "التحويل بين الخزن والبنوك",
      "تحويل نقل فلوس بنك خزنة محفظة",
      "cash",
      "*الحسابات والتحويلات>تحويل بين الحسابات",
      "الخزينة",
    ),
    place(
      "رصيد افتتاحي لحساب موجود",
      "افتتاحي بداية رصيد أول",
      "cash",
      "*الحسابات والتحويلات>تسجيل رصيد افتتاحي",
      "الخزينة",
    ),
    place(
      "حساب خزينة أو بنك جديد",
      "فتح خزنة بنك محفظة حساب جديد",
      "cash",
      "*الحسابات والتحويلات>حساب جديد",
      "الخزينة",
    ),
    place("كشف الخزينة", "كشف حركة خزنة وارد منصرف", "cash", "*كشف الخزينة", "الخزينة"),
    place("حركات الخزينة", "حركة خزنة وارد منصرف فلتر", "cash", "*الحركات", "الخزينة"),
    place("سندات الخزينة", "سند قبض صرف", "cash", "*السندات", "الخزينة"),
    place("مطابقة المستندات", "مطابقة مراجعة سندات فواتير", "cash", "*مطابقة", "الخزينة"),
  ],
});
registerScreenPlaces("tre", { keywords: "خزنة سندات سند قبض صرف" });
