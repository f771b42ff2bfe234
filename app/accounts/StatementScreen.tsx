// The statement screen (stmt): a thin view over the statement logic. Its inputs live here
// and start fresh every time the screen opens; only the goods-valuation mode is stored.
import { useMemo, useState } from "react";
import { useIdentity } from "../core/brand";
import { Button, Card, Check, Field, TextInput } from "../core/ui";
import type { BrandIdentity } from "../export/document-painter";
import { saveFile, printPage } from "../core/handover/handover";
import { paintAndSharePdf } from "../core/handover/pdf-share";
import { MSG_PREPARING_PDF } from "../core/handover/report-pdf";
import { csvText, spreadsheetXml } from "../export/spreadsheet";
import { paintStatement } from "./statementPainter";
import { balanceText, sidedMoneyText } from "./balance";
import { currencyName } from "./currency";
import { fullDateText } from "./dates";
import { AGEING_LABELS } from "./oldestCharge";
import type { Party } from "./records";
import type { Settings } from "./settings";
import {
  AGEING_NOTE,
  AGEING_TITLE,
  ALL_BRANCHES,
  MAIN_BRANCH,
  NO_PARTY_TEXT,
  buildStatement,
  periodLabel,
  type BranchFilter,
  type GoodsMode,
  type StatementRow,
} from "./statement";
import {
  COPIED_TEXT,
  COPY_UNAVAILABLE_TEXT,
  STATEMENT_SHEET,
  paintableStatement,
  statementBrand,
  statementCurrency,
  statementFileName,
  statementIdentity,
  statementSheetRows,
  statementText,
  type StatementDocument,
} from "./statementExport";
import {
  KIND_BUTTONS,
  ROWS_PER_PAGE,
  SAFETY_WARNING,
  clampPage,
  contactLines,
  finalFigure,
  flippedMode,
  goodsModeText,
  isQuickPeriodOn,
  movementLine,
  pageCount,
  pageLabel,
  quickPeriods,
  rowsOfKind,
  safetyLabel,
  settingsBranches,
  statementFigures,
  toggledValuation,
  valuationToggleLabel,
  withGoodsMode,
  type KindFilter,
} from "./statementView";
import { moneyText, quantityText, signedMoneyText } from "./values";

export interface StatementScreenProps {
  /** The party chosen in its ledger; none shows the hint to choose one. */
  readonly party: Party | undefined;
  readonly settings: Settings;
  /** Business identity of printouts; defaults to the product name with the company line. */
  readonly brand?: BrandIdentity;
  /** Stores the party with its new goods-valuation mode; answers "" or the failure message. */
  readonly onSaveParty: (party: Party) => string;
  readonly onBack: () => void;
  readonly toast: (message: string) => void;
  readonly now?: Date;
}

const cell = "num border-b border-line px-2 py-1 text-center";

const dash = (n: number | undefined): string => (n ? moneyText(n) : "-");
const quantity = (n: number | undefined): string => (n ? quantityText(n) : "-");
const price = (n: number | undefined): string => (n ? String(n) : "-");

function BalanceChart({ values }: { readonly values: readonly number[] }) {
  const width = 320;
  const height = 90;
  const low = Math.min(0, ...values);
  const high = Math.max(0, ...values);
  const span = high - low || 1;
  // Time runs from right to left, like the text around it.
  const x = (i: number) => width - (i * width) / Math.max(1, values.length - 1);
  const y = (v: number) => height - ((v - low) * height) / span;
  const points = values.map((v, i) => `${x(i).toFixed(1)},${y(v).toFixed(1)}`).join(" ");
  return (
    <svg
      viewBox={`0 0 ${width} ${height}`}
      className="h-24 w-full"
      preserveAspectRatio="none"
      role="img"
      aria-label="تطور الرصيد"
    >
      <line
        x1={0}
        x2={width}
        y1={y(0)}
        y2={y(0)}
        stroke="var(--kv-line)"
        strokeDasharray="4 4"
        vectorEffect="non-scaling-stroke"
      />
      <polyline
        points={points}
        fill="none"
        stroke="var(--kv-green)"
        strokeWidth={2}
        vectorEffect="non-scaling-stroke"
      />
    </svg>
  );
}

