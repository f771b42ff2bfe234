// The ledger entry form's stock item: a goods entry picks an item or names a new one, and the
// posting moves it in stock. The description suggests item names too.
import { useMemo } from "react";
import type { EntryItem } from "../accounts/entryAddOns";
import {
  type EntryPartProps,
  registerEntryPart,
  registerEntryTextInput,
} from "../accounts/screens/entryParts";
import { useRecordSet } from "../core/records/shared";
import { Field, Select } from "../core/ui";
import { ItemNameField } from "./ItemNameField";
import { type Item, itemsOf } from "./items";
import { stockSet } from "./stockSet";

interface PickedItem {
  /** The picked stock item's id, or "". */
  readonly item: string;
  /** A new item's name, opened in stock by the posting. */
  readonly newItem: string;
}

const NO_ITEM: PickedItem = { item: "", newItem: "" };

function stockItemOf(value: PickedItem, items: readonly Item[]): EntryItem | undefined {
  const picked = value.item ? items.find((item) => item.id === value.item) : undefined;
  if (picked) return { id: picked.id, name: picked.name };
  return value.newItem.trim() ? { name: value.newItem.trim() } : undefined;
}

function EntryItemPart({ draft, value, onChange, fill }: EntryPartProps<PickedItem>) {
  const stock = useRecordSet(stockSet);
  const items = useMemo(() => itemsOf(stock), [stock]);
  // Thousands of items: the list is built once per stock change, not on every keystroke.
  const itemOptions = useMemo(
    () =>
      items.map((item) => (
        <option key={item.id} value={item.id} data-nolang="">
          {item.name}
        </option>
      )),
    [items],
  );
  const pick = (id: string) => {
    const item = items.find((i) => i.id === id);
    onChange({ item: id, newItem: id ? "" : value.newItem });
    // A sale takes the item's selling price when none was typed; the text defaults to its name.
    fill({
      price:
        item?.sp && draft.type === "sale" && !draft.price.trim() ? String(item.sp) : draft.price,
      text: item && !draft.text.trim() ? item.name : draft.text,
    });
  };
  return (
    <>
      <Field
        label={
          draft.type === "sale" ? "الصنف (يتخصم من المخزن تلقائيا)" : "الصنف (يتضاف للمخزن تلقائيا)"
        }
      >
        {({ id }) => (
          <Select
            id={id}
            data-testid="entry-item"
            value={value.item}
            onChange={(event) => pick(event.target.value)}
          >
            <option value="">بدون صنف</option>
            {itemOptions}
          </Select>
        )}
      </Field>
      <Field label="أو اسم صنف جديد (يتفتح في المخزن تلقائيا)">
        {({ id }) => (
          <ItemNameField
            id={id}
            data-testid="entry-new-item"
            value={value.newItem}
            onChange={(newItem) => onChange({ item: "", newItem })}
            onPick={(s) => (s.item ? pick(s.item.id) : onChange({ item: "", newItem: s.name }))}
          />
        )}
      </Field>
    </>
  );
}

registerEntryPart<PickedItem>({
  key: "item",
  rank: 1,
  place: "goods",
  initial: NO_ITEM,
  Part: EntryItemPart,
  text: (value) => stockItemOf(value, itemsOf(stockSet.get()))?.name ?? "",
  extra: (value, { draft }) =>
    draft.goods ? { item: stockItemOf(value, itemsOf(stockSet.get())) } : {},
});

registerEntryTextInput(ItemNameField);
