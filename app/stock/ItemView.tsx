// One item: its moves with the running balance (a tap on a description edits the move), a new
// manual move, a transfer between warehouses, the item's data and its quick forms.
import { ScanButton } from "../readers/barcode/ScanButton";
import { useState } from "react";
import { DeletionPrompt, type DeletionRequest } from "../accounts/screens/DeletionPrompt";
import { Button, Card, Field, NumberInput, Select, TextInput, nolang, toast } from "../core/ui";
import { readNumber } from "../core/values";
import { can, useCurrentUser } from "../core/permissions";
import {
  type Item,
  type ItemEdit,
  type Move,
  ITEM_SAVED,
  editOf,
  editRefusal,
  itemBalance,
  itemsOf,
  manualMove,
  runningBalances,
  warehouseBalance,
  withSellMode,
  withThreshold,
} from "./items";
import {
  addMove,
  blockItem,
  changeItem,
  itemDeletion,
  moveDeletion,
  postTransfer,
  saveItemEdit,
  saveMoveEdit,
  savePriceBarcode,
} from "./stockPostings";
import { stockSet } from "./stockSet";
import { Qty, WarehouseSelect, useStock } from "./stockParts";
import { TRANSIT, fullestWarehouse, namedByUser, transferText, warehouseName } from "./warehouses";

const CURRENCIES = ["EGP", "USD", "KWD", "SAR", "AED", "EUR"];

function MoveEditRow({ item, move, onDone }: { item: Item; move: Move; onDone: () => void }) {
  const [edit, setEdit] = useState({
    date: move.d ?? "",
    text: move.t ?? "",
    qty: String(move.qi || move.qo || ""),
    dir: (move.qi > 0 ? "in" : "out") as "in" | "out",
  });
  const set = (change: Partial<typeof edit>) => setEdit((e) => ({ ...e, ...change }));
  const ok = !!edit.text.trim() && readNumber(edit.qty) !== 0;
  return (
    <tr className="border-t border-line bg-kv-l/20" data-testid="move-edit">
      <td colSpan={6} className="py-2">
        <form
          className="grid grid-cols-2 gap-2 sm:grid-cols-5"
          onSubmit={(e) => {
            e.preventDefault();
            if (!ok) return;
            const err = saveMoveEdit(item.id, move.id, { ...edit, qty: readNumber(edit.qty) });
            toast(err);
            if (!err) onDone();
          }}
        >
          <TextInput
            aria-label="التاريخ"
            dir="ltr"
            value={edit.date}
            onChange={(e) => set({ date: e.target.value })}
          />
          <TextInput
            aria-label="البيان"
            data-testid="move-edit-text"
            value={edit.text}
            onChange={(e) => set({ text: e.target.value })}
          />
          <NumberInput
            aria-label="الكمية"
            data-testid="move-edit-qty"
            value={edit.qty}
            onChange={(e) => set({ qty: e.target.value })}
          />
          <Select
            aria-label="الاتجاه"
            data-testid="move-edit-dir"
            value={edit.dir}
            onChange={(e) => set({ dir: e.target.value as "in" | "out" })}
          >
            <option value="in">وارد للمخزن</option>
            <option value="out">صادر من المخزن</option>
          </Select>
          <span className="flex gap-2">
            <Button type="submit" size="sm" variant="primary" disabled={!ok}>
              حفظ
            </Button>
            <Button size="sm" variant="ghost" onClick={onDone}>
              إلغاء
            </Button>
          </span>
        </form>
      </td>
    </tr>
  );
}