export function StatementScreen(props: StatementScreenProps) {
  const { party, settings, toast } = props;
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [branch, setBranch] = useState<BranchFilter>(ALL_BRANCHES);
  const [kind, setKind] = useState<KindFilter>("all");
  const [page, setPage] = useState(0);
  const [withContact, setWithContact] = useState(true);
  const [withSafety, setWithSafety] = useState(false);
  const [busy, setBusy] = useState(false);
  const now = useMemo(() => props.now ?? new Date(), [props.now]);

  const branches = useMemo(() => settingsBranches(settings), [settings]);
  const printed = useIdentity();
  const identity = useMemo(
    () => ({
      ...statementIdentity(settings, printed.displayName),
      ...(printed.brandName ? { companyName: "" } : {}),
      companyLine: printed.companyLine,
      note: printed.note,
    }),
    [settings, printed],
  );
  const brand = props.brand ?? statementBrand(identity, printed.logo);
  const statement = useMemo(
    () => (party ? buildStatement({ party, from, to, branch, now }) : null),
    [party, from, to, branch, now],
  );

  if (!party || !statement) {
    return <p className="p-6 text-center text-mute">{NO_PARTY_TEXT}</p>;
  }

  const label = periodLabel(from, to, branch, branches);
  const contact = contactLines(party);
  const safety = safetyLabel(party);
  const doc: StatementDocument = {
    party,
    statement,
    label,
    from: from.trim(),
    contact: withContact ? contact : [],
    safety: withSafety ? safety : "",
    now,
  };
  const figures = statementFigures(statement);
  const shown = rowsOfKind(statement.rows, kind);
  const currentPage = clampPage(page, shown.length);
  const pages = pageCount(shown.length);
  const goodsMode: GoodsMode = party.gm ?? "";
  const title = "كشف حساب " + party.name;
  const ageing = statement.ageing;

  const pickPeriod = (nextFrom: string, nextTo: string) => {
    setFrom(nextFrom);
    setTo(nextTo);
    setPage(0);
  };
  const report = (message: string) => {
    if (message) toast(message);
  };
  const storeMode = (mode: GoodsMode) => report(props.onSaveParty(withGoodsMode(party, mode)));

  const sharePdfFile = async () => {
    setBusy(true);
    toast(MSG_PREPARING_PDF);
    try {
      report(
        await paintAndSharePdf(
          () => paintStatement(paintableStatement(doc), statementCurrency(party.cur), brand),
          statementFileName(party.name, "pdf", now),
          title,
        ),
      );
    } finally {
      setBusy(false);
    }
  };
  const print = () => {
    const before = document.title;
    document.title = title;
    try {
      printPage(title);
    } finally {
      document.title = before;
    }
  };
  const saveSheet = async () => {
    const xml = spreadsheetXml(STATEMENT_SHEET, statementSheetRows(doc, identity));
    report(
      await saveFile(statementFileName(party.name, "xls", now), "application/vnd.ms-excel", xml),
    );
  };
  const saveCsv = async () => {
    const csv = csvText(statementSheetRows(doc, identity));
    report(
      await saveFile(statementFileName(party.name, "csv", now), "text/csv;charset=utf-8", csv),
    );
  };
  const copyText = async () => {
    try {
      await navigator.clipboard.writeText(statementText(doc, identity));
      toast(COPIED_TEXT);
    } catch {
      toast(COPY_UNAVAILABLE_TEXT);
    }
  };

  const row = (r: StatementRow, hidden: boolean) => (
    <tr key={r.id + ":" + r.pos} className={hidden ? "hidden print:table-row" : undefined}>
      <td className={cell}>{r.pos}</td>
      <td className={cell}>{r.d.trim() || "-"}</td>
      <td className={cell + " text-right"} data-nolang="">
        {r.t.trim() || "-"}
      </td>
      <td className={cell}>{dash(r.db)}</td>
      <td className={cell}>{dash(r.cr)}</td>
      <td className={cell}>{quantity(r.qi)}</td>
      <td className={cell}>{quantity(r.qo)}</td>
      <td className={cell}>{price(r.p)}</td>
      <td className={cell + (r.bal < 0 ? " font-semibold text-red-700" : "")}>
        {signedMoneyText(r.bal)}
      </td>
    </tr>
  );

  return (
    <div dir="rtl" className="mx-auto max-w-5xl space-y-4 p-4" data-screen="stmt">
      <Card className="space-y-3 print:hidden">
        <div className="grid gap-3 sm:grid-cols-2">
          <Field label="من تاريخ (فاضي = من البداية)">
            {({ id }) => (
              <TextInput
                id={id}
                placeholder="مثال 1/6 أو 1/6/2026"
                value={from}
                onChange={(e) => pickPeriod(e.target.value, to)}
                data-testid="stmt-from"
              />
            )}
          </Field>
          <Field label="إلى تاريخ (فاضي = اليوم)">
            {({ id }) => (
              <TextInput
                id={id}
                placeholder="مثال 30/6"
                value={to}
                onChange={(e) => pickPeriod(from, e.target.value)}
                data-testid="stmt-to"
              />
            )}
          </Field>
        </div>
        <div className="flex flex-wrap gap-2">
          {quickPeriods(now).map((q) => (
            <Button
              key={q.label}
              size="sm"
              variant={isQuickPeriodOn(q, from, to) ? "primary" : "secondary"}
              onClick={() => pickPeriod(q.from, q.to)}
            >
              {q.label}
            </Button>
          ))}
        </div>
        {contact.length > 0 && (
          <Check
            label="بيانات التواصل في الكشف"
            checked={withContact}
            onChange={(e) => setWithContact(e.target.checked)}
          />
        )}
        {safety && (
          <Check
            label="تصنيف الأمان في الكشف"
            checked={withSafety}
            onChange={(e) => setWithSafety(e.target.checked)}
          />
        )}
        {withSafety && safety && <p className="text-sm text-amber-700">{SAFETY_WARNING}</p>}
      </Card>

      <section className="grid gap-3 rounded-xl border border-line bg-card p-4 shadow-xs sm:grid-cols-4 print:hidden">
        <div>
          <div className="text-xs text-mute">رصيد أول الفترة</div>
          <div className="font-semibold" data-testid="stmt-opening">
            {sidedMoneyText(statement.opening ?? 0)}
          </div>
        </div>
        <div>
          <div className="text-xs text-mute">مدين ({figures.debitRows})</div>
          <div className="font-semibold">{moneyText(statement.tdb)}</div>
        </div>
        <div>
          <div className="text-xs text-mute">دائن ({figures.creditRows})</div>
          <div className="font-semibold">{moneyText(statement.tcr)}</div>
        </div>
        <div>
          <div className="text-xs text-mute">الرصيد النهائي</div>
          <div className="font-semibold" data-testid="stmt-final">
            {finalFigure(statement)}
          </div>
        </div>
        {figures.chart.length > 0 && (
          <div className="sm:col-span-4" data-testid="stmt-chart">
            <div className="text-sm font-semibold">تطور الرصيد</div>
            <BalanceChart values={figures.chart} />
            <div className="flex justify-between text-xs text-mute">
              <span>أعلى رصيد: {moneyText(figures.peak)}</span>
              <span>آخر رصيد: {sidedMoneyText(figures.chart[figures.chart.length - 1]!)}</span>
            </div>
          </div>
        )}
        {ageing && (
          <div className="sm:col-span-4" data-testid="stmt-ageing">
            <div className="text-sm font-semibold">{AGEING_TITLE}</div>
            <div className="mt-1 flex flex-wrap gap-4 text-sm">
              <span>
                {AGEING_LABELS.b0}: {moneyText(ageing.b0)}
              </span>
              <span>
                {AGEING_LABELS.b1}: {moneyText(ageing.b1)}
              </span>
              <span>
                {AGEING_LABELS.b2}: {moneyText(ageing.b2)}
              </span>
              {ageing.und > 0 && (
                <span>
                  {AGEING_LABELS.und}: {moneyText(ageing.und)}
                </span>
              )}
            </div>
            <p className="mt-1 text-xs text-mute">{AGEING_NOTE}</p>
          </div>
        )}
        <div className="text-xs text-mute sm:col-span-4">{movementLine(figures)}</div>
      </section>

      {statement.valuable && (
        <section className="space-y-2 rounded-xl bg-amber-50 p-4 print:hidden">
          <div className="font-semibold">قيمة البضاعة في كشف الحساب</div>
          <p className="text-sm">{goodsModeText(goodsMode)}</p>
          <div className="flex gap-2">
            <Button
              size="sm"
              disabled={goodsMode === "x"}
              onClick={() => storeMode(flippedMode(goodsMode))}
            >
              اقلب الاتجاه
            </Button>
            <Button size="sm" onClick={() => storeMode(toggledValuation(goodsMode))}>
              {valuationToggleLabel(goodsMode)}
            </Button>
          </div>
        </section>
      )}

      <section className="flex flex-wrap gap-2 print:hidden">
        <Button size="sm" variant="primary" disabled={busy} onClick={() => void sharePdfFile()}>
          مشاركة كشف الحساب PDF (واتساب وغيره)
        </Button>
        <Button size="sm" onClick={print}>
          طباعة / حفظ PDF
        </Button>
        <Button size="sm" onClick={() => void saveSheet()}>
          تصدير إكسل
        </Button>
        <Button size="sm" onClick={() => void saveCsv()}>
          تصدير CSV
        </Button>
        <Button size="sm" onClick={() => void copyText()}>
          نسخ الكشف كنص (واتساب)
        </Button>
        <Button size="sm" onClick={props.onBack}>
          رجوع لكشف الحساب
        </Button>
      </section>

      <article
        className="space-y-3 rounded-xl border border-line bg-card p-6 shadow-xs print:shadow-none"
        data-print="stmt"
      >
        <header className="flex items-center gap-3 border-b-4 border-gold pb-3">
          {brand.logo && <img src={brand.logo} alt="" className="h-14" />}
          <div>
            <div className="text-xl font-bold text-kv" data-nolang="">
              {brand.name}
            </div>
            {brand.line && (
              <div className="text-sm text-mute" data-nolang="">
                {brand.line}
              </div>
            )}
          </div>
        </header>
        <h2 className="text-2xl font-bold">كشف حساب</h2>
        <div className="text-lg">
          <span data-nolang="">{party.name}</span> — حساب بال{currencyName(party.cur)}
        </div>
        {doc.contact.map((line) => (
          <div key={line} className="text-sm" data-nolang="">
            {line}
          </div>
        ))}
        {doc.safety && <div className="text-sm">تصنيف الأمان: {doc.safety}</div>}
        <div className="text-sm text-mute">
          {label} — تاريخ الكشف: {fullDateText(now)}
        </div>

        {branches.length > 0 && (
          <div className="flex flex-wrap gap-2 print:hidden">
            {[
              [ALL_BRANCHES, "كل الفروع"] as const,
              [MAIN_BRANCH, "الفرع الرئيسي"] as const,
              ...branches.map((b) => [b.id, b.name] as const),
            ].map(([id, name]) => (
              <Button
                key={id || "all"}
                size="sm"
                variant={branch === id ? "primary" : "secondary"}
                onClick={() => {
                  setBranch(id);
                  setPage(0);
                }}
              >
                {name}
              </Button>
            ))}
          </div>
        )}
        <div className="flex flex-wrap gap-2 print:hidden">
          {KIND_BUTTONS.map(([id, name]) => (
            <Button
              key={id}
              size="sm"
              variant={kind === id ? "primary" : "secondary"}
              onClick={() => {
                setKind(id);
                setPage(0);
              }}
            >
              {name}
            </Button>
          ))}
        </div>

        <table className="w-full border-collapse text-sm" data-testid="stmt-table">
          <thead>
            <tr className="bg-kv text-white">
              {[
                "م",
                "تاريخ",
                "البيان",
                "مدين",
                "دائن",
                "بضائع وارد",
                "بضائع صادر",
                "السعر",
                "رصيد",
              ].map((head) => (
                <th key={head} className="px-2 py-1">
                  {head}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {statement.opening !== undefined && (
              <tr className="bg-amber-50 font-semibold">
                <td className={cell}>-</td>
                <td className={cell}>{from.trim() || "-"}</td>
                <td className={cell + " text-right"}>رصيد أول الفترة</td>
                <td className={cell} colSpan={5} />
                <td className={cell}>{signedMoneyText(statement.opening)}</td>
              </tr>
            )}
            {shown.map((r, i) => row(r, Math.floor(i / ROWS_PER_PAGE) !== currentPage))}
          </tbody>
          <tfoot>
            <tr className="font-bold">
              <td className={cell} colSpan={3}>
                الإجمالي
              </td>
              <td className={cell}>{moneyText(statement.tdb)}</td>
              <td className={cell}>{moneyText(statement.tcr)}</td>
              <td className={cell} colSpan={3} />
              <td className={cell}>{signedMoneyText(statement.last)}</td>
            </tr>
          </tfoot>
        </table>

        {pages > 1 && (
          <nav className="flex items-center justify-center gap-2 print:hidden">
            <Button size="sm" onClick={() => setPage(0)}>
              «
            </Button>
            <Button size="sm" onClick={() => setPage(currentPage - 1)}>
              ‹
            </Button>
            <span className="text-sm">{pageLabel(currentPage, shown.length)}</span>
            <Button size="sm" onClick={() => setPage(currentPage + 1)}>
              ›
            </Button>
            <Button size="sm" onClick={() => setPage(pages - 1)}>
              »
            </Button>
          </nav>
        )}

        <div className="grid gap-1 text-sm sm:grid-cols-3">
          <div>إجمالي مدين: {moneyText(statement.tdb)}</div>
          <div>إجمالي دائن: {moneyText(statement.tcr)}</div>
          <div className="font-bold">الرصيد النهائي: {balanceText(statement.last, party.cur)}</div>
        </div>
        {brand.note && (
          <p className="text-sm text-mute" data-nolang="">
            {brand.note}
          </p>
        )}
        <div className="flex justify-between pt-12 text-sm text-mute">
          <div className="w-48 border-t border-slate-800 pt-1 text-center">توقيع المحاسب</div>
          <div className="w-48 border-t border-slate-800 pt-1 text-center">
            توقيع واعتماد الطرف الآخر
          </div>
        </div>
      </article>
    </div>
  );
}
