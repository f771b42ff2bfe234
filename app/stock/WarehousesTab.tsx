// The warehouses tab: warehouse cards and one warehouse's items, the all-warehouses view,
// transfers of one or several items (directly or through transit), branches and sections.
import { useMemo, useState } from "react";
import { DeletionPrompt, type DeletionRequest } from "../accounts/screens/DeletionPrompt";
import { useRecordSet } from "../core/records/shared";
import {
  Button,
  Card,
  Check,
  Field,
  NumberInput,
  Select,
  TextInput,
  nolang,
  toast,
} from "../core/ui";
import { compareNames, moneyText, nameKey, readNumber } from "../core/values";
import { boxBalance, readBoxes } from "../money/cash";
import { cashSet } from "../money/cashSet";
import { itemBalance, warehouseBalance } from "./items";
import { firstLetter, warehouseItems } from "./lists";
import {
  addBranch,
  addWarehouse,
  branchDeletion,
  postTransfer,
  setWarehouseBranch,
} from "./stockPostings";
import { LetterBar, Qty, useStock } from "./stockParts";
import {
  MAIN_BRANCH_NAME,
  TRANSIT,
  branchGroups,
  branches,
  namedByUser,
  overdrawn,
  transferText,
  warehouseCards,
  warehouseName,
} from "./warehouses";
import { SectionsView } from "./SectionsView";

function lastActivity(ts: number): string {
  if (!ts) return "مفيش حركة لسه";
  const d = new Date(ts);
  return `آخر حركة: ${d.getDate()}/${d.getMonth() + 1}/${d.getFullYear()}`;
}