function MovesCard({ item, onClose }: { item: Item; onClose: () => void }) {
  useCurrentUser();
  const { list, settings } = useStock();
  const [editing, setEditing] = useState("");
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const balances = runningBalances(item);
  // Changing a move's quantity or direction is an edit: hidden without "del", like the rest.
  const mayEdit = can("del");
  return (
    <Card
      title={item.name}
      userTitle
      hint={
        <>
          {`الرصيد: ${itemBalance(item)}`} <span data-nolang="">{item.unit}</span>
        </>
      }
      actions={
        <Button size="sm" variant="ghost" onClick={onClose}>
          رجوع للأصناف
        </Button>
      }
    >
      {list.length > 1 && (
        <div className="mb-3 flex flex-wrap gap-3 text-sm" data-testid="item-wh-balances">
          {list.map((w) => (
            <span key={w.id}>
              <span {...nolang(namedByUser(w.id))}>{w.name}</span>:{" "}
              <Qty value={warehouseBalance(item, w.id)} />
            </span>
          ))}
        </div>
      )}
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
          {item.m.map((m: Move, i) =>
            mayEdit && editing === m.id ? (
              <MoveEditRow key={m.id} item={item} move={m} onDone={() => setEditing("")} />
            ) : (
              <tr key={m.id} className="border-t border-line" data-testid="move-row">
                <td>{m.d}</td>
                <td>
                  {mayEdit ? (
                    <button
                      type="button"
                      className="text-start hover:underline"
                      title="تعديل الحركة"
                      data-testid="move-desc"
                      onClick={() => setEditing(m.id)}
                    >
                      <span data-nolang="">{m.t}</span>
                    </button>
                  ) : (
                    <span data-nolang="" data-testid="move-label">
                      {m.t}
                    </span>
                  )}
                  {m.w ? (
                    <span className="ms-1 text-xs text-mute">
                      (<span {...nolang(namedByUser(m.w))}>{warehouseName(settings, m.w)}</span>)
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
            ),
          )}
        </tbody>
      </table>
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </Card>
  );
}

function NewMoveCard({ item }: { item: Item }) {
  const { list } = useStock();
  const [form, setForm] = useState({
    dir: "in" as "in" | "out",
    text: "",
    qty: "",
    price: "",
    cur: "EGP",
    wh: "main",
    date: "",
  });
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
  return (
    <Card title="حركة جديدة">
      <form
        className="grid grid-cols-2 gap-3 sm:grid-cols-4"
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
        <Field label="التاريخ">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              placeholder="النهارده"
              value={form.date}
              onChange={(e) => set({ date: e.target.value })}
            />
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
          <>
            <Field label="سعر الوحدة">
              {({ id }) => (
                <NumberInput
                  id={id}
                  data-testid="move-price"
                  value={form.price}
                  onChange={(e) => set({ price: e.target.value })}
                />
              )}
            </Field>
            <Field label="العملة">
              {({ id }) => (
                <Select id={id} value={form.cur} onChange={(e) => set({ cur: e.target.value })}>
                  {CURRENCIES.map((c) => (
                    <option key={c} value={c}>
                      {c}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
          </>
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
  );
}

/** Moving this one item between warehouses; offered once there are two warehouses. */
function ItemTransferCard({ item }: { item: Item }) {
  const { items, list, settings } = useStock();
  const places = list.filter((w) => w.id !== TRANSIT);
  const [source, setSource] = useState(() => fullestWarehouse(item, places));
  const [target, setTarget] = useState(() => places.find((w) => w.id !== source)?.id ?? "");
  const [qty, setQty] = useState("");
  if (places.length < 2) return null;
  const run = () => {
    const q = readNumber(qty);
    if (!target || target === source || !(q > 0)) return;
    const current = items.find((i) => i.id === item.id) ?? item;
    if (q > warehouseBalance(current, source)) {
      if (!window.confirm("الكمية أكبر من رصيد المخزن المصدر. تكمل؟")) return;
    }
    const a = warehouseName(settings, source);
    const b = warehouseName(settings, target);
    const err = postTransfer(
      source,
      target,
      [{ itemId: item.id, qty: q }],
      transferText("move", a, b),
    );
    if (err) return toast(err);
    toast(`تم نقل ${q} ${item.unit} من ${item.name}: ${a} إلى ${b}.`);
    setQty("");
  };
  return (
    <Card title="نقل بين المخازن">
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        <WarehouseSelect
          list={places}
          value={source}
          onChange={setSource}
          testId="it-source"
          label="من مخزن"
        />
        <WarehouseSelect
          list={places}
          value={target}
          onChange={setTarget}
          testId="it-target"
          label="إلى مخزن"
        />
        <Field label="الكمية">
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="it-qty"
              value={qty}
              onChange={(e) => setQty(e.target.value)}
            />
          )}
        </Field>
        <div className="flex items-end">
          <Button
            data-testid="it-go"
            disabled={!target || target === source || !(readNumber(qty) > 0)}
            onClick={run}
          >
            نقل
          </Button>
        </div>
      </div>
    </Card>
  );
}

function QuickForms({ item }: { item: Item }) {
  const [min, setMin] = useState(item.min ? String(item.min) : "");
  const [price, setPrice] = useState(item.sp ? String(item.sp) : "");
  const [bc, setBc] = useState(item.bc ?? "");
  return (
    <Card title="إعدادات سريعة">
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
        <form
          className="flex items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            toast(changeItem(item.id, (i) => withThreshold(i, min)) || "تم حفظ الحد الأدنى.");
          }}
        >
          <Field label="الحد الأدنى (تنبيه لما الرصيد يقل)">
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="quick-min"
                value={min}
                onChange={(e) => setMin(e.target.value)}
              />
            )}
          </Field>
          <Button type="submit" size="sm">
            حفظ
          </Button>
        </form>
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            toast(savePriceBarcode(item.id, price, bc) || "تم حفظ السعر والباركود.");
          }}
        >
          <Field label="سعر البيع (الكاشير)">
            {({ id }) => (
              <NumberInput
                id={id}
                className="w-28"
                data-testid="quick-price"
                value={price}
                onChange={(e) => setPrice(e.target.value)}
              />
            )}
          </Field>
          <Field label="الباركود">
            {({ id }) => (
              <TextInput
                id={id}
                dir="ltr"
                className="w-36"
                data-testid="quick-bc"
                value={bc}
                onChange={(e) => setBc(e.target.value)}
              />
            )}
          </Field>
          <ScanButton onCode={setBc} />
          <Button type="submit" size="sm">
            حفظ
          </Button>
        </form>
        <Field label="البيع في الكاشير">
          {({ id }) => (
            <Select
              id={id}
              data-testid="quick-wt"
              value={item.wt ? "w" : ""}
              onChange={(e) =>
                toast(changeItem(item.id, (i) => withSellMode(i, e.target.value === "w")))
              }
            >
              <option value="">بالقطعة (+1 لكل مسح)</option>
              <option value="w">بالوزن أو الكمية (اكتبها بعد المسح)</option>
            </Select>
          )}
        </Field>
      </div>
      <div className="mt-3 flex items-center gap-3">
        <Button
          data-testid="quick-block"
          variant={item.blk ? "secondary" : "danger"}
          onClick={() => toast(blockItem(item.id, !item.blk))}
        >
          {item.blk ? "رفع الحظر" : "تفعيل الحظر"}
        </Button>
        {item.blk && (
          <span className="text-sm text-red-700">
            الصنف محظور: مايتباعش في الكاشير ولا يتحط على فاتورة من غير تجاوز صاحب النشاط.
          </span>
        )}
      </div>
    </Card>
  );
}

