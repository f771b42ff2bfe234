// What the general search finds in the cash boxes: every entry, newest first.
import { currencySymbol } from "../accounts/currency";
import { collect, registerFindGroup, textReader } from "../core/search/find";
import { moneyText } from "../core/values";
import type { CashBox, CashEntry } from "./cash";
import { currentBoxes } from "./cashSet";

interface EntryOf {
  readonly box: CashBox;
  readonly entry: CashEntry;
}

function* entriesOf(boxes: readonly CashBox[]): Generator<EntryOf> {
  for (const box of boxes) for (const entry of box.e) yield { box, entry };
}

const entryText = textReader((e: CashEntry) => [e.t, e.d, e.inn, e.out]);
const boxText = textReader((b: CashBox) => [b.name]);

registerFindGroup({
  id: "cash",
  title: "حركات الخزينة",
  order: 40,
  perm: "cash",
  search: (q, limit) =>
    collect(
      entriesOf(currentBoxes()),
      ({ box, entry }) => entryText(entry).includes(q) || boxText(box).includes(q),
      ({ box, entry }) => ({
        key: box.id + ":" + entry.id,
        title: entry.t || box.name,
        who: box.name + " ·",
        detail: entry.d,
        figure: entry.inn
          ? `دخل ${moneyText(entry.inn)} ${currencySymbol(box.cur)}`
          : `خرج ${moneyText(entry.out)} ${currencySymbol(box.cur)}`,
        data: true,
        open: (navigate) => navigate("cash"),
      }),
      limit,
      true,
    ),
});
