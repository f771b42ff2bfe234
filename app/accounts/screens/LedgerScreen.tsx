// The ledger screen "ledger" of the selected party: header with totals, the entries with
// running balances, editing and deleting entries, new entries, blocking and deleting the party.
import { useMemo, useState, type ReactNode } from "react";
import {
  balanceClass,
  balanceOf,
  balanceText,
  runningBalances,
  type EntryWithBalance,
} from "../balance";
import { todayDate } from "../dates";
import { effectiveSafetyClass, findParty } from "../parties";
import {
  NO_ENTRIES_TEXT,
  NO_PARTY_SELECTED,
  amountCell,
  hasGoods,
  quantityCell,
  isCarriedEntry,
  ledgerTotals,
  warningBox,
} from "../partyViews";
import { isSupplier, type Entry, type Party } from "../records";
import { moneyText } from "../values";
import { can, useCurrentUser } from "../../core/permissions";
import { useShell } from "../../core/shell/context";
import { registerScreen } from "../../core/shell/screens";
import { Button, Callout, Card, DataTable, cn, type Column } from "../../core/ui";
import { DeletionPrompt, type DeletionRequest } from "./DeletionPrompt";
import { EditEntryDialog } from "./EditEntryDialog";
import { EntryForm } from "./EntryForm";
import { Slot } from "../../core/shell/slots";
import { LEDGER_PARTY } from "./slots";
import { PartyChooser } from "./PartyChooser";
import { PartyDetailsCard } from "./PartyDetailsCard";
import { selectParty, useSelectedPartyId } from "../selection";
import { useLedgerActions, type LedgerActions } from "./useLedgerActions";
import { useParties } from "./useParties";
import { registerScreenPlaces } from "../../core/search/screenSearch";

const ROW_HEIGHT = 44;

function editTime(ts: number): string {
  const at = new Date(ts);
  const hh = String(at.getHours()).padStart(2, "0");
  const mm = String(at.getMinutes()).padStart(2, "0");
  return `${at.getDate()}/${at.getMonth() + 1} ${hh}:${mm}`;
}

const deleteButtonClass =
  "inline-flex h-8 items-center rounded-md px-2.5 text-sm font-semibold text-red-700 hover:bg-red-50";

function Total({ label, value, className }: { label: string; value: string; className?: string }) {
  return (
    <div className="rounded-xl border border-line bg-page/60 px-4 py-3">
      <div className="text-sm font-semibold text-mute">{label}</div>
      <div className={cn("num mt-0.5 text-xl font-bold", className)}>{value}</div>
    </div>
  );
}

function LedgerHeader({ party, parties }: { party: Party; parties: readonly Party[] }) {
  const { allowed, navigate } = useShell();
  const sameKind = useMemo(
    () => parties.filter((p) => isSupplier(p) === isSupplier(party)),
    [parties, party],
  );
  const totals = ledgerTotals(party);
  const bal = balanceOf(party);
  return (
    <Card>
      <div className="flex flex-col gap-4">
        <div className="flex flex-wrap items-center justify-between gap-3">
          <h1 className="text-2xl font-bold text-ink" data-testid="ledger-name" data-nolang="">
            {party.name}
          </h1>
          <PartyChooser
            className="w-full sm:w-96"
            parties={sameKind}
            value={party.id}
            onPick={selectParty}
            label={isSupplier(party) ? "اختر موردا" : "اختر عميلا"}
          />
        </div>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3" data-testid="ledger-totals">
          <Total label="إجمالي المدين" value={moneyText(totals.db)} />
          <Total label="إجمالي الدائن" value={moneyText(totals.cr)} />
          <Total
            label="الرصيد الحالي"
            value={balanceText(bal, party.cur)}
            className={balanceClass(bal)}
          />
        </div>
        {allowed("stmt") && (
          <div>
            <Button variant="secondary" onClick={() => navigate("stmt")}>
              كشف حساب جاهز للإرسال أو الطباعة
            </Button>
          </div>
        )}
      </div>
    </Card>
  );
}

