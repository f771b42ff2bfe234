// Barcode labels: items with a barcode (not blocked), a label count for each, the columns per
// A4 page and whether the price shows. The sheet below the form is what prints; everything
// else on the screen stays off the paper.
import { useState } from "react";
import { Button, Card, NumberInput, Select, TextInput } from "../core/ui";
import { moneyText, readNumber } from "../core/values";
import { printPage } from "../core/handover/handover";
import { barcodeSvg } from "./code128";
import { type Item, searchItems } from "./items";
import { useStock } from "./stockParts";

/** Labels per item: a whole number from 0 to 200. */
export function labelCount(typed: string): number {
  return Math.min(200, Math.max(0, Math.floor(readNumber(typed))));
}

function Label({ item, withPrice }: { item: Item; withPrice: boolean }) {
  const svg = barcodeSvg(item.bc ?? "");
  return (
    <div
      className="flex flex-col items-center justify-center gap-0.5 border border-dashed border-line p-1.5 text-center text-[11px] break-inside-avoid"
      data-testid="label"
    >
      <div className="font-semibold" data-nolang="">
        {item.name}
      </div>
      {svg ? (
        <img
          alt={item.bc}
          className="w-full"
          src={`data:image/svg+xml;utf8,${encodeURIComponent(svg)}`}
        />
      ) : null}
      <div dir="ltr" className="font-mono">
        {item.bc}
      </div>
      {withPrice && item.sp ? <div className="font-semibold">{moneyText(item.sp)}</div> : null}
    </div>
  );
}

export function LabelsTab() {
  const { items } = useStock();
  const [query, setQuery] = useState("");
  const [counts, setCounts] = useState<Record<string, string>>({});
  const [cols, setCols] = useState("3");
  const [price, setPrice] = useState(false);
  const coded = items.filter((i) => i.bc && !i.blk);
  const missing = items.filter((i) => !i.bc).length;
  const shown = searchItems(coded, query).slice(0, 80);
  const labels = coded.flatMap((item) =>
    Array.from({ length: labelCount(counts[item.id] ?? "") }, () => item),
  );
  const print = () => {
    const before = document.title;
    document.title = "ملصقات الباركود";
    try {
      printPage("ملصقات الباركود");
    } finally {
      document.title = before;
    }
  };
  return (
    <div className="flex flex-col gap-4">
      <Card title="ملصقات الباركود" className="print:hidden">
        <div className="mb-3 grid grid-cols-1 gap-3 sm:grid-cols-3">
          <TextInput
            placeholder="بحث بالاسم أو الباركود"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
          <Select
            aria-label="عدد الأعمدة"
            data-testid="label-cols"
            value={cols}
            onChange={(e) => setCols(e.target.value)}
          >
            {["2", "3", "4"].map((c) => (
              <option key={c} value={c}>{`${c} في الصف`}</option>
            ))}
          </Select>
          <Select
            aria-label="السعر"
            data-testid="label-price"
            value={price ? "1" : ""}
            onChange={(e) => setPrice(!!e.target.value)}
          >
            <option value="">من غير</option>
            <option value="1">مع السعر</option>
          </Select>
        </div>
        {missing > 0 && (
          <p className="text-sm text-mute">{`${missing} صنف مالوش باركود مش ظاهرين هنا.`}</p>
        )}
        <ul className="divide-y divide-line">
          {shown.map((item) => (
            <li key={item.id} className="flex items-center justify-between py-1.5">
              <span>
                <span data-nolang="">{item.name}</span> · <span dir="ltr">{item.bc}</span>
              </span>
              <NumberInput
                className="w-24"
                aria-label={`عدد ملصقات ${item.name}`}
                data-testid="label-count"
                value={counts[item.id] ?? ""}
                onChange={(e) => setCounts((c) => ({ ...c, [item.id]: e.target.value }))}
              />
            </li>
          ))}
        </ul>
        <Button
          className="mt-3"
          variant="primary"
          data-testid="label-print"
          disabled={!labels.length}
          onClick={print}
        >
          {`اطبع ${labels.length} ملصق`}
        </Button>
      </Card>
      {labels.length > 0 && (
        <div
          className="grid gap-[4mm] bg-white p-2 text-black print:p-0"
          style={{ gridTemplateColumns: `repeat(${Number(cols)}, minmax(0, 1fr))` }}
          data-testid="label-sheet"
        >
          {labels.map((item, i) => (
            <Label key={item.id + i} item={item} withPrice={price} />
          ))}
        </div>
      )}
    </div>
  );
}
