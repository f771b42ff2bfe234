// What the data checks read from stock: every item with its balance in each warehouse, the
// main warehouse first.
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { registerHealthSource } from "../core/health/sources";
import { warehouseBalance } from "./items";
import { stockItemsNow } from "./stockSet";
import { warehouses } from "./warehouses";

registerHealthSource("stock", () => {
  const list = warehouses(normaliseSettings(settingsSet.get()));
  return {
    items: stockItemsNow().map((item) => ({
      name: item.name,
      wh: list.map((w) => ({ w: w.name, b: warehouseBalance(item, w.id) })),
    })),
  };
});
