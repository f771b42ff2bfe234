// The dashboard "dash": where the business stands, what needs attention today, and one-touch
// shortcuts. Everything is computed from the other owners' records while it is drawn; money
// is masked for users who may not see the parties.
import { useMemo, useState, type ReactNode } from "react";
import { latestRate } from "../accounts/rates";
import { ratesSet } from "../accounts/ratesSet";
import { readRateRecords } from "../accounts/ratesView";
import { customersOf, suppliersOf } from "../accounts/parties";
import { useParties } from "../accounts/screens/useParties";
import { selectParty } from "../accounts/selection";
import { effectiveBaseCurrency, overdueDays } from "../accounts/settings";
import { useSettings } from "../accounts/useSettings";
import { interfaceLocale } from "../core/appearance/locale";
import { GlowBanner } from "../core/appearance/ThemeScreen";
import { PREFS_KEY, readPrefs } from "../core/appearance/theme";
import { lastScanSet, lastScan } from "../core/health/run";
import { can, useCurrentUser } from "../core/permissions";
import { useRecordSet } from "../core/records/shared";
import { useShell } from "../core/shell/context";
import { registerScreen } from "../core/shell/screens";
import { rawGet } from "../core/store/engine";
import { Button, Callout, Card, cn } from "../core/ui";
import { currencySymbol } from "../accounts/currency";
import { readCheques } from "../cheques/cheques";
import { chequesSet } from "../cheques/chequesSet";
import { CollectionBanner, DueAlert } from "../dues/DashboardAlerts";
import { readBoxes } from "../money/cash";
import { docsSet } from "../documents/docsSet";
import { openDocs } from "../documents/route";
import { cashSet } from "../money/cashSet";
import { openBackupNow } from "../safety/BackupScreen";
import { daysSinceFile, metaSet, readMeta } from "../safety/points";
import { itemsOf } from "../stock/items";
import { stockSet } from "../stock/stockSet";
import { branches } from "../stock/warehouses";
import {
  MASK,
  MISSING_RATES_TEXT,
  MISSING_RATES_TITLE,
  NO_ALERTS_TEXT,
  amountText,
  branchLines,
  dashboardTiles,
  dateLine,
  egpNeedsRate,
  greeting,
  lowStock,
  lowStockText,
  netPosition,
  overdueAlert,
  overdueLine,
  overdueOf,
  perCurrencyText,
  position,
  rateLine,
  topDebts,
  type TopDebt,
} from "./dashboard";
import { ClockWidget, PeriodPanel, RecentDocuments } from "./DashboardPanels";
import { TileChooser } from "./TileChooser";
import { chequeAlert, chequeAlertLine, countableDocuments } from "./period";
import { registerScreenPlaces } from "../core/search/screenSearch";

function backupText(days: number): string {
  return days >= 999 ? "لسه ما عملتش نسخة احتياطية" : `عدّى ${days} يوم من آخر نسخة احتياطية`;
}

/** An alert that opens its screen; plain text for a user who may not open it. */
function AlertLink({
  to,
  allowed,
  navigate,
  children,
}: {
  to: string;
  allowed: (screen: string) => boolean;
  navigate: (screen: string) => void;
  children: ReactNode;
}) {
  if (!allowed(to)) return <div>{children}</div>;
  return (
    <button type="button" className="text-start" onClick={() => navigate(to)}>
      {children}
    </button>
  );
}

function Banner({ title, text, onOpen }: { title: string; text: string; onOpen: () => void }) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex w-full flex-col items-start rounded-2xl border border-kv/25 bg-kv-l px-5 py-3 text-start transition-colors hover:bg-kv-l/70"
      data-testid="dash-banner"
    >
      <span className="font-bold text-ink">{title}</span>
      <span className="text-sm text-mute">{text}</span>
    </button>
  );
}

function Panel({
  title,
  children,
  testId,
}: {
  title: string;
  children: ReactNode;
  testId?: string;
}) {
  return (
    <Card title={title}>
      <div data-testid={testId}>{children}</div>
    </Card>
  );
}

function Chip({ label, value, tone }: { label: string; value: string; tone: string }) {
  return (
    <div className="rounded-xl bg-page px-3 py-2">
      <div className="text-sm text-mute">{label}</div>
      <div className={cn("num font-bold", tone)}>{value}</div>
    </div>
  );
}

