// The stock hub "inv": overview, items with their moves, warehouses with transfers, the
// movement report, the count with the purchase suggestion, and barcode labels.
import { useEffect, useMemo, useState } from "react";
import { OPEN_EVENT, type OpenDetail } from "./searchGroups";
import { DeletionPrompt, type DeletionRequest } from "../accounts/screens/DeletionPrompt";
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import { Button, Card, Check, Field, NumberInput, Select, TextInput, cn, toast } from "../core/ui";
import { compareNames, moneyText, readNumber, todayDate } from "../core/values";
import { barcodeSvg } from "./code128";
import {
  type Item,
  type Move,
  ITEM_ADDED,
  ITEM_SAVED,
  REPORT_CUT_TEXT,
  STATUS_LABELS,
  countDifference,
  countRows,
  coverText,
  editOf,
  editRefusal,
  itemBalance,
  itemStatus,
  itemsOf,
  manualMove,
  movementReport,
  overview,
  purchaseSuggestion,
  runningBalances,
  searchItems,
  todaysMoves,
  unpricedText,
  warehouseBalance,
  type ItemEdit,
  type Period,
} from "./items";
import {
  addBranch,
  addMove,
  addStockItem,
  addWarehouse,
  blockItem,
  branchDeletion,
  itemDeletion,
  moveDeletion,
  postStockCount,
  postTransfer,
  saveItemEdit,
  setWarehouseBranch,
} from "./stockPostings";
import { stockSet } from "./stockSet";
import {
  MAIN_BRANCH_NAME,
  TRANSIT,
  branches,
  overdrawn,
  transferText,
  warehouseCards,
  warehouseName,
  warehouses,
  type Warehouse,
} from "./warehouses";

const TABS = [
  ["ov", "نظرة عامة"],
  ["items", "الأصناف"],
  ["wh", "المخازن والأقسام"],
  ["moves", "الحركات"],
  ["count", "جرد واقتراح شراء"],
  ["labels", "الأسعار والباركود"],
] as const;
type Tab = (typeof TABS)[number][0];

function useStock() {
  const items = itemsOf(useRecordSet(stockSet));
  const settings = normaliseSettings(useRecordSet(settingsSet));
  return { items, settings, list: warehouses(settings) };
}

function Qty({ value }: { value: number }) {
  return (
    <span className={cn("num font-semibold", value < 0 && "text-red-700")} dir="ltr">
      {value < 0 ? "-" : ""}
      {Math.abs(value).toLocaleString("en-US", { maximumFractionDigits: 3 })}
    </span>
  );
}

function WarehouseSelect({
  list,
  value,
  onChange,
  testId,
  label,
}: {
  list: readonly Warehouse[];
  value: string;
  onChange: (id: string) => void;
  testId: string;
  label: string;
}) {
  return (
    <Field label={label}>
      {({ id }) => (
        <Select
          id={id}
          data-testid={testId}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        >
          {list.map((w) => (
            <option key={w.id} value={w.id}>
              {w.name}
            </option>
          ))}
        </Select>
      )}
    </Field>
  );
}

// ---- Overview ----

function OverviewTab() {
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
        <p className="mt-3 text-sm">
          {view.low
            .slice(0, 12)
            .map((i) => i.name)
            .join("، ")}
        </p>
      )}
      <div className="mt-3 flex flex-wrap gap-3">
        {Object.entries(view.value).map(([cc, v]) => (
          <span key={cc} className="num font-semibold">
            {moneyText(v)} {cc}
          </span>
        ))}
      </div>
      {view.unpriced > 0 && <p className="mt-2 text-sm text-mute">{unpricedText(view.unpriced)}</p>}
      <h3 className="mt-4 font-bold">{`حركات النهارده (${todayDate()})`}</h3>
      <ul className="mt-2 text-sm">
        {today.map((row) => (
          <li key={row.item.id + row.move.id}>
            {row.item.name} · {row.move.t} · <Qty value={row.move.qi - row.move.qo} />
          </li>
        ))}
      </ul>
    </Card>
  );
}