function WarehouseView({
  id,
  onBack,
  onItem,
}: {
  id: string;
  onBack: () => void;
  onItem: (itemId: string) => void;
}) {
  const { items, settings } = useStock();
  const [showZero, setShowZero] = useState(false);
  const [sort, setSort] = useState<"name" | "bal">("name");
  const [letter, setLetter] = useState("");
  const rows = warehouseItems(items, id, showZero, sort, compareNames);
  const shown = letter ? rows.filter((r) => firstLetter(r.item.name) === letter) : rows;
  return (
    <Card
      title={warehouseName(settings, id)}
      userTitle={namedByUser(id)}
      hint={`${rows.length} صنف`}
      actions={
        <Button size="sm" variant="ghost" onClick={onBack}>
          كل المخازن
        </Button>
      }
    >
      <div className="mb-3 flex flex-wrap items-center gap-3" data-testid="wh-view">
        <Check
          label="إظهار الأصناف اللي رصيدها صفر"
          checked={showZero}
          onChange={(e) => setShowZero(e.target.checked)}
        />
        <Select
          className="max-w-40"
          aria-label="الترتيب"
          value={sort}
          onChange={(e) => setSort(e.target.value as "name" | "bal")}
        >
          <option value="name">بالاسم</option>
          <option value="bal">بالرصيد</option>
        </Select>
      </div>
      <LetterBar names={rows.map((r) => r.item.name)} value={letter} onChange={setLetter} />
      <ul className="divide-y divide-line">
        {shown.map(({ item, balance }) => (
          <li key={item.id}>
            <button
              type="button"
              data-testid="wh-item"
              className="flex w-full justify-between px-2 py-1.5 text-start hover:bg-kv-l/40"
              onClick={() => onItem(item.id)}
            >
              <span data-nolang="">{item.name}</span>
              <span>
                <Qty value={balance} />{" "}
                <span className="text-sm text-mute" data-nolang="">
                  {item.unit}
                </span>
              </span>
            </button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

function AllWarehouses() {
  const { items, list } = useStock();
  const [letter, setLetter] = useState("");
  const sorted = useMemo(
    () => [...items].sort((a, b) => compareNames(nameKey(a.name), nameKey(b.name))),
    [items],
  );
  const shown = letter ? sorted.filter((i) => firstLetter(i.name) === letter) : sorted;
  return (
    <div className="mt-3 overflow-x-auto">
      <LetterBar names={sorted.map((i) => i.name)} value={letter} onChange={setLetter} />
      <table className="w-full text-sm" data-testid="all-wh">
        <thead>
          <tr>
            <th className="text-start">الصنف</th>
            <th>الإجمالي</th>
            {list.map((w) => (
              <th key={w.id} {...nolang(namedByUser(w.id))}>
                {w.name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {shown.map((item) => (
            <tr key={item.id} className="border-t border-line">
              <td data-nolang="">{item.name}</td>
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
    </div>
  );
}

function WarehouseCards({ onOpen }: { onOpen: (id: string) => void }) {
  const { items, list } = useStock();
  const [name, setName] = useState("");
  const [all, setAll] = useState(false);
  const cards = warehouseCards(items, list);
  return (
    <Card title="المخازن">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3" data-testid="wh-cards">
        {cards.map((card) => (
          <button
            type="button"
            key={card.warehouse.id}
            className="rounded-xl border border-line px-4 py-3 text-start hover:bg-kv-l/40"
            data-testid="wh-card"
            onClick={() => onOpen(card.warehouse.id)}
          >
            <div className="font-bold" {...nolang(namedByUser(card.warehouse.id))}>
              {card.warehouse.name}
            </div>
            <div className="text-sm text-mute">{`${card.count} صنف`}</div>
            {Object.entries(card.value).map(([cc, v]) => (
              <div key={cc} className="num text-sm">
                {moneyText(v)} {cc}
              </div>
            ))}
            <div className="text-xs text-mute">{lastActivity(card.last)}</div>
          </button>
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
        data-testid="all-wh-toggle"
        checked={all}
        onChange={(e) => setAll(e.target.checked)}
      />
      {all && <AllWarehouses />}
    </Card>
  );
}

type TransferMode = "move" | "send" | "receive";

function TransferCard() {
  const { items, list, settings } = useStock();
  const [mode, setMode] = useState<TransferMode>("move");
  const places = list.filter((w) => w.id !== TRANSIT);
  const [source, setSource] = useState("main");
  const [target, setTarget] = useState(places[1]?.id ?? "");
  const [qty, setQty] = useState<Record<string, string>>({});
  const [query, setQuery] = useState("");
  const from = mode === "receive" ? TRANSIT : source;
  const to = mode === "send" ? TRANSIT : target;
  const picked = Object.keys(qty);
  const candidates = items
    .filter((item) => warehouseBalance(item, from) > 0 && !picked.includes(item.id))
    .filter((item) => !nameKey(query) || nameKey(item.name).includes(nameKey(query)))
    .sort((a, b) => compareNames(a.name, b.name))
    .slice(0, 8);
  const lines = Object.entries(qty).map(([itemId, q]) => ({ itemId, qty: readNumber(q) }));
  const moving = lines.filter((l) => l.qty > 0);
  const blocked = !to || to === from || !moving.length;
  const run = () => {
    if (blocked) return;
    if (overdrawn(items, from, moving)) {
      const ask =
        mode === "receive"
          ? "الكمية أكبر من اللي في الطريق. تكمل؟"
          : moving.length > 1
            ? "في صنف كميته أكبر من رصيد المخزن المصدر. تكمل؟"
            : "الكمية أكبر من رصيد المخزن المصدر. تكمل؟";
      if (!window.confirm(ask)) return;
    }
    const a = warehouseName(settings, source);
    const b = warehouseName(settings, target);
    const err = postTransfer(from, to, moving, transferText(mode, a, b));
    if (err) return toast(err);
    toast(
      `تم نقل ${moving.length} صنف من ${warehouseName(settings, from)} إلى ${warehouseName(settings, to)}.`,
    );
    setQty({});
  };
  const changeMode = (next: TransferMode) => {
    setMode(next);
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
              onChange={(e) => changeMode(e.target.value as TransferMode)}
            >
              <option value="move">نقل مباشر</option>
              <option value="send">إرسال في الطريق</option>
              <option value="receive">استلام من الطريق</option>
            </Select>
          )}
        </Field>
        {mode !== "receive" && (
          <Field label="من مخزن">
            {({ id }) => (
              <Select
                id={id}
                data-testid="tr-source"
                value={source}
                onChange={(e) => {
                  setSource(e.target.value);
                  setQty({});
                }}
              >
                {places.map((w) => (
                  <option key={w.id} value={w.id} {...nolang(namedByUser(w.id))}>
                    {w.name}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        )}
        <Field label="إلى مخزن">
          {({ id }) => (
            <Select
              id={id}
              data-testid="tr-target"
              value={target}
              onChange={(e) => setTarget(e.target.value)}
            >
              <option value="">اختار المخزن</option>
              {places.map((w) => (
                <option key={w.id} value={w.id} {...nolang(namedByUser(w.id))}>
                  {w.name}
                </option>
              ))}
            </Select>
          )}
        </Field>
      </div>
      <div className="mt-3">
        <TextInput
          placeholder="ضيف صنف: اكتب جزء من الاسم"
          data-testid="tr-search"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <div className="mt-2 flex flex-wrap gap-2">
          {candidates.map((item) => (
            <Button
              key={item.id}
              size="sm"
              variant="secondary"
              data-testid="tr-add"
              onClick={() => setQty((q) => ({ ...q, [item.id]: "" }))}
            >
              <span data-nolang="">{item.name}</span> ({warehouseBalance(item, from)})
            </Button>
          ))}
        </div>
      </div>
      <ul className="mt-3 divide-y divide-line">
        {picked.map((itemId) => {
          const item = items.find((i) => i.id === itemId);
          if (!item) return null;
          const available = warehouseBalance(item, from);
          return (
            <li
              key={itemId}
              className="flex items-center justify-between gap-3 py-1.5"
              data-testid="tr-row"
            >
              <span>
                <span data-nolang="">{item.name}</span> · <Qty value={available} />{" "}
                <span data-nolang="">{item.unit}</span>
              </span>
              <span className="flex items-center gap-2">
                <NumberInput
                  className="w-28"
                  data-testid="tr-qty"
                  value={qty[itemId] ?? ""}
                  onChange={(e) => setQty((q) => ({ ...q, [itemId]: e.target.value }))}
                />
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() => setQty((q) => ({ ...q, [itemId]: String(available) }))}
                >
                  الكل
                </Button>
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() =>
                    setQty((q) =>
                      Object.fromEntries(Object.entries(q).filter(([k]) => k !== itemId)),
                    )
                  }
                >
                  شيل
                </Button>
              </span>
            </li>
          );
        })}
      </ul>
      <Button
        className="mt-3"
        variant="primary"
        data-testid="tr-go"
        disabled={blocked}
        onClick={run}
      >
        {mode === "send" ? "إرسال في الطريق" : mode === "receive" ? "استلام من الطريق" : "نقل"}
      </Button>
    </Card>
  );
}

function BranchesCard() {
  const { list, settings } = useStock();
  const boxes = readBoxes(useRecordSet(cashSet));
  const [branch, setBranch] = useState("");
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const brs = branches(settings);
  const groups = branchGroups(settings, boxes, (box) => {
    const found = boxes.find((b) => b.id === box.id);
    return found ? boxBalance(found) : 0;
  });
  return (
    <Card title="الفروع">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2" data-testid="branches">
        {groups.map((group) => (
          <div key={group.id || "main"} className="rounded-xl border border-line px-4 py-3">
            <div className="flex items-center justify-between">
              <span className="font-bold" {...nolang(!!group.id)}>
                {group.name}
              </span>
              {group.id && (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() => setDeleting({ deletion: branchDeletion(group) })}
                >
                  حذف
                </Button>
              )}
            </div>
            <div className="text-sm">
              {`المخازن: ${group.warehouses.map((w) => w.name).join("، ") || "مفيش"}`}
            </div>
            <div className="text-sm">
              {`الخزاين: ${group.boxes.map((b) => b.name).join("، ") || "مفيش"}`}
            </div>
            {Object.entries(group.cash).map(([cur, v]) => (
              <div key={cur} className="num text-sm font-semibold">
                {`${v < 0 ? "-" : ""}${moneyText(v)} ${cur}`}
              </div>
            ))}
          </div>
        ))}
      </div>
      {brs.length > 0 && (
        <div className="mt-3 flex flex-col gap-2">
          {list
            .filter((w) => w.id !== "main")
            .map((w) => (
              <label key={w.id} className="flex items-center gap-2 text-sm">
                <span className="w-40" {...nolang(namedByUser(w.id))}>
                  {w.name}
                </span>
                <Select
                  value={w.br ?? ""}
                  onChange={(e) => toast(setWarehouseBranch(w.id, e.target.value))}
                >
                  <option value="">{MAIN_BRANCH_NAME}</option>
                  {brs.map((b) => (
                    <option key={b.id} value={b.id} data-nolang="">
                      {b.name}
                    </option>
                  ))}
                </Select>
              </label>
            ))}
        </div>
      )}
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
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </Card>
  );
}

export function WarehousesTab({
  wh,
  setWh,
  sec,
  setSec,
  onItem,
}: {
  wh: string;
  setWh: (id: string) => void;
  sec: string;
  setSec: (name: string) => void;
  onItem: (itemId: string) => void;
}) {
  return (
    <div className="flex flex-col gap-4">
      {wh ? (
        <WarehouseView id={wh} onBack={() => setWh("")} onItem={onItem} />
      ) : (
        <WarehouseCards onOpen={setWh} />
      )}
      <TransferCard />
      <BranchesCard />
      <SectionsView open={sec} setOpen={setSec} onItem={onItem} />
    </div>
  );
}