export function DashboardScreen() {
  const { navigate, allowed } = useShell();
  const user = useCurrentUser();
  const money = can("parties");
  const { parties } = useParties();
  const [settings] = useSettings();
  const storedBoxes = useRecordSet(cashSet);
  const storedItems = useRecordSet(stockSet);
  const storedRates = useRecordSet(ratesSet);
  const backupMeta = useRecordSet(metaSet);
  useRecordSet(lastScanSet);
  const now = useMemo(() => new Date(), []);
  const base = effectiveBaseCurrency(settings);
  const od = overdueDays(settings);
  const rate = useMemo(() => latestRate(readRateRecords(storedRates)), [storedRates]);
  const boxes = readBoxes(storedBoxes);
  const items = useMemo(() => itemsOf(storedItems), [storedItems]);
  const pos = useMemo(() => position(parties, boxes), [parties, boxes]);
  const net = useMemo(() => netPosition(pos, rate, base), [pos, rate, base]);
  const customers = useMemo(() => overdueOf(parties, false, od, now), [parties, od, now]);
  const suppliers = useMemo(() => overdueOf(parties, true, od, now), [parties, od, now]);
  const lateCustomers = overdueAlert(customers, rate, base);
  const lateSuppliers = overdueAlert(suppliers, rate, base);
  const topCustomers = useMemo(() => topDebts(customers, rate, base), [customers, rate, base]);
  const topSuppliers = useMemo(() => topDebts(suppliers, rate, base), [suppliers, rate, base]);
  const low = useMemo(() => lowStock(items), [items]);
  const storedDocs = useRecordSet(docsSet);
  const docs = useMemo(() => countableDocuments(storedDocs), [storedDocs]);
  const storedCheques = useRecordSet(chequesSet);
  const cheques = useMemo(() => chequeAlert(readCheques(storedCheques), now), [storedCheques, now]);
  const branchList = useMemo(() => branchLines(branches(settings), boxes), [settings, boxes]);
  const [chosenTiles, setChosenTiles] = useState(() => readPrefs(rawGet(PREFS_KEY)).tl);
  const [choosing, setChoosing] = useState(false);
  const tiles = dashboardTiles(chosenTiles, allowed);
  const counts = useMemo(
    () => ({ c: customersOf(parties).length, s: suppliersOf(parties).length }),
    [parties],
  );
  const shown = (text: string) => (money ? text : MASK);
  const baseMoney = (v: number) => shown(amountText(v, base));
  const openLedger = (debt: TopDebt) => {
    selectParty(debt.party.id);
    navigate("ledger");
  };
  const needsEgp = egpNeedsRate(pos, base);
  const admin = user?.role === "admin" || !user;
  const backupDays = daysSinceFile(readMeta(backupMeta), now.getTime());
  const findings = lastScan().n;
  const adminTarget = ["adm", "usr", "backup", "sync", "hc"].find(allowed);

  const debtList = (list: readonly TopDebt[]) =>
    list.length === 0 ? (
      <p className="text-mute">لا يوجد.</p>
    ) : (
      <ul className="divide-y divide-line/70">
        {list.map((debt) => (
          <li key={debt.party.id}>
            <button
              type="button"
              className="flex w-full items-center justify-between gap-3 py-2 text-start"
              onClick={() => openLedger(debt)}
              data-testid="dash-debt"
            >
              <span>
                <span className="block font-semibold" data-nolang>
                  {debt.party.name}
                </span>
                <span className="text-sm text-mute">
                  {money ? overdueLine(debt, od, debt.party.cur) : MASK}
                </span>
              </span>
              <span className="num font-bold">{shown(amountText(debt.open, debt.party.cur))}</span>
            </button>
          </li>
        ))}
      </ul>
    );

  const alerts: ReactNode[] = [];
  if (lateCustomers) {
    alerts.push(
      <li key="c">
        <AlertLink to="rep" allowed={allowed} navigate={navigate}>
          <span className="font-semibold">{`متأخرات عملاء أكتر من ${od} يوم`}</span>
          <span className="num block text-sm">
            {baseMoney(lateCustomers.total)}
            {` عند ${lateCustomers.count} عميل`}
          </span>
        </AlertLink>
      </li>,
    );
  }
  if (lateSuppliers) {
    alerts.push(
      <li key="s">
        <AlertLink to="rep" allowed={allowed} navigate={navigate}>
          <span className="font-semibold">{`مستحقات موردين متأخرة أكتر من ${od} يوم`}</span>
          <span className="num block text-sm">
            {baseMoney(lateSuppliers.total)}
            {` لـ ${lateSuppliers.count} مورد`}
          </span>
        </AlertLink>
      </li>,
    );
  }
  if (low.length > 0) {
    alerts.push(
      <li key="low">
        <AlertLink to="inv" allowed={allowed} navigate={navigate}>
          <span className="font-semibold">مخزون تحت الحد الأدنى</span>
          <span className="block text-sm">{lowStockText(low)}</span>
        </AlertLink>
      </li>,
    );
  }

  if (cheques) {
    alerts.push(
      <li key="chq">
        <AlertLink to="chq" allowed={allowed} navigate={navigate}>
          <span className="font-semibold">{`شيكات مستحقة أو متأخرة (${cheques.count})`}</span>
          <span className="num block text-sm">
            {money
              ? cheques.first.map((c) => chequeAlertLine(c, currencySymbol)).join(" | ")
              : MASK}
          </span>
        </AlertLink>
      </li>,
    );
  }

  return (
    <div className="flex flex-col gap-4" data-testid="dashboard">
      <ClockWidget place="top" />
      <GlowBanner />
      <DueAlert />
      {admin && backupDays > 3 && (
        <Banner
          title={backupText(backupDays)}
          text="دوس هنا وبيطلعلك ملف النسخة فورا"
          onOpen={() => openBackupNow(navigate)}
        />
      )}
      {admin && adminTarget && (
        <Banner
          title="الإدارة"
          text="المستخدمين والنسخ والمزامنة والفحص في مكان واحد"
          onOpen={() => navigate(adminTarget)}
        />
      )}
      <CollectionBanner />
      {allowed("dst") && (
        <Banner
          title="كشف المستحقات"
          text="اطبع كل اللي لينا وعلينا"
          onOpen={() => navigate("dst")}
        />
      )}
      {allowed("hc") && findings > 0 && (
        <Banner
          title={`فحص الصحة لقى ${findings} ملاحظة`}
          text="افتح مركز الفحص عشان تشوف إيه هي وإزاي تصلحها"
          onOpen={() => navigate("hc")}
        />
      )}
      {allowed("wh") && (
        <Banner
          title="المخازن"
          text="كل المخازن والأقسام والأصناف في مكان واحد"
          onOpen={() => navigate("wh")}
        />
      )}

      <Card>
        <div className="flex flex-wrap items-baseline justify-between gap-2">
          <span className="text-sm text-mute" data-testid="dash-date">
            {dateLine(now, interfaceLocale())}
          </span>
          <span className="font-semibold">{greeting(user?.name)}</span>
        </div>
        <h2 className="mt-3 text-lg font-bold">صافي المركز</h2>
        <p className="text-sm text-mute">لنا عند العملاء + الخزينة - علينا للموردين</p>
        <div className="num mt-2 text-3xl font-bold text-kv-d" data-testid="dash-net">
          {baseMoney(net.net)}
        </div>
        {money && (
          <div className="mt-3 flex h-3 overflow-hidden rounded-full bg-page" aria-hidden>
            <div className="bg-emerald-500" style={{ width: `${net.shares[0]}%` }} />
            <div className="bg-sky-500" style={{ width: `${net.shares[1]}%` }} />
            <div className="bg-red-500" style={{ width: `${net.shares[2]}%` }} />
          </div>
        )}
        <div className="mt-3 grid grid-cols-3 gap-2">
          <Chip label="لنا" value={baseMoney(net.rec)} tone="ac-on" />
          <Chip label="الخزينة" value={baseMoney(net.cash)} tone="" />
          <Chip label="علينا" value={baseMoney(net.pay)} tone="ac-for" />
        </div>
        {net.missing && (
          <Callout tone="warn" title={MISSING_RATES_TITLE} className="mt-3">
            <span data-testid="dash-missing-rates">{MISSING_RATES_TEXT}</span>
          </Callout>
        )}
      </Card>

      {choosing ? (
        <TileChooser
          chosen={chosenTiles}
          allowed={allowed}
          onChange={(list) => setChosenTiles(list ? [...list] : undefined)}
          onClose={() => setChoosing(false)}
        />
      ) : (
        <div className="flex justify-end">
          <Button
            size="sm"
            variant="ghost"
            onClick={() => setChoosing(true)}
            data-testid="tile-choose"
          >
            اختار الاختصارات
          </Button>
        </div>
      )}
      {tiles.length > 0 && (
        <div className="grid grid-cols-3 gap-3 sm:grid-cols-4 lg:grid-cols-6">
          {tiles.map((tile) => (
            <button
              key={tile.label}
              type="button"
              onClick={() =>
                tile.mode ? openDocs({ mode: tile.mode }, navigate) : navigate(tile.screen)
              }
              className="rounded-2xl border border-line bg-card px-3 py-4 text-center font-semibold shadow-xs hover:bg-kv-l/50"
              data-testid="dash-tile"
            >
              {tile.label}
            </button>
          ))}
        </div>
      )}

      <div className="grid grid-cols-3 gap-3" data-testid="dash-counters">
        <Chip label="عميل" value={String(counts.c)} tone="" />
        <Chip label="مورد" value={String(counts.s)} tone="" />
        <Chip label="صنف في المخزن" value={String(items.length)} tone="" />
      </div>

      <PeriodPanel
        docs={docs}
        money={money}
        lowCount={low.length}
        onLow={allowed("inv") ? () => navigate("inv") : undefined}
        rate={rate}
        base={base}
        now={now}
      />

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <RecentDocuments
          docs={docs}
          money={money}
          onOpen={allowed("docs") ? (doc) => openDocs({ docId: doc.id }, navigate) : undefined}
        />
        <Panel title="تقارير بضغطة">
          <div className="flex flex-wrap gap-2">
            {allowed("dst") && <Button onClick={() => navigate("dst")}>كشف المستحقات</Button>}
            {allowed("inv") && <Button onClick={() => navigate("inv")}>المخزون</Button>}
            {allowed("rep") && <Button onClick={() => navigate("rep")}>كل التقارير</Button>}
          </div>
          <p className="mt-2 text-sm text-mute">
            كل تقرير بيطلع بضغطة ويتصدّر PDF أو إكسل من شاشته.
          </p>
        </Panel>

        <Panel title="تنبيهات ومتابعة" testId="dash-alerts">
          {alerts.length > 0 ? (
            <ul className="flex flex-col gap-3">{alerts}</ul>
          ) : (
            <p className="text-mute">{NO_ALERTS_TEXT}</p>
          )}
        </Panel>

        <Panel title="بالعملة الأصلية" testId="dash-currencies">
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
            <dt className="text-mute">لنا عند العملاء</dt>
            <dd className="num">{shown(perCurrencyText(pos.rec))}</dd>
            <dt className="text-mute">علينا للموردين</dt>
            <dd className="num">{shown(perCurrencyText(pos.pay))}</dd>
            <dt className="text-mute">الخزينة والبنوك</dt>
            <dd className="num">{shown(perCurrencyText(pos.cash))}</dd>
          </dl>
          {rateLine(rate, needsEgp) && (
            <p className="mt-2 text-sm text-mute">{rateLine(rate, needsEgp)}</p>
          )}
        </Panel>

        {branchList.length > 0 && (
          <Panel title="الفروع">
            <ul className="flex flex-col gap-1">
              {branchList.map((b) => (
                <li key={b.name} className="flex justify-between gap-2">
                  <span>
                    {b.name} · {b.boxes} خزينة
                  </span>
                  <span className="num">{shown(perCurrencyText(b.sums))}</span>
                </li>
              ))}
            </ul>
          </Panel>
        )}

        <Panel title="أكبر ديون العملاء (لنا)" testId="dash-top-customers">
          {debtList(topCustomers)}
        </Panel>
        <Panel title="أكبر مستحقات الموردين (علينا)" testId="dash-top-suppliers">
          {debtList(topSuppliers)}
        </Panel>
      </div>
      <ClockWidget place="bottom" />
    </div>
  );
}

registerScreen("dash", DashboardScreen);
registerScreenPlaces("dash", { keywords: "لوحة متابعة رئيسية ملخص" });
