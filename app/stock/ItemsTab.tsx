// The items tab: a new item (with names from the catalogue and the items that already exist),
// and the items list with its filters, sorts and letter bar.
import { ScanButton } from "../readers/barcode/ScanButton";
import { useMemo, useState } from "react";
import { Button, Card, Field, NumberInput, Select, TextInput, cn, nolang, toast } from "../core/ui";
import { compareNames } from "../core/values";
import { ITEM_ADDED, STATUS_LABELS } from "./items";
import { EXISTS_EXACT_TEXT, existingMatches } from "./itemNames";
import { ItemNameField } from "./ItemNameField";
import { NO_FILTER, type ListFilter, type SortKey, itemList } from "./lists";
import { namedByUser } from "./warehouses";
import { ALL_PRESENT, catalogue, itemsAddedText, useUserSections } from "./sections";
import { addSectionItems, addStockItem } from "./stockPostings";
import { LetterBar, Qty, useStock } from "./stockParts";

const EMPTY_FORM = { name: "", unit: "", sec: "", price: "", barcode: "", opening: "" };

function NewItemCard({ onOpen }: { onOpen: (id: string) => void }) {
  const { items } = useStock();
  const sections = catalogue(useUserSections());
  const [form, setForm] = useState(EMPTY_FORM);
  const set = (change: Partial<typeof form>) => setForm((f) => ({ ...f, ...change }));
  const matches = existingMatches(items, form.name);
  const section = sections.find((s) => s.name === form.sec);
  const add = () => {
    const result = addStockItem(form);
    if (result.ok) {
      toast(ITEM_ADDED);
      setForm(EMPTY_FORM);
      setTimeout(() => onOpen(result.item.id), 200);
    } else {
      toast(result.err);
      if (result.existing) onOpen(result.existing.id);
    }
  };
  const addAll = () => {
    if (!section) return;
    const { n, err } = addSectionItems(section);
    toast(err || (n ? itemsAddedText(n, section.name) : ALL_PRESENT));
  };
  return (
    <Card title="صنف جديد">
      <form
        className="grid grid-cols-1 gap-3 sm:grid-cols-3"
        onSubmit={(e) => {
          e.preventDefault();
          add();
        }}
      >
        <Field label="اسم الصنف">
          {({ id }) => (
            <ItemNameField
              id={id}
              data-testid="item-name"
              withItems={false}
              value={form.name}
              onChange={(name) => set({ name })}
              onPick={(s) =>
                setForm((f) => ({
                  ...f,
                  name: s.name,
                  ...(s.section ? { sec: s.section.name, unit: f.unit || s.section.unit } : {}),
                }))
              }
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
        <Field label="القسم">
          {({ id }) => (
            <Select
              id={id}
              data-testid="item-sec"
              value={form.sec}
              onChange={(e) => {
                const chosen = sections.find((s) => s.name === e.target.value);
                set({ sec: e.target.value, unit: form.unit || chosen?.unit || "" });
              }}
            >
              <option value="">بدون قسم</option>
              {sections.map((s) => (
                <option key={s.id} value={s.name} data-nolang="">
                  {s.name}
                </option>
              ))}
            </Select>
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
              data-testid="item-barcode"
              value={form.barcode}
              onChange={(e) => set({ barcode: e.target.value })}
            />
          )}
        </Field>
        <ScanButton onCode={(barcode) => set({ barcode })} />
        {matches.rows.length > 0 && (
          <div className="sm:col-span-3" data-testid="item-exists">
            {matches.exact && <p className="mb-1 text-sm text-red-700">{EXISTS_EXACT_TEXT}</p>}
            <ul className="flex flex-col gap-1">
              {matches.rows.map(({ item, text }) => (
                <li key={item.id}>
                  <button
                    type="button"
                    className="text-start text-sm hover:underline"
                    onClick={() => onOpen(item.id)}
                  >
                    <span className="font-semibold" data-nolang="">
                      {item.name}
                    </span>
                    <span className="ms-2 text-mute">{text}</span>
                  </button>
                </li>
              ))}
            </ul>
          </div>
        )}
        <div className="flex flex-wrap gap-2 sm:col-span-3">
          <Button type="submit" variant="primary" disabled={!form.name.trim()}>
            إضافة الصنف
          </Button>
          {section && section.items.length > 0 && (
            <Button data-testid="sec-add-all" onClick={addAll}>
              {`إضافة كل أصناف قسم ${section.name} (${section.items.length}) للمخزون`}
            </Button>
          )}
        </div>
      </form>
    </Card>
  );
}

const SORTS: readonly [SortKey, string][] = [
  ["name", "بالاسم"],
  ["high", "الأعلى رصيد"],
  ["low", "الأقل رصيد"],
  ["new", "الأحدث"],
];

function ItemList({ onOpen }: { onOpen: (id: string) => void }) {
  const { items, list } = useStock();
  const [filter, setFilter] = useState<ListFilter>(NO_FILTER);
  const set = (change: Partial<ListFilter>) => setFilter((f) => ({ ...f, ...change }));
  const view = useMemo(() => itemList(items, filter, compareNames), [items, filter]);
  const names = useMemo(() => items.map((i) => i.name), [items]);
  return (
    <Card title={`الأصناف (${items.length})`}>
      <div className="mb-3 grid grid-cols-2 gap-3 sm:grid-cols-4">
        <TextInput
          className="col-span-2"
          placeholder="بحث بالاسم أو الباركود"
          data-testid="item-search"
          value={filter.query}
          onChange={(e) => set({ query: e.target.value })}
        />
        <Select
          aria-label="الترتيب"
          data-testid="item-sort"
          value={filter.sort}
          onChange={(e) => set({ sort: e.target.value as SortKey })}
        >
          {SORTS.map(([key, label]) => (
            <option key={key} value={key}>
              {label}
            </option>
          ))}
        </Select>
        {view.units.length > 1 && (
          <Select
            aria-label="الوحدة"
            data-testid="item-unit-filter"
            value={filter.unit}
            onChange={(e) => set({ unit: e.target.value })}
          >
            <option value="">كل الوحدات</option>
            {view.units.map((u) => (
              <option key={u} value={u} data-nolang="">
                {u}
              </option>
            ))}
          </Select>
        )}
        {list.length > 1 && (
          <Select
            aria-label="المخزن"
            data-testid="item-wh-filter"
            value={filter.wh}
            onChange={(e) => set({ wh: e.target.value })}
          >
            <option value="">كل المخازن</option>
            {list.map((w) => (
              <option key={w.id} value={w.id} {...nolang(namedByUser(w.id))}>
                {w.name}
              </option>
            ))}
          </Select>
        )}
      </div>
      <div className="mb-3 flex flex-wrap items-center gap-2" data-testid="status-filter">
        {(["", "ok", "low", "out"] as const).map((s) => (
          <Button
            key={s || "all"}
            size="sm"
            variant={filter.status === s ? "primary" : "secondary"}
            data-status={s || "all"}
            onClick={() => set({ status: s })}
          >
            {`${s ? STATUS_LABELS[s] : "الكل"} (${view.counts[s]})`}
          </Button>
        ))}
        {view.active > 0 && (
          <>
            <span className="text-sm text-mute" data-testid="active-filters">
              {`${view.active} ترشيح`}
            </span>
            <Button
              size="sm"
              variant="ghost"
              onClick={() => setFilter((f) => ({ ...NO_FILTER, query: f.query, sort: f.sort }))}
            >
              مسح الترشيحات
            </Button>
          </>
        )}
      </div>
      <LetterBar names={names} value={filter.letter} onChange={(letter) => set({ letter })} />
      <ul className="divide-y divide-line">
        {view.rows.map(({ item, balance, status: st }) => (
          <li key={item.id}>
            <button
              type="button"
              data-testid="item-row"
              className="flex w-full items-center justify-between gap-3 px-2 py-2 text-start hover:bg-kv-l/40"
              onClick={() => onOpen(item.id)}
            >
              <span className="font-semibold">
                <span data-nolang="">{item.name}</span>
                {item.sec ? (
                  <span className="ms-2 text-xs text-mute" data-nolang="">
                    {item.sec}
                  </span>
                ) : null}
                {item.blk ? <span className="ms-2 text-xs text-red-700">محظور</span> : null}
              </span>
              <span className="flex items-center gap-3">
                <span data-testid="item-balance">
                  <Qty value={balance} />
                </span>
                <span className="text-sm text-mute" data-nolang="">
                  {item.unit}
                </span>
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

export function ItemsHome({ onOpen }: { onOpen: (id: string) => void }) {
  return (
    <div className="flex flex-col gap-4">
      <NewItemCard onOpen={onOpen} />
      <ItemList onOpen={onOpen} />
    </div>
  );
}
