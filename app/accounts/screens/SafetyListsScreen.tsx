// "قوائم الأمان": the red, watch and white lists and the unclassified parties, a search
// across all of them, moving a party between lists, and each party's record of incidents.
import { useMemo, useState } from "react";
import { todayDate } from "../dates";
import { isSupplier, type IncidentKind, type Party } from "../records";
import { absoluteBalanceText } from "../partyViews";
import {
  INCIDENT_KINDS,
  NOT_FOUND_TEXT,
  NO_INCIDENTS_TEXT,
  SAFETY_LISTS,
  SEARCH_LABEL,
  emptyListText,
  incidentFromForm,
  incidentLabel,
  listCounts,
  listName,
  listOfParty,
  partiesOfList,
  reclassify,
  searchAllLists,
  withIncident,
  type ListId,
} from "../safetyLists";
import { currencySymbol } from "../currency";
import { moneyText, readNumber } from "../values";
import { useShell } from "../../core/shell/context";
import { registerScreen } from "../../core/shell/screens";
import { Button, Card, Field, NumberInput, Select, TextInput, cn } from "../../core/ui";
import { can, useCurrentUser } from "../../core/permissions";
import { DeletionPrompt, type DeletionRequest } from "./DeletionPrompt";
import { selectParty } from "../selection";
import { useLedgerActions, type LedgerActions } from "./useLedgerActions";
import { useParties } from "./useParties";
import { registerScreenPlaces } from "../../core/search/screenSearch";

const TILE_TONES: Record<ListId, string> = {
  r: "border-red-300 bg-red-50 text-red-900",
  y: "border-amber-300 bg-amber-50 text-amber-900",
  w: "border-emerald-300 bg-emerald-50 text-emerald-900",
  none: "border-line bg-page text-ink",
};

const BAR_TONES: Record<ListId, string> = {
  r: "bg-red-500",
  y: "bg-amber-400",
  w: "bg-emerald-500",
  none: "bg-line",
};

