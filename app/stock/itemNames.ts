// What the item-name field offers while the user types: existing items first, then names the
// caller adds, then catalogue names. Drug names join later, fetched apart (they need a file).
import { nameKey, quantityText } from "../core/values";
import { type Item, itemBalance } from "./items";
import { type CatalogueName, suggestNames } from "./sections";

export interface NameSuggestion {
  readonly kind: "item" | "extra" | "cat" | "drug";
  readonly name: string;
  readonly info?: string;
  /** The existing item, for kind "item". */
  readonly item?: Item;
  /** The catalogue section a name comes from, for kind "cat". */
  readonly section?: CatalogueName["section"];
}

export const EXISTS_EXACT_TEXT = "الصنف ده موجود بالفعل. افتحه من فوق وسجّل عليه حركة بدل ما تكرره.";

export function balanceInfo(item: Item): string {
  const unit = item.unit ? ` ${item.unit}` : "";
  return `الرصيد ${quantityText(itemBalance(item))}${unit}`;
}

/**
 * Up to 6 items whose name key holds the text, up to 4 of the caller's names that hold it, and
 * up to 8 catalogue names by their rank, each name offered once.
 */
export function nameSuggestions(
  items: readonly Item[],
  query: string,
  extras: readonly string[] = [],
  names: readonly CatalogueName[] = [],
): NameSuggestion[] {
  const key = nameKey(query);
  if (!key) return [];
  const out: NameSuggestion[] = [];
  const offered = new Set<string>();
  const offer = (suggestion: NameSuggestion) => {
    offered.add(nameKey(suggestion.name));
    out.push(suggestion);
  };
  for (const item of items.filter((i) => nameKey(i.name).includes(key)).slice(0, 6)) {
    offer({
      kind: "item",
      name: item.name,
      item,
      info: balanceInfo(item) + (item.sec ? ` · ${item.sec}` : ""),
    });
  }
  let extra = 0;
  for (const name of extras) {
    if (extra === 4) break;
    const k = nameKey(name);
    if (!k.includes(key) || offered.has(k)) continue;
    offer({ kind: "extra", name: name.trim() });
    extra++;
  }
  const fresh = names.filter((n) => !offered.has(n.key));
  for (const n of suggestNames(fresh, query)) {
    offer({ kind: "cat", name: n.name, section: n.section, info: n.section.name });
  }
  return out;
}

/** For the new-item form: up to 5 existing items whose name key holds the typed name. */
export function existingMatches(
  items: readonly Item[],
  query: string,
): { rows: { item: Item; text: string }[]; exact: boolean } {
  const key = nameKey(query);
  if (!key) return { rows: [], exact: false };
  const rows = items
    .filter((item) => nameKey(item.name).includes(key))
    .slice(0, 5)
    .map((item) => ({ item, text: `موجود عندك · ${balanceInfo(item)} · اضغط لفتحه` }));
  return { rows, exact: items.some((item) => nameKey(item.name) === key) };
}
