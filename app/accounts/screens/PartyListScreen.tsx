// The customers screen "home" and the suppliers screen "supp": totals, search, the list of
// accounts with their balances, and the form that adds a new account.
import { useMemo, useState } from "react";
import { balanceClass, balanceOf, balanceText } from "../balance";
import { currencySymbol, currencyTables } from "../currency";
import { addCustomerActivityText } from "../ledgerTexts";
import { addParty, customersOf, newCustomer, newSupplier, suppliersOf } from "../parties";
import {
  CUSTOMER_SEARCH_PLACEHOLDER,
  FIRST_CUSTOMER_TEXT,
  FIRST_ROWS,
  FIRST_SUPPLIER_TEXT,
  LONG_LIST,
  MORE_ROWS,
  NO_CUSTOMER_MATCH,
  NO_SUPPLIER_MATCH,
  ageingSummary,
  ageingSummaryTitle,
  currencyTotals,
  latenessBadge,
  netLabel,
  partySummary,
  safetyBadge,
  searchParties,
} from "../partyViews";
import { AGEING_LABELS } from "../oldestCharge";
import type { Party } from "../records";
import { nameKey } from "../textKeys";
import { moneyText } from "../values";
import { log } from "../../core/activity/log";
import { useShell } from "../../core/shell/context";
import { storageGuard } from "../../core/store";
import { Button, Card, Field, Select, TextInput, cn } from "../../core/ui";
import { selectParty } from "../selection";
import { useParties } from "./useParties";

type Kind = "customer" | "supplier";

function Totals({ parties }: { parties: readonly Party[] }) {
  const totals = useMemo(() => currencyTotals(parties), [parties]);
  if (totals.length === 0) return null;
  return (
    <div className="flex flex-col gap-3" data-testid="customer-totals">
      {totals.map((total) => {
        const symbol = currencySymbol(total.cur);
        return (
          <div key={total.cur} className="grid grid-cols-1 gap-3 sm:grid-cols-3">
            <Stat label="لنا عند العملاء" value={`${moneyText(total.ours)} ${symbol}`} tone="on" />
            <Stat label="علينا للعملاء" value={`${moneyText(total.theirs)} ${symbol}`} tone="for" />
            <Stat
              label={netLabel(total.net)}
              value={`${moneyText(total.net)} ${symbol}`}
              tone="net"
            />
          </div>
        );
      })}
    </div>
  );
}

function AgeingSummaryCard({ parties }: { parties: readonly Party[] }) {
  const summary = useMemo(() => ageingSummary(parties), [parties]);
  if (summary.length === 0) return null;
  const buckets = ["b0", "b1", "b2", "und"] as const;
  return (
    <div className="flex flex-col gap-3" data-testid="ageing-summary">
      {summary.map((s) => (
        <Card key={s.cur} title={ageingSummaryTitle(s.count)}>
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
            {buckets.map((b) => (
              <div key={b} className="rounded-xl bg-page px-3 py-2">
                <div className="text-sm text-mute">{AGEING_LABELS[b]}</div>
                <div className={cn("num font-bold", b !== "b0" && s[b] > 0 && "ac-on")}>
                  {moneyText(s[b])} {currencySymbol(s.cur)}
                </div>
              </div>
            ))}
          </div>
        </Card>
      ))}
    </div>
  );
}

function Stat({
  label,
  value,
  tone,
}: {
  label: string;
  value: string;
  tone: "on" | "for" | "net";
}) {
  return (
    <div
      className={cn(
        "rounded-2xl border border-line bg-card px-5 py-4 shadow-xs",
        tone === "net" && "border-kv/30 bg-kv-l/60",
      )}
    >
      <div className="text-sm font-semibold text-mute">{label}</div>
      <div
        className={cn(
          "num mt-1 text-2xl font-bold",
          tone === "on" && "ac-on",
          tone === "for" && "ac-for",
          tone === "net" && "text-kv-d",
        )}
      >
        {value}
      </div>
    </div>
  );
}

function PartyRow({
  party,
  position,
  onOpen,
}: {
  party: Party;
  position: number;
  onOpen: () => void;
}) {
  const badge = safetyBadge(party);
  const late = latenessBadge(party);
  const bal = balanceOf(party);
  return (
    <li>
      <button
        type="button"
        onClick={onOpen}
        data-testid="party-row"
        className="grid w-full grid-cols-[2.5rem_1fr_auto] items-center gap-3 px-4 py-3 text-start transition-colors hover:bg-kv-l/50"
      >
        <span className="num flex size-8 items-center justify-center rounded-full bg-page text-sm font-semibold text-mute">
          {position}
        </span>
        <span className="min-w-0">
          <span className="flex flex-wrap items-center gap-2">
            {badge && (
              <span
                className={cn(
                  "rounded-full px-2 py-0.5 text-xs font-bold",
                  badge.startsWith("✓")
                    ? "bg-emerald-50 text-emerald-800"
                    : "bg-red-50 text-red-800",
                )}
              >
                {badge}
              </span>
            )}
            <span className="truncate font-bold text-ink" data-nolang="">
              {party.name}
            </span>
            {late && (
              <span
                className="rounded-full bg-red-50 px-2 py-0.5 text-xs font-bold text-red-800"
                data-testid="late-badge"
              >
                {late}
              </span>
            )}
          </span>
          <span className="block text-sm text-mute">{partySummary(party)}</span>
        </span>
        <span className={cn("num font-bold", balanceClass(bal))} data-testid="party-balance">
          {balanceText(bal, party.cur)}
        </span>
      </button>
    </li>
  );
}

