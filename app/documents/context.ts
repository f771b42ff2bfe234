// What the editor reads from the owners: parties, items, boxes, warehouses and the tax rate.
import { allParties } from "../accounts/parties";
import type { Slots } from "../accounts/parties";
import { normaliseSettings, vatPercent } from "../accounts/settings";
import { itemsOf } from "../stock/items";
import { warehouses } from "../stock/warehouses";
import { readBoxes } from "../money/cash";
import type { EditorContext } from "./editor";

export interface ContextSources {
  readonly slots: Slots;
  readonly stock: unknown;
  readonly cash: unknown;
  readonly settings: unknown;
}

export function editorContext(
  sources: ContextSources,
  may: { readonly parties: boolean; readonly del: boolean },
): EditorContext {
  const settings = normaliseSettings(sources.settings);
  return {
    parties: allParties(sources.slots),
    items: itemsOf(sources.stock),
    boxes: readBoxes(sources.cash),
    warehouses: warehouses(settings),
    vatRate: vatPercent(settings),
    seesBalances: may.parties,
    mayOverride: may.del,
  };
}
