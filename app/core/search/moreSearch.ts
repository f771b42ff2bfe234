// The More screen's search: places and screens, with the best-named parties and items mixed
// in by how well their names match.
import type { PermissionGroup } from "../permissions";
import { runQuick } from "./find";
import { screenSearch } from "./screenSearch";

export interface MoreHit {
  readonly key: string;
  readonly label: string;
  readonly where: string;
  readonly rank: number;
  readonly data?: boolean;
  readonly go: (navigate: (screen: string) => void) => void;
}

export const MORE_SHOWN = 8;
export const MORE_MAX = 60;
export const MORE_NONE =
  "مفيش نتيجة. جرّب كلمة تانية أو جزء من الكلمة (مثلا «خزن» أو «فاتور» أو «نسخ»).";

const NAME_RANKS: Readonly<Record<string, [number, number]>> = {
  parties: [0.5, 1.5],
  items: [0.6, 1.6],
};

export function moreSearch(
  query: string,
  allowed: (screen: string) => boolean,
  may: (perm: PermissionGroup) => boolean,
  open: (navigate: (screen: string) => void, hit: { screen: string; path: string }) => void,
): MoreHit[] {
  const hits: MoreHit[] = screenSearch(query, allowed).map((hit) => ({
    key: hit.screen + ">" + hit.path + ">" + hit.label,
    label: hit.label,
    where: hit.where,
    rank: hit.rank,
    go: (navigate) => open(navigate, hit),
  }));
  for (const { group, rows } of runQuick(query, may)) {
    const ranks = NAME_RANKS[group.id];
    if (!ranks) continue;
    for (const row of rows.slice(0, 4)) {
      hits.push({
        key: group.id + ":" + row.key,
        label: row.title,
        where: group.title,
        rank: (row.score ?? 0) >= 90 ? ranks[0] : ranks[1],
        data: true,
        go: (navigate) => row.open?.(navigate),
      });
    }
  }
  return hits
    .map((hit, i) => ({ hit, i }))
    .sort((a, b) => a.hit.rank - b.hit.rank || a.i - b.i)
    .map(({ hit }) => hit)
    .slice(0, MORE_MAX);
}
