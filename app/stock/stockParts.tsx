// Small pieces the stock screens share: the stock and warehouse list as the screens see them,
// a quantity, a figure tile, the warehouse chooser and the letter bar of long lists.
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { useRecordSet } from "../core/records/shared";
import { Button, Field, Select, cn, nolang } from "../core/ui";
import { compareNames, quantityText } from "../core/values";
import { itemsOf } from "./items";
import { letters } from "./lists";
import { stockSet } from "./stockSet";
import { type Warehouse, namedByUser, warehouses } from "./warehouses";

export function useStock() {
  const items = itemsOf(useRecordSet(stockSet));
  const settings = normaliseSettings(useRecordSet(settingsSet));
  return { items, settings, list: warehouses(settings) };
}

/** A quantity with its sign; a negative one in the negative style. */
export function Qty({ value }: { value: number }) {
  return (
    <span className={cn("num font-semibold", value < 0 && "text-red-700")} dir="ltr">
      {quantityText(value)}
    </span>
  );
}

export function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-xl border border-line bg-page/60 px-4 py-3">
      <div className="text-sm font-semibold text-mute">{label}</div>
      <div className="num mt-0.5 text-xl font-bold">{value}</div>
    </div>
  );
}

export function WarehouseSelect({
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
            <option key={w.id} value={w.id} {...nolang(namedByUser(w.id))}>
              {w.name}
            </option>
          ))}
        </Select>
      )}
    </Field>
  );
}

/** First letters of a long list's names; choosing one narrows the list to it. */
export function LetterBar({
  names,
  value,
  onChange,
}: {
  names: readonly string[];
  value: string;
  onChange: (letter: string) => void;
}) {
  const bar = letters(names, compareNames);
  if (!bar.length) return null;
  return (
    <div className="mb-2 flex flex-wrap gap-1" data-testid="letter-bar">
      <Button size="sm" variant={value ? "ghost" : "secondary"} onClick={() => onChange("")}>
        الكل
      </Button>
      {bar.map((letter) => (
        <Button
          key={letter}
          size="sm"
          variant={value === letter ? "primary" : "ghost"}
          data-letter={letter}
          onClick={() => onChange(value === letter ? "" : letter)}
        >
          {letter}
        </Button>
      ))}
    </div>
  );
}