function EntriesTable({
  party,
  onEdit,
  onDelete,
}: {
  party: Party;
  onEdit: (entry: Entry) => void;
  onDelete: (entry: Entry) => void;
}) {
  useCurrentUser();
  const rows = runningBalances(party);
  const goods = hasGoods(party.e);
  const mayDelete = can("del");
  const columns = useMemo(() => {
    const cols: Column<EntryWithBalance>[] = [
      { key: "n", title: "م", width: "3rem", numeric: true, cell: (_, i) => i + 1 },
      { key: "d", title: "التاريخ", width: "7rem", cell: (row) => row.d || "-" },
      {
        key: "t",
        title: "البيان",
        width: "minmax(7rem,1fr)",
        // The description and its edit time are isolated from each other, with a visible
        // gap: "… رقم 1" beside "1/1 00:00" would otherwise run together as "11/1".
        cell: (row) => (
          <span title={row.t} className="flex min-w-0 items-baseline gap-2" data-nolang="">
            <bdi className="min-w-0 truncate" data-testid="entry-text-cell">
              {row.t}
            </bdi>
            {row.ts ? (
              <bdi dir="ltr" className="num shrink-0 text-xs text-mute">
                {editTime(row.ts)}
              </bdi>
            ) : null}
          </span>
        ),
      },
    ];
    if (goods) {
      cols.push(
        {
          key: "qi",
          title: "وارد",
          width: "4rem",
          numeric: true,
          cell: (row) => quantityCell(row.qi),
        },
        {
          key: "qo",
          title: "صادر",
          width: "4rem",
          numeric: true,
          cell: (row) => quantityCell(row.qo),
        },
        {
          key: "p",
          title: "السعر",
          width: "5rem",
          numeric: true,
          cell: (row) => amountCell(row.p),
        },
      );
    }
    cols.push(
      { key: "db", title: "مدين", width: "6rem", numeric: true, cell: (row) => amountCell(row.db) },
      { key: "cr", title: "دائن", width: "6rem", numeric: true, cell: (row) => amountCell(row.cr) },
      {
        key: "bal",
        title: "الرصيد",
        width: "8.5rem",
        numeric: true,
        cell: (row) => (
          <span className={cn("font-semibold", balanceClass(row.bal))} data-testid="row-balance">
            {balanceText(row.bal, party.cur)}
          </span>
        ),
      },
      {
        key: "act",
        title: "",
        width: "7.5rem",
        cell: (row) =>
          isCarriedEntry(row) ? (
            <span className="text-xs text-mute">من الأرشيف</span>
          ) : (
            <span className="flex items-center gap-1">
              <Button size="sm" variant="ghost" onClick={() => onEdit(row)}>
                تعديل
              </Button>
              {mayDelete && (
                <button type="button" className={deleteButtonClass} onClick={() => onDelete(row)}>
                  حذف
                </button>
              )}
            </span>
          ),
      },
    );
    return cols;
  }, [goods, party.cur, mayDelete, onEdit, onDelete]);
  return (
    <DataTable
      rows={rows}
      columns={columns}
      rowKey={(row) => row.id}
      rowHeight={ROW_HEIGHT}
      height={Math.min(560, Math.max(160, rows.length * ROW_HEIGHT + 4))}
      empty={NO_ENTRIES_TEXT}
      className="ledger-table"
    />
  );
}

function WarningNotice({ party }: { party: Party }) {
  const box = warningBox(party);
  if (!box) return null;
  return (
    <Callout tone={effectiveSafetyClass(party) === "r" ? "error" : "warn"} title={box.title}>
      <p {...(party.warn?.trim() ? { "data-nolang": "" } : {})}>{box.note}</p>
      <p className="text-sm text-mute">{box.recorded}</p>
    </Callout>
  );
}

function BlockControl({ party, actions }: { party: Party; actions: LedgerActions }) {
  const block = () =>
    actions.changeParty(party.id, (p) => ({
      ...p,
      blk: true,
      trust: "r",
      wlv: "r",
      wdt: p.wdt || todayDate(),
    }));
  const unblock = () =>
    actions.changeParty(party.id, (p) => {
      const next = { ...p };
      delete (next as { blk?: boolean }).blk;
      return next;
    });
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-line px-4 py-3">
      <div className="min-w-0">
        <div className="font-bold">{party.blk ? "الحساب ده محظور" : "حظر التعامل"}</div>
        <p className="text-sm text-mute">
          {party.blk
            ? "مفيش فواتير ولا حركات جديدة ولا بيع في الكاشير غير بتجاوز من صاحب النشاط. سندات القبض شغالة."
            : "لو فعلته، الحساب بيتحط في القائمة الحمراء وبيتمنع التعامل الجديد معاه."}
        </p>
      </div>
      <Button size="sm" variant="secondary" onClick={party.blk ? unblock : block}>
        {party.blk ? "رفع الحظر" : "تفعيل الحظر"}
      </Button>
    </div>
  );
}