function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-xl border border-line bg-page/60 px-4 py-3">
      <div className="text-sm font-semibold text-mute">{label}</div>
      <div className="num mt-0.5 text-xl font-bold">{value}</div>
    </div>
  );
}

// ---- Items ----

function NewItemCard({ onOpen }: { onOpen: (id: string) => void }) {
  const [form, setForm] = useState({ name: "", unit: "", price: "", barcode: "", opening: "" });
  const set = (change: Partial<typeof form>) => setForm((f) => ({ ...f, ...change }));
  const add = () => {
    const result = addStockItem(form);
    if (result.ok) {
      toast(ITEM_ADDED);
      setForm({ name: "", unit: "", price: "", barcode: "", opening: "" });
      setTimeout(() => onOpen(result.item.id), 200);
    } else {
      toast(result.err);
      if (result.existing) onOpen(result.existing.id);
    }
  };
  return (
    <Card title="صنف جديد">
      <form
        className="grid grid-cols-1 gap-3 sm:grid-cols-5"
        onSubmit={(e) => {
          e.preventDefault();
          add();
        }}
      >
        <Field label="اسم الصنف">
          {({ id }) => (
            <TextInput
              id={id}
              data-testid="item-name"
              value={form.name}
              onChange={(e) => set({ name: e.target.value })}
            />
          )}
        </Field>
        <Field label="الوحدة">
          {({ id }) => (
            <TextInput
              id={id}
              placeholder="طن، شيكارة، كيلو"
              data-testid="item-unit"
              value={form.unit}
              onChange={(e) => set({ unit: e.target.value })}
            />
          )}
        </Field>
        <Field label="الكمية الموجودة دلوقتي">
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="item-opening"
              value={form.opening}
              onChange={(e) => set({ opening: e.target.value })}
            />
          )}
        </Field>
        <Field label="سعر البيع">
          {({ id }) => (
            <NumberInput
              id={id}
              value={form.price}
              onChange={(e) => set({ price: e.target.value })}
            />
          )}
        </Field>
        <Field label="الباركود">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              value={form.barcode}
              onChange={(e) => set({ barcode: e.target.value })}
            />
          )}
        </Field>
        <div className="sm:col-span-5">
          <Button type="submit" variant="primary" disabled={!form.name.trim()}>
            إضافة الصنف
          </Button>
        </div>
      </form>
    </Card>
  );
}