function Incidents({
  party,
  actions,
  onDelete,
}: {
  party: Party;
  actions: LedgerActions;
  onDelete: (request: DeletionRequest) => void;
}) {
  useCurrentUser();
  const mayDelete = can("del");
  const [kind, setKind] = useState<IncidentKind>("late");
  const [date, setDate] = useState("");
  const [amount, setAmount] = useState("");
  const [source, setSource] = useState("");
  const [note, setNote] = useState("");
  const list = party.inc ?? [];
  const add = () => {
    const incident = incidentFromForm(
      { k: kind, d: date, a: readNumber(amount), s: source, n: note },
      todayDate(),
    );
    if (!incident) return;
    if (actions.changeParty(party.id, (p) => withIncident(p, incident))) return;
    setDate("");
    setAmount("");
    setSource("");
    setNote("");
  };
  return (
    <div className="mt-3 flex flex-col gap-3 rounded-xl bg-page/70 p-4" data-testid="incidents">
      {list.length === 0 ? (
        <p className="text-sm text-mute">{NO_INCIDENTS_TEXT}</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {list.map((inc) => (
            <li
              key={inc.id}
              className="flex items-start justify-between gap-3 rounded-lg bg-card px-3 py-2"
            >
              <div className="text-sm">
                <span className="font-bold">{incidentLabel(inc.k)}</span>
                <span className="num ms-2 text-mute">{inc.d}</span>
                {inc.a ? (
                  <span className="num ms-2">{`${moneyText(inc.a)} ${currencySymbol(party.cur)}`}</span>
                ) : null}
                {inc.s ? <span className="text-mute">{` · المصدر: ${inc.s}`}</span> : null}
                {inc.n ? <p className="mt-1">{inc.n}</p> : null}
              </div>
              {mayDelete && (
                <button
                  type="button"
                  className="h-8 rounded-md px-2.5 text-sm font-semibold text-red-700 hover:bg-red-50"
                  onClick={() =>
                    onDelete({
                      deletion: actions.incidentDeletion(party, inc),
                    })
                  }
                >
                  حذف
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Field label="نوع السابقة">
          {({ id }) => (
            <Select id={id} value={kind} onChange={(e) => setKind(e.target.value as IncidentKind)}>
              {INCIDENT_KINDS.map((k) => (
                <option key={k.k} value={k.k}>
                  {k.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label="التاريخ (اختياري)">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              placeholder="مثال 12/5/2026"
              value={date}
              onChange={(e) => setDate(e.target.value)}
            />
          )}
        </Field>
        <Field label={`المبلغ (${currencySymbol(party.cur)}) اختياري`}>
          {({ id }) => (
            <NumberInput id={id} value={amount} onChange={(e) => setAmount(e.target.value)} />
          )}
        </Field>
        <Field label="المصدر (رقم قضية، من قالك، تعامل شخصي...)" className="sm:col-span-3">
          {({ id }) => (
            <TextInput id={id} value={source} onChange={(e) => setSource(e.target.value)} />
          )}
        </Field>
        <Field label="تفاصيل" className="sm:col-span-3">
          {({ id }) => <TextInput id={id} value={note} onChange={(e) => setNote(e.target.value)} />}
        </Field>
      </div>
      <div>
        <Button variant="primary" size="sm" onClick={add}>
          إضافة للسجل
        </Button>
      </div>
    </div>
  );
}

function PartyCard({
  party,
  searching,
  actions,
  onOpen,
  onDelete,
}: {
  party: Party;
  searching: boolean;
  actions: LedgerActions;
  onOpen: () => void;
  onDelete: (request: DeletionRequest) => void;
}) {
  const [showIncidents, setShowIncidents] = useState(false);
  const own = listOfParty(party);
  const details = [isSupplier(party) ? "مورد" : "عميل", party.biz, party.ph]
    .filter(Boolean)
    .join(" · ");
  return (
    <li className="rounded-xl border border-line bg-card p-4" data-testid="safety-row">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <button type="button" className="min-w-0 text-start" onClick={onOpen}>
          <div className="font-bold text-ink hover:text-kv">{party.name}</div>
          <div className="text-sm text-mute">
            {details}
            {searching ? ` · ${listName(own)}` : ""}
          </div>
        </button>
        <span className="num font-bold">{absoluteBalanceText(party)}</span>
      </div>
      {party.warn && <p className="mt-2 text-sm text-red-900">{party.warn}</p>}
      {(party.wdt || party.wsrc) && (
        <p className="mt-1 text-xs text-mute">
          {[party.wdt ? "سُجل " + party.wdt : "", party.wsrc ? "المصدر: " + party.wsrc : ""]
            .filter(Boolean)
            .join(" · ")}
        </p>
      )}
      <div className="mt-3 flex flex-wrap gap-2">
        {SAFETY_LISTS.filter((list) => list.id !== own).map((list) => (
          <Button
            key={list.id}
            size="sm"
            variant="secondary"
            onClick={() =>
              actions.changeParty(party.id, (p) => reclassify(p, list.id, todayDate()))
            }
          >
            {list.id === "none" ? "إزالة التصنيف" : "نقل إلى " + list.name}
          </Button>
        ))}
        <Button size="sm" variant="ghost" onClick={() => setShowIncidents((v) => !v)}>
          {`سجل السوابق (${party.inc?.length ?? 0})`}
        </Button>
      </div>
      {showIncidents && <Incidents party={party} actions={actions} onDelete={onDelete} />}
    </li>
  );
}

export function SafetyListsScreen() {
  const { parties } = useParties();
  const actions = useLedgerActions();
  const { navigate } = useShell();
  const [selected, setSelected] = useState<ListId>("r");
  const [query, setQuery] = useState("");
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const counts = useMemo(() => listCounts(parties), [parties]);
  const searching = query.trim() !== "";
  const shown = useMemo(
    () => (searching ? searchAllLists(parties, query) : partiesOfList(parties, selected)),
    [searching, parties, query, selected],
  );
  const total = parties.length;
  return (
    <div className="flex flex-col gap-5" data-testid="safety-screen">
      <Card title="قوائم الأمان" hint={`${total} حساب`}>
        <div className="mb-4 flex h-2.5 overflow-hidden rounded-full bg-page" aria-hidden>
          {SAFETY_LISTS.map((list) =>
            counts[list.id] > 0 ? (
              <div
                key={list.id}
                className={BAR_TONES[list.id]}
                style={{ width: `${(counts[list.id] / Math.max(1, total)) * 100}%` }}
              />
            ) : null,
          )}
        </div>
        <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
          {SAFETY_LISTS.map((list) => (
            <button
              key={list.id}
              type="button"
              data-testid={`tile-${list.id}`}
              aria-pressed={!searching && selected === list.id}
              onClick={() => {
                setSelected(list.id);
                setQuery("");
              }}
              className={cn(
                "rounded-xl border px-4 py-3 text-start transition-shadow",
                TILE_TONES[list.id],
                !searching && selected === list.id && "ring-2 ring-kv ring-offset-2",
              )}
            >
              <div className="font-bold">{list.name}</div>
              <div className="text-sm opacity-80">{list.hint}</div>
              <div className="num mt-1 text-2xl font-bold">{counts[list.id]}</div>
            </button>
          ))}
        </div>
        <Field label={SEARCH_LABEL} className="mt-4">
          {({ id }) => (
            <TextInput
              id={id}
              type="search"
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
          )}
        </Field>
      </Card>
      <Card
        title={searching ? "نتيجة البحث" : listName(selected)}
        hint={searching ? `${shown.length} حساب من كل القوائم` : undefined}
      >
        {shown.length === 0 ? (
          <p className="py-6 text-center text-mute" data-testid="safety-empty">
            {searching ? NOT_FOUND_TEXT : emptyListText(selected)}
          </p>
        ) : (
          <ul className="flex flex-col gap-3">
            {shown.map((party) => (
              <PartyCard
                key={party.id}
                party={party}
                searching={searching}
                actions={actions}
                onOpen={() => {
                  selectParty(party.id);
                  navigate("ledger");
                }}
                onDelete={setDeleting}
              />
            ))}
          </ul>
        )}
      </Card>
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </div>
  );
}

registerScreen("tl", SafetyListsScreen);
registerScreenPlaces("tl", { keywords: "أمان قائمة سوداء بيضاء حمراء نصب" });