function ItemEditCard({ item, onClose }: { item: Item; onClose: () => void }) {
  const [edit, setEdit] = useState<ItemEdit>(() => editOf(item));
  const [deleting, setDeleting] = useState<DeletionRequest | null>(null);
  const changed = JSON.stringify(edit) !== JSON.stringify(editOf(item));
  const refusal = editRefusal(itemsOf(stockSet.get()), item.id, edit);
  return (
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
                data-testid={`edit-${key}`}
                value={edit[key]}
                onChange={(e) => setEdit((x) => ({ ...x, [key]: e.target.value }))}
              />
            )}
          </Field>
        ))}
      </div>
      <p className="mt-2 text-sm text-mute">
        تغيير الاسم بيظهر في المخزن والتقارير والفواتير الجديدة. الفواتير القديمة بتفضل بالاسم اللي
        اتكتبت بيه، والأرصدة والحركات ما بتتغيرش.
      </p>
      {refusal && <p className="text-sm text-red-700">{refusal}</p>}
      <div className="mt-3 flex flex-wrap gap-2">
        <Button
          variant="primary"
          data-testid="edit-save"
          disabled={!changed || !!refusal || !edit.name.trim()}
          onClick={() => {
            const err = saveItemEdit(item.id, edit);
            toast(err || ITEM_SAVED);
          }}
        >
          حفظ الصنف
        </Button>
        <Button
          variant="danger"
          onClick={() => setDeleting({ deletion: itemDeletion(item), onDone: onClose })}
        >
          حذف الصنف
        </Button>
      </div>
      <DeletionPrompt request={deleting} onClose={() => setDeleting(null)} />
    </Card>
  );
}

export function ItemView({ item, onClose }: { item: Item; onClose: () => void }) {
  return (
    <div className="flex flex-col gap-4" data-testid="item-view">
      <MovesCard item={item} onClose={onClose} />
      <NewMoveCard item={item} />
      <ItemTransferCard item={item} />
      <QuickForms key={`${item.min}|${item.sp}|${item.bc}`} item={item} />
      <ItemEditCard key={JSON.stringify(editOf(item))} item={item} onClose={onClose} />
    </div>
  );
}