function ItemList({ onOpen }: { onOpen: (id: string) => void }) {
  const { items, list } = useStock();
  const [query, setQuery] = useState("");
  const [status, setStatus] = useState("");
  const [wh, setWh] = useState("");
  const rows = useMemo(() => {
    return searchItems(items, query)
      .map((item) => {
        const balance = wh ? warehouseBalance(item, wh) : itemBalance(item);
        return { item, balance, status: itemStatus(item, balance) };
      })
      .filter((row) => !status || row.status === status)
      .sort((a, b) => compareNames(a.item.name, b.item.name));
  }, [items, query, status, wh]);
  return (
    <Card title={`الأصناف (${items.length})`}>
      <div className="mb-3 grid grid-cols-1 gap-3 sm:grid-cols-3">
        <TextInput
          placeholder="بحث بالاسم أو الباركود"
          data-testid="item-search"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <Select value={status} onChange={(e) => setStatus(e.target.value)}>
          <option value="">كل الحالات</option>
          {(["ok", "low", "out"] as const).map((s) => (
            <option key={s} value={s}>
              {STATUS_LABELS[s]}
            </option>
          ))}
        </Select>
        {list.length > 1 && (
          <Select value={wh} onChange={(e) => setWh(e.target.value)}>
            <option value="">كل المخازن</option>
            {list.map((w) => (
              <option key={w.id} value={w.id}>
                {w.name}
              </option>
            ))}
          </Select>
        )}
      </div>
      <ul className="divide-y divide-line">
        {rows.map(({ item, balance, status: st }) => (
          <li key={item.id}>
            <button
              type="button"
              data-testid="item-row"
              className="flex w-full items-center justify-between gap-3 px-2 py-2 text-start hover:bg-kv-l/40"
              onClick={() => onOpen(item.id)}
            >
              <span className="font-semibold">
                {item.name}
                {item.blk ? <span className="ms-2 text-xs text-red-700">محظور</span> : null}
              </span>
              <span className="flex items-center gap-3">
                <span data-testid="item-balance">
                  <Qty value={balance} />
                </span>
                <span className="text-sm text-mute">{item.unit}</span>
                <span
                  className={cn(
                    "text-xs",
                    st === "out" ? "text-red-700" : st === "low" ? "text-gold" : "text-emerald-700",
                  )}
                >
                  {STATUS_LABELS[st]}
                </span>
              </span>
            </button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

function ItemView({ item, onClose }: { item: Item; onClose: () => void }) {
  const { list } = useStock();
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const [form, setForm] = useState({
    dir: "in" as "in" | "out",
    text: "",
    qty: "",
    price: "",
    cur: "EGP",
    wh: "main",
    date: "",
  });
  const [edit, setEdit] = useState<ItemEdit>(() => editOf(item));
  const balances = runningBalances(item);
  const set = (change: Partial<typeof form>) => setForm((f) => ({ ...f, ...change }));
  const move = manualMove({
    dir: form.dir,
    date: form.date,
    text: form.text,
    qty: readNumber(form.qty),
    price: readNumber(form.price),
    cur: form.cur,
    warehouse: list.some((w) => w.id === form.wh) ? form.wh : "main",
  });
  const changed = JSON.stringify(edit) !== JSON.stringify(editOf(item));
  const refusal = editRefusal(itemsOf(stockSet.get()), item.id, edit);
  return (
    <div className="flex flex-col gap-4" data-testid="item-view">
      <Card
        title={item.name}
        hint={`الرصيد: ${itemBalance(item)} ${item.unit}`}
        actions={
          <Button size="sm" variant="ghost" onClick={onClose}>
            رجوع للأصناف
          </Button>
        }
      >
        <div className="mb-3 flex flex-wrap gap-3 text-sm">
          {list.length > 1 &&
            list.map((w) => (
              <span key={w.id}>
                {w.name}: <Qty value={warehouseBalance(item, w.id)} />
              </span>
            ))}
        </div>
        <table className="w-full text-sm" data-testid="move-table">
          <thead>
            <tr className="text-mute">
              <th className="text-start">التاريخ</th>
              <th className="text-start">البيان</th>
              <th>وارد</th>
              <th>صادر</th>
              <th>رصيد</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {item.m.map((m: Move, i) => (
              <tr key={m.id} className="border-t border-line" data-testid="move-row">
                <td>{m.d}</td>
                <td>
                  {m.t}
                  {m.w ? (
                    <span className="ms-1 text-xs text-mute">
                      ({warehouseName({ wh: list }, m.w)})
                    </span>
                  ) : null}
                </td>
                <td className="text-center">{m.qi ? <Qty value={m.qi} /> : ""}</td>
                <td className="text-center">{m.qo ? <Qty value={m.qo} /> : ""}</td>
                <td className="text-center">
                  <Qty value={balances[i] ?? 0} />
                </td>
                <td>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => setDeleting({ deletion: moveDeletion(item, m) })}
                  >
                    حذف
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </Card>
      <Card title="حركة جديدة">
        <form
          className="grid grid-cols-1 gap-3 sm:grid-cols-6"
          onSubmit={(e) => {
            e.preventDefault();
            if (!move) return;
            const err = addMove(item.id, move);
            toast(err);
            if (!err) set({ text: "", qty: "", price: "" });
          }}
        >
          <Field label="الاتجاه">
            {({ id }) => (
              <Select
                id={id}
                data-testid="move-dir"
                value={form.dir}
                onChange={(e) => set({ dir: e.target.value as "in" | "out" })}
              >
                <option value="in">وارد للمخزن</option>
                <option value="out">صادر من المخزن</option>
              </Select>
            )}
          </Field>
          <Field label="البيان">
            {({ id }) => (
              <TextInput
                id={id}
                data-testid="move-text"
                value={form.text}
                onChange={(e) => set({ text: e.target.value })}
              />
            )}
          </Field>
          <Field label="الكمية">
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="move-qty"
                value={form.qty}
                onChange={(e) => set({ qty: e.target.value })}
              />
            )}
          </Field>
          {form.dir === "in" && (
            <Field label="سعر الوحدة">
              {({ id }) => (
                <NumberInput
                  id={id}
                  value={form.price}
                  onChange={(e) => set({ price: e.target.value })}
                />
              )}
            </Field>
          )}
          {list.length > 1 && (
            <WarehouseSelect
              list={list}
              value={form.wh}
              onChange={(wh) => set({ wh })}
              testId="move-wh"
              label="المخزن"
            />
          )}
          <div className="flex items-end">
            <Button type="submit" variant="primary" disabled={!move}>
              تسجيل الحركة
            </Button>
          </div>
        </form>
      </Card>
      <Card title="بيانات الصنف">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
          {(
            [
              ["name", "الاسم"],
              ["unit", "الوحدة"],
              ["sp", "سعر البيع (الكاشير)"],
              ["sec", "القسم"],
              ["min", "الحد الأدنى"],
              ["bc", "الباركود"],
              ["nt", "ملاحظات"],
            ] as const
          ).map(([key, label]) => (
            <Field key={key} label={label}>
              {({ id }) => (
                <TextInput
                  id={id}
                  value={edit[key]}
                  onChange={(e) => setEdit((x) => ({ ...x, [key]: e.target.value }))}
                />
              )}
            </Field>
          ))}
        </div>
        <p className="mt-2 text-sm text-mute">
          تغيير الاسم بيظهر في المخزن والتقارير والفواتير الجديدة. الفواتير القديمة بتفضل بالاسم
          اللي اتكتبت بيه، والأرصدة والحركات ما بتتغيرش.
        </p>
        {refusal && <p className="text-sm text-red-700">{refusal}</p>}
        <div className="mt-3 flex flex-wrap gap-2">
          <Button
            variant="primary"
            disabled={!changed || !!refusal || !edit.name.trim()}
            onClick={() => {
              const err = saveItemEdit(item.id, edit);
              toast(err || ITEM_SAVED);
            }}
          >
            حفظ الصنف
          </Button>
          <Button onClick={() => toast(blockItem(item.id, !item.blk))}>
            {item.blk ? "رفع الحظر" : "تفعيل الحظر"}
          </Button>
          <Button
            variant="danger"
            onClick={() => setDeleting({ deletion: itemDeletion(item), onDone: onClose })}
          >
            حذف الصنف
          </Button>
        </div>
      </Card>
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </div>
  );
}

function ItemsTab({ open, setOpen }: { open: string; setOpen: (id: string) => void }) {
  const { items } = useStock();
  const item = open ? items.find((i) => i.id === open) : undefined;
  if (item) return <ItemView key={item.id} item={item} onClose={() => setOpen("")} />;
  return (
    <div className="flex flex-col gap-4">
      <NewItemCard onOpen={setOpen} />
      <ItemList onOpen={setOpen} />
    </div>
  );
}

// ---- Warehouses, branches and transfers ----

function TransferCard() {
  const { items, list, settings } = useStock();
  const [mode, setMode] = useState<"move" | "send" | "receive">("move");
  const [source, setSource] = useState("main");
  const [target, setTarget] = useState(list[1]?.id ?? "");
  const [qty, setQty] = useState<Record<string, string>>({});
  const from = mode === "receive" ? TRANSIT : source;
  const to = mode === "send" ? TRANSIT : target;
  const places = list.filter((w) => w.id !== TRANSIT);
  const available = items.filter((item) => warehouseBalance(item, from) > 0);
  const lines = Object.entries(qty).map(([itemId, q]) => ({ itemId, qty: readNumber(q) }));
  const run = () => {
    if (!to || to === from || !lines.some((l) => l.qty > 0)) return;
    if (overdrawn(items, from, lines)) {
      const ask =
        mode === "receive"
          ? "الكمية أكبر من اللي في الطريق. تكمل؟"
          : lines.length > 1
            ? "في صنف كميته أكبر من رصيد المخزن المصدر. تكمل؟"
            : "الكمية أكبر من رصيد المخزن المصدر. تكمل؟";
      if (!window.confirm(ask)) return;
    }
    const a = warehouseName(settings, source);
    const b = warehouseName(settings, target);
    const err = postTransfer(from, to, lines, transferText(mode, a, b));
    if (err) return toast(err);
    const moving = lines.filter((l) => l.qty > 0);
    const one = moving.length === 1 ? items.find((i) => i.id === moving[0]!.itemId) : undefined;
    toast(
      one && mode === "move"
        ? `تم نقل ${moving[0]!.qty} ${one.unit} من ${one.name}: ${a} إلى ${b}.`
        : `تم نقل ${moving.length} صنف من ${warehouseName(settings, from)} إلى ${warehouseName(settings, to)}.`,
    );
    setQty({});
  };
  return (
    <Card title="نقل بين المخازن">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Field label="نوع النقل">
          {({ id }) => (
            <Select
              id={id}
              data-testid="tr-mode"
              value={mode}
              onChange={(e) => setMode(e.target.value as typeof mode)}
            >
              <option value="move">نقل مباشر</option>
              <option value="send">إرسال في الطريق</option>
              <option value="receive">استلام من الطريق</option>
            </Select>
          )}
        </Field>
        {mode !== "receive" && (
          <WarehouseSelect
            list={places}
            value={source}
            onChange={setSource}
            testId="tr-source"
            label="من مخزن"
          />
        )}
        <WarehouseSelect
          list={places}
          value={target}
          onChange={setTarget}
          testId="tr-target"
          label="إلى مخزن"
        />
      </div>
      <ul className="mt-3 divide-y divide-line">
        {available.map((item) => (
          <li
            key={item.id}
            className="flex items-center justify-between gap-3 py-1.5"
            data-testid="tr-row"
          >
            <span>
              {item.name} · <Qty value={warehouseBalance(item, from)} /> {item.unit}
            </span>
            <span className="flex items-center gap-2">
              <NumberInput
                className="w-28"
                data-testid="tr-qty"
                value={qty[item.id] ?? ""}
                onChange={(e) => setQty((q) => ({ ...q, [item.id]: e.target.value }))}
              />
              <Button
                size="sm"
                variant="ghost"
                onClick={() =>
                  setQty((q) => ({ ...q, [item.id]: String(warehouseBalance(item, from)) }))
                }
              >
                الكل
              </Button>
            </span>
          </li>
        ))}
      </ul>
      <Button className="mt-3" variant="primary" data-testid="tr-go" onClick={run}>
        {mode === "send" ? "إرسال في الطريق" : mode === "receive" ? "استلام من الطريق" : "نقل"}
      </Button>
    </Card>
  );
}

function WarehousesTab() {
  const { items, list, settings } = useStock();
  const [name, setName] = useState("");
  const [branch, setBranch] = useState("");
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const cards = warehouseCards(items, list);
  const brs = branches(settings);
  const [all, setAll] = useState(false);
  return (
    <div className="flex flex-col gap-4">
      <Card title="المخازن">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3" data-testid="wh-cards">
          {cards.map((card) => (
            <div
              key={card.warehouse.id}
              className="rounded-xl border border-line px-4 py-3"
              data-testid="wh-card"
            >
              <div className="font-bold">{card.warehouse.name}</div>
              <div className="text-sm text-mute">{`${card.count} صنف`}</div>
              {Object.entries(card.value).map(([cc, v]) => (
                <div key={cc} className="num text-sm">
                  {moneyText(v)} {cc}
                </div>
              ))}
            </div>
          ))}
        </div>
        <form
          className="mt-3 flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            const err = addWarehouse(name);
            toast(err);
            if (!err) setName("");
          }}
        >
          <TextInput
            placeholder="اسم المخزن الجديد"
            data-testid="wh-name"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <Button type="submit" disabled={!name.trim()}>
            إضافة مخزن
          </Button>
        </form>
        <Check
          className="mt-3"
          label="كل المخازن"
          checked={all}
          onChange={(e) => setAll(e.target.checked)}
        />
        {all && (
          <table className="mt-2 w-full text-sm">
            <thead>
              <tr>
                <th className="text-start">الصنف</th>
                <th>الإجمالي</th>
                {list.map((w) => (
                  <th key={w.id}>{w.name}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {[...items]
                .sort((a, b) => compareNames(a.name, b.name))
                .map((item) => (
                  <tr key={item.id} className="border-t border-line">
                    <td>{item.name}</td>
                    <td className="text-center">
                      <Qty value={itemBalance(item)} />
                    </td>
                    {list.map((w) => (
                      <td key={w.id} className="text-center">
                        <Qty value={warehouseBalance(item, w.id)} />
                      </td>
                    ))}
                  </tr>
                ))}
            </tbody>
          </table>
        )}
      </Card>
      <TransferCard />
      <Card title="الفروع">
        <ul className="divide-y divide-line">
          <li className="py-1.5 font-semibold">{MAIN_BRANCH_NAME}</li>
          {brs.map((b) => (
            <li key={b.id} className="flex items-center justify-between py-1.5">
              <span>{b.name}</span>
              <Button
                size="sm"
                variant="ghost"
                onClick={() => setDeleting({ deletion: branchDeletion(b) })}
              >
                حذف
              </Button>
            </li>
          ))}
        </ul>
        <div className="mt-2 flex flex-col gap-2">
          {list
            .filter((w) => w.id !== "main")
            .map((w) => (
              <label key={w.id} className="flex items-center gap-2 text-sm">
                <span className="w-40">{w.name}</span>
                <Select
                  value={w.br ?? ""}
                  onChange={(e) => toast(setWarehouseBranch(w.id, e.target.value))}
                >
                  <option value="">{MAIN_BRANCH_NAME}</option>
                  {brs.map((b) => (
                    <option key={b.id} value={b.id}>
                      {b.name}
                    </option>
                  ))}
                </Select>
              </label>
            ))}
        </div>
        <form
          className="mt-3 flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            toast(addBranch(branch));
            setBranch("");
          }}
        >
          <TextInput
            placeholder="اسم الفرع"
            value={branch}
            onChange={(e) => setBranch(e.target.value)}
          />
          <Button type="submit" disabled={!branch.trim()}>
            إضافة فرع
          </Button>
        </form>
      </Card>
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </div>
  );
}

// ---- Movement report ----

function MovesTab() {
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
        <Button size="sm" onClick={() => window.print()}>
          طباعة
        </Button>
      }
    >
      <div className="mb-3 grid grid-cols-2 gap-3 sm:grid-cols-4">
        <Select value={period} onChange={(e) => setPeriod(e.target.value as Period)}>
          <option value="t">النهارده</option>
          <option value="w">آخر 7 أيام</option>
          <option value="m">آخر 31 يوم</option>
          <option value="a">الكل</option>
        </Select>
        <Select value={dir} onChange={(e) => setDir(e.target.value as typeof dir)}>
          <option value="">وارد وصادر</option>
          <option value="in">وارد</option>
          <option value="out">صادر</option>
        </Select>
        <Select value={wh} onChange={(e) => setWh(e.target.value)}>
          <option value="">كل المخازن</option>
          {list.map((w) => (
            <option key={w.id} value={w.id}>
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
        <tbody>
          {report.rows.map((row) => (
            <tr key={row.item.id + row.move.id} className="border-t border-line">
              <td>{row.move.d}</td>
              <td>{row.item.name}</td>
              <td>{row.move.t}</td>
              <td>{warehouseName(settings, row.move.w || "main")}</td>
              <td className="text-center">{row.move.qi ? <Qty value={row.move.qi} /> : ""}</td>
              <td className="text-center">{row.move.qo ? <Qty value={row.move.qo} /> : ""}</td>
              <td>{row.item.unit}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {report.more && <p className="mt-2 text-sm text-mute">{REPORT_CUT_TEXT}</p>}
    </Card>
  );
}

// ---- Count and purchase suggestion ----

function CountTab() {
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
    if (
      !window.confirm(
        `تسجيل ${diffs.length} فرق جرد في ${name}؟ هتتضاف حركات تسوية وسجل الحركات القديم مايتغيرش.`,
      )
    )
      return;
    const { n, err } = postStockCount(wh, name, counts);
    if (err) return toast(err);
    setCounts({});
    toast(`اتسجلت ${n} تسوية جرد في ${name}.`);
  };
  const [past, setPast] = useState("30");
  const [cover, setCover] = useState("30");
  const suggestion = purchaseSuggestion(items, readNumber(past) || 30, readNumber(cover) || 30);
  return (
    <div className="flex flex-col gap-4">
      <Card title="جرد مخزن">
        <div className="mb-3 grid grid-cols-1 gap-3 sm:grid-cols-2">
          <WarehouseSelect
            list={list}
            value={wh}
            onChange={setWh}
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
                  {row.item.name} · <Qty value={row.balance} />
                </span>
                <span className="flex items-center gap-2">
                  <TextInput
                    className="w-28"
                    dir="ltr"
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
      <Card title="اقتراح شراء">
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
              <th>يكفي كام يوم</th>
              <th>مقترح شراء</th>
            </tr>
          </thead>
          <tbody>
            {suggestion.map((row) => (
              <tr key={row.item.id} className="border-t border-line">
                <td>{row.item.name}</td>
                <td className="text-center">
                  <Qty value={row.balance} />
                </td>
                <td className="text-center">
                  <Qty value={row.out} />
                </td>
                <td className="text-center">{coverText(row.cover)}</td>
                <td className="text-center">{row.buy ? row.buy : "كفاية"}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Card>
    </div>
  );
}

// ---- Labels ----

function LabelsTab() {
  const { items } = useStock();
  const [query, setQuery] = useState("");
  const [counts, setCounts] = useState<Record<string, string>>({});
  const [cols, setCols] = useState("3");
  const [price, setPrice] = useState(false);
  const coded = items.filter((i) => i.bc && !i.blk);
  const shown = searchItems(coded, query).slice(0, 80);
  const labels = coded.flatMap((item) => {
    const n = Math.min(200, Math.max(0, Math.floor(readNumber(counts[item.id] ?? ""))));
    return Array.from({ length: n }, () => item);
  });
  return (
    <Card title="ملصقات الباركود">
      <div className="mb-3 grid grid-cols-1 gap-3 sm:grid-cols-3">
        <TextInput
          placeholder="بحث بالاسم أو الباركود"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <Select value={cols} onChange={(e) => setCols(e.target.value)}>
          {["2", "3", "4"].map((c) => (
            <option key={c} value={c}>{`${c} في الصف`}</option>
          ))}
        </Select>
        <Select value={price ? "1" : ""} onChange={(e) => setPrice(!!e.target.value)}>
          <option value="">من غير</option>
          <option value="1">مع السعر</option>
        </Select>
      </div>
      {items.length - coded.length > 0 && (
        <p className="text-sm text-mute">{`${items.length - coded.length} صنف مالوش باركود مش ظاهرين هنا.`}</p>
      )}
      <ul className="divide-y divide-line">
        {shown.map((item) => (
          <li key={item.id} className="flex items-center justify-between py-1.5">
            <span>
              {item.name} · <span dir="ltr">{item.bc}</span>
            </span>
            <NumberInput
              className="w-24"
              value={counts[item.id] ?? ""}
              onChange={(e) => setCounts((c) => ({ ...c, [item.id]: e.target.value }))}
            />
          </li>
        ))}
      </ul>
      <Button
        className="mt-3"
        variant="primary"
        disabled={!labels.length}
        onClick={() => printLabels(labels, Number(cols), price)}
      >
        {`اطبع ${labels.length} ملصق`}
      </Button>
    </Card>
  );
}

function escapeHtml(text: string): string {
  return text.replace(
    /[&<>"]/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]!,
  );
}

function printLabels(labels: readonly Item[], cols: number, withPrice: boolean): void {
  const cells = labels
    .map((item) => {
      const svg = barcodeSvg(item.bc ?? "");
      const bars = svg
        ? `<img src="data:image/svg+xml;utf8,${encodeURIComponent(svg)}" style="width:100%"/>`
        : "";
      const p = withPrice && item.sp ? `<div>${moneyText(item.sp)}</div>` : "";
      return `<div class="l"><div>${escapeHtml(item.name)}</div>${bars}<div dir="ltr">${escapeHtml(item.bc ?? "")}</div>${p}</div>`;
    })
    .join("");
  const page = window.open("", "_blank");
  if (!page) return;
  page.document.write(
    `<!doctype html><html dir="rtl"><head><meta charset="utf-8"><title>ملصقات الباركود</title>` +
      `<style>@page{size:A4;margin:8mm}body{font-family:sans-serif;margin:0}` +
      `.g{display:grid;grid-template-columns:repeat(${cols},1fr);gap:4mm}` +
      `.l{border:1px dashed #999;padding:2mm;text-align:center;font-size:11px;break-inside:avoid}</style>` +
      `</head><body><div class="g">${cells}</div></body></html>`,
  );
  page.document.close();
  page.focus();
  page.print();
}

// ---- The hub ----

export function StockScreen() {
  const [tab, setTab] = useState<Tab>("items");
  const [open, setOpen] = useState("");
  useEffect(() => {
    // The searches open an item, a section or a warehouse here.
    const onOpen = (event: Event) => {
      const detail = (event as CustomEvent<OpenDetail>).detail;
      if (detail?.t === "item") {
        setTab("items");
        setOpen(detail.id);
      } else if (detail) setTab("wh");
    };
    window.addEventListener(OPEN_EVENT, onOpen);
    return () => window.removeEventListener(OPEN_EVENT, onOpen);
  }, []);
  return (
    <div className="flex flex-col gap-4" data-testid="stock-screen">
      <nav className="flex flex-wrap gap-2">
        {TABS.map(([id, label]) => (
          <Button
            key={id}
            size="sm"
            variant={tab === id ? "primary" : "secondary"}
            data-stock-tab={id}
            onClick={() => setTab(id)}
          >
            {label}
          </Button>
        ))}
      </nav>
      {tab === "ov" && <OverviewTab />}
      {tab === "items" && <ItemsTab open={open} setOpen={setOpen} />}
      {tab === "wh" && <WarehousesTab />}
      {tab === "moves" && <MovesTab />}
      {tab === "count" && <CountTab />}
      {tab === "labels" && <LabelsTab />}
    </div>
  );
}

registerScreen("inv", StockScreen);