// Rendered with the party's id as its key: an override or a read warning belongs to the
// party it was given for and ends as soon as another party is opened, so coming back to a
// blocked party asks again.
function NewEntry({ party, actions }: { party: Party; actions: LedgerActions }) {
  useCurrentUser();
  const [override, setOverride] = useState("");
  const [readWarning, setReadWarning] = useState("");
  const cls = effectiveSafetyClass(party);
  let gate: ReactNode = null;
  if (party.blk && override !== party.id) {
    gate = can("del") ? (
      <Button variant="secondary" onClick={() => setOverride(party.id)}>
        تجاوز الحظر لمرة (بصلاحية صاحب النشاط)
      </Button>
    ) : (
      <p className="text-red-800">محتاج صلاحية صاحب النشاط عشان تسجل حركة على حساب محظور.</p>
    );
  } else if (!party.blk && (cls === "r" || cls === "y") && readWarning !== party.id) {
    gate = (
      <Button variant="secondary" onClick={() => setReadWarning(party.id)}>
        قرأت التحذير وعايز أكمل حركة جديدة
      </Button>
    );
  }
  return (
    <Card title="حركة جديدة">
      <div className="flex flex-col gap-4">
        <WarningNotice party={party} />
        <BlockControl party={party} actions={actions} />
        {gate ?? (
          <EntryForm
            key={party.id}
            party={party}
            onPost={(entry, extra) => actions.post(party.id, entry, extra)}
          />
        )}
      </div>
    </Card>
  );
}

export function LedgerScreen() {
  const selected = useSelectedPartyId();
  const { slots, parties } = useParties();
  const actions = useLedgerActions();
  const { navigate } = useShell();
  useCurrentUser();
  const [editing, setEditing] = useState<Entry | null>(null);
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const party = selected ? findParty(slots, selected) : undefined;
  if (!party) {
    return (
      <div data-testid="ledger-screen">
        <Callout>{NO_PARTY_SELECTED}</Callout>
      </div>
    );
  }
  const askDeleteEntry = (entry: Entry) =>
    setDeleting({ deletion: actions.entryDeletion(party, entry) });
  const askDeleteParty = () =>
    setDeleting({
      label: "سبب حذف الحساب وكل حركاته (إجباري)",
      deletion: actions.partyDeletion(party),
      onDone: () => {
        selectParty("");
        navigate("home");
      },
    });
  return (
    <div className="flex flex-col gap-5" data-testid="ledger-screen">
      <LedgerHeader party={party} parties={parties} />
      <EntriesTable party={party} onEdit={setEditing} onDelete={askDeleteEntry} />
      <Slot name={LEDGER_PARTY} props={{ party }} />
      <NewEntry key={party.id} party={party} actions={actions} />
      <PartyDetailsCard party={party} actions={actions} />
      {can("del") && (
        <Card title="حذف العميل">
          <div className="flex flex-wrap items-center justify-between gap-3">
            <p className="text-sm text-mute">{`${party.e.length} حركة هتتحذف مع الحساب.`}</p>
            <button
              type="button"
              className={cn(deleteButtonClass, "h-10 border border-red-200 px-4")}
              onClick={askDeleteParty}
            >
              {isSupplier(party) ? "حذف هذا المورد" : "حذف هذا العميل"}
            </button>
          </div>
        </Card>
      )}
      {editing && (
        <EditEntryDialog
          key={editing.id}
          entry={editing}
          onClose={() => setEditing(null)}
          onSave={(edit) => actions.saveEdit(party.id, editing.id, edit)}
        />
      )}
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </div>
  );
}

registerScreen("ledger", LedgerScreen);
registerScreenPlaces("ledger", { keywords: "كشف حساب حركات" });