function AddForm({ kind, onAdded }: { kind: Kind; onAdded: (party: Party) => void }) {
  const { apply } = useParties();
  const [name, setName] = useState("");
  const [phone, setPhone] = useState("");
  const [cur, setCur] = useState("EGP");
  const customer = kind === "customer";
  const add = () => {
    const party = customer ? newCustomer(name, cur, phone) : newSupplier(name, cur);
    if (!party) return;
    // A refused add keeps the typed fields; the toast says why.
    if (apply((slots) => addParty(slots, party, storageGuard))) return;
    if (customer) log(addCustomerActivityText(party));
    setName("");
    setPhone("");
    setCur("EGP");
    onAdded(party);
  };
  return (
    <Card title={customer ? "عميل جديد" : "مورد جديد"}>
      <form
        className="grid grid-cols-1 items-end gap-4 md:grid-cols-[2fr_2fr_1fr_auto]"
        onSubmit={(event) => {
          event.preventDefault();
          add();
        }}
      >
        <Field label={customer ? "اسم العميل" : "اسم المورد"}>
          {({ id }) => (
            <TextInput id={id} value={name} onChange={(event) => setName(event.target.value)} />
          )}
        </Field>
        {customer && (
          <Field label="رقم الموبايل (للاتصال من مواعيد التحصيل)">
            {({ id }) => (
              <TextInput
                id={id}
                dir="ltr"
                inputMode="tel"
                className="text-right"
                value={phone}
                onChange={(event) => setPhone(event.target.value)}
              />
            )}
          </Field>
        )}
        <Field label="عملة الحساب">
          {({ id }) => (
            <Select id={id} value={cur} onChange={(event) => setCur(event.target.value)}>
              {currencyTables().options.map((option) => (
                <option key={option.code} value={option.code}>
                  {option.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Button type="submit" variant="primary" disabled={name.trim() === ""}>
          {customer ? "إضافة العميل" : "إضافة المورد"}
        </Button>
      </form>
    </Card>
  );
}

export function PartyListScreen({ kind }: { kind: Kind }) {
  const { parties } = useParties();
  const { navigate } = useShell();
  const customer = kind === "customer";
  const list = useMemo(
    () => (customer ? customersOf(parties) : suppliersOf(parties)),
    [customer, parties],
  );
  const [query, setQuery] = useState("");
  const [nameFilter, setNameFilter] = useState("");
  const [shownRows, setShownRows] = useState(FIRST_ROWS);
  const found = useMemo(() => searchParties(list, query), [list, query]);
  const filtered = useMemo(() => {
    const key = nameKey(nameFilter);
    return key ? found.filter((party) => nameKey(party.name).includes(key)) : found;
  }, [found, nameFilter]);
  const open = (party: Party) => {
    selectParty(party.id);
    navigate("ledger");
  };
  const rows = filtered.slice(0, shownRows);
  const empty =
    list.length === 0
      ? customer
        ? FIRST_CUSTOMER_TEXT
        : FIRST_SUPPLIER_TEXT
      : customer
        ? NO_CUSTOMER_MATCH
        : NO_SUPPLIER_MATCH;
  return (
    <div
      className="flex flex-col gap-5"
      data-testid={customer ? "customers-screen" : "suppliers-screen"}
    >
      {customer && <Totals parties={list} />}
      {customer && <AgeingSummaryCard parties={list} />}
      <Card>
        <Field label={customer ? `ابحث عن عميل (${list.length})` : `ابحث عن مورد (${list.length})`}>
          {({ id }) => (
            <TextInput
              id={id}
              type="search"
              data-testid="party-search"
              placeholder={CUSTOMER_SEARCH_PLACEHOLDER}
              value={query}
              onChange={(event) => {
                setQuery(event.target.value);
                setShownRows(FIRST_ROWS);
              }}
            />
          )}
        </Field>
      </Card>
      <Card
        title={customer ? "العملاء" : "الموردين"}
        actions={
          found.length > LONG_LIST ? (
            <TextInput
              type="search"
              aria-label="بحث بالاسم"
              className="w-56"
              placeholder={`بحث بالاسم (${found.length} حساب)`}
              value={nameFilter}
              onChange={(event) => {
                setNameFilter(event.target.value);
                setShownRows(FIRST_ROWS);
              }}
            />
          ) : undefined
        }
        className="p-0 [&>header]:px-5 [&>header]:pt-5"
      >
        {rows.length === 0 ? (
          <p className="px-5 pb-8 text-center text-mute" data-testid="party-empty">
            {empty}
          </p>
        ) : (
          <ul className="divide-y divide-line/70 border-t border-line/70">
            {rows.map((party, i) => (
              <PartyRow key={party.id} party={party} position={i + 1} onOpen={() => open(party)} />
            ))}
          </ul>
        )}
        {filtered.length > rows.length && (
          <div className="border-t border-line/70 p-3 text-center">
            <Button variant="ghost" onClick={() => setShownRows((n) => n + MORE_ROWS)}>
              {`عرض المزيد (${filtered.length - rows.length} متبقي)`}
            </Button>
          </div>
        )}
      </Card>
      <AddForm kind={kind} onAdded={open} />
    </div>
  );
}
