// One keystroke in the cashier's search over 5,000 items: scoring, sorting, the 60 tiles shown
// and the section hints. The first search builds the cached item texts; later ones reuse them.
import { bench, describe } from "vitest";
import type { Item } from "../app/stock/items";
import { TILE_LIMIT, searchTiles, sectionHints } from "../app/cashier/sale";

const WORDS = ["سكر", "أرز", "زيت", "شاي", "مكرونة", "جبنة", "عدس", "فول", "صابون", "منظف"];
const SECTIONS = ["بقالة", "ألبان", "منظفات", "مشروبات", "حلويات", ""];

const items: Item[] = Array.from({ length: 5000 }, (_, i) => ({
  id: "i-" + i,
  name: `${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} صنف ${i}`,
  unit: "قطعة",
  sp: 5 + (i % 200),
  ...(SECTIONS[i % SECTIONS.length] ? { sec: SECTIONS[i % SECTIONS.length] } : {}),
  ...(i % 3 ? { bc: String(6220000000000 + i) } : {}),
  m: [{ id: "o-" + i, d: "1/3/2026", t: "رصيد أول المدة", qi: 10 + (i % 50), qo: 0 }],
}));

searchTiles(items, "سكر");

describe("cashier search, 5,000 items", () => {
  let i = 0;
  const queries = ["س", "سك", "سكر", "سكر ز", "زيت صنف 12", "6220000000042", "منظفات صابون"];
  bench("one keystroke", () => {
    const query = queries[i++ % queries.length]!;
    searchTiles(items, query).slice(0, TILE_LIMIT);
    sectionHints(items, query);
  });
});
