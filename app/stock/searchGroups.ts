// What the searches find in stock: items by name and barcode, their sections and the
// warehouses. Opening one shows the stock screen, which then opens it.
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { topByScore } from "../core/search/fuzzy";
import {
  type FoundRow,
  collect,
  registerFindGroup,
  registerQuickGroup,
  textReader,
} from "../core/search/find";
import { quantityText } from "../core/values";
import { type Item, itemBalance } from "./items";
import { stockItemsNow } from "./stockSet";
import { warehouses } from "./warehouses";
import { OPEN_EVENT, type OpenRequest } from "./StockScreen";

const OPEN_DELAY_MS = 350;

function openInStock(detail: OpenRequest) {
  return (navigate: (screen: string) => void) => {
    navigate("inv");
    setTimeout(() => window.dispatchEvent(new CustomEvent(OPEN_EVENT, { detail })), OPEN_DELAY_MS);
  };
}

function itemRow(item: Item): FoundRow {
  return {
    key: item.id,
    title: item.name,
    detail: item.sec || undefined,
    figure: `الرصيد ${quantityText(itemBalance(item))} ${item.unit}`,
    data: true,
    open: openInStock({ t: "item", id: item.id }),
  };
}

registerQuickGroup({
  id: "items",
  title: "الأصناف",
  order: 20,
  perm: "inv",
  search: (query, limit) => {
    const top = topByScore(query, stockItemsNow(), (item) => item.name, limit);
    return {
      count: top.length,
      rows: top.map(({ record, score }) => ({ ...itemRow(record), score })),
    };
  },
});

registerQuickGroup({
  id: "sections",
  title: "الأقسام",
  order: 30,
  perm: "inv",
  search: (query, limit) => {
    const sections = [
      ...new Set(
        stockItemsNow()
          .map((item) => item.sec ?? "")
          .filter(Boolean),
      ),
    ];
    const top = topByScore(query, sections, (n) => n, limit);
    return {
      count: top.length,
      rows: top.map(({ record }) => ({
        key: record,
        title: record,
        data: true,
        open: openInStock({ t: "sec", n: record }),
      })),
    };
  },
});

registerQuickGroup({
  id: "warehouses",
  title: "المخازن",
  order: 40,
  perm: "inv",
  search: (query, limit) => {
    const list = warehouses(normaliseSettings(settingsSet.get()));
    const top = topByScore(query, list, (w) => w.name, limit);
    return {
      count: top.length,
      rows: top.map(({ record }) => ({
        key: record.id,
        title: record.name,
        data: true,
        open: openInStock({ t: "wh", id: record.id }),
      })),
    };
  },
});

const itemText = textReader((item: Item) => [item.name, item.bc]);

registerFindGroup({
  id: "stock",
  title: "المخزن",
  order: 70,
  perm: "inv",
  search: (q, limit) =>
    collect(stockItemsNow(), (item) => itemText(item).includes(q), itemRow, limit),
});
