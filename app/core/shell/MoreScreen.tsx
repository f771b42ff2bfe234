// The More screen: who is logged in, a search over every screen, the starred screens and
// the groups of all other screens the user may open.
import { useMemo, useState } from "react";
import { can, useCurrentUser } from "../permissions";
import { openPlace } from "../search/deepLink";
import { MORE_NONE, MORE_SHOWN, moreSearch } from "../search/moreSearch";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { useShell } from "./context";
import { ChevronIcon, SearchIcon, StarIcon } from "./icons";
import {
  NO_FAVOURITES,
  favouriteTiles,
  moreGroups,
  readFavourites,
  toggleCollapsed,
  toggleStar,
  type MoreTile,
} from "./navigation";
import { registerScreen } from "./screens";
import { useStoreKey } from "./storage";

export const FAVOURITES_KEY = "acct.fav.v1";
export const LOGOUT_EVENT = "kv-logout";
export const LOGOUT_ACTIVITY_EVENT = "kv-act-logout";
export const NO_FAVOURITES_TEXT = "اضغط النجمة ☆ على أي قسم عشان يظهر هنا فوق وتوصله بسرعة.";

function logOut(): void {
  // The activity log writes "تسجيل خروج" on the first event, before the gate acts.
  window.dispatchEvent(new Event(LOGOUT_ACTIVITY_EVENT));
  setTimeout(() => window.dispatchEvent(new Event(LOGOUT_EVENT)), 60);
}

function Tile({
  tile,
  starred,
  onStar,
  onOpen,
}: {
  tile: MoreTile;
  starred: boolean;
  onStar: () => void;
  onOpen: () => void;
}) {
  return (
    <li className="group relative">
      <button
        type="button"
        onClick={onOpen}
        data-tile={tile.key}
        className="flex h-full min-h-16 w-full flex-col justify-center rounded-xl border border-line bg-card py-3 ps-4 pe-11 text-start shadow-xs transition-all hover:-translate-y-px hover:border-kv/40 hover:shadow-md"
      >
        <span className="leading-6 font-semibold text-ink">{tile.label}</span>
        {tile.hint && <span className="mt-0.5 text-xs leading-5 text-mute">{tile.hint}</span>}
      </button>
      <button
        type="button"
        onClick={onStar}
        aria-pressed={starred}
        aria-label={starred ? `شيل ${tile.label} من المفضلة` : `ضيف ${tile.label} للمفضلة`}
        className={cn(
          "absolute end-2 top-1/2 flex size-8 -translate-y-1/2 items-center justify-center rounded-full transition-colors",
          starred ? "text-gold" : "text-mute/50 hover:bg-gold-l hover:text-gold",
        )}
      >
        <StarIcon filled={starred} width={18} height={18} />
      </button>
    </li>
  );
}

export function MoreScreen() {
  const { allowed, navigate, tabTargets } = useShell();
  const user = useCurrentUser();
  const [stored, setStored] = useStoreKey<unknown>(FAVOURITES_KEY, NO_FAVOURITES);
  const fav = readFavourites(stored);
  const [query, setQuery] = useState("");
  const groups = useMemo(() => moreGroups(allowed, tabTargets), [allowed, tabTargets]);
  const starredTiles = favouriteTiles(fav, allowed, tabTargets);
  const [all, setAll] = useState(false);
  const results = useMemo(
    () => (query.trim() ? moreSearch(query, allowed, can, openPlace) : []),
    // The user is part of what the search may show.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [query, allowed, user],
  );
  const shown = all ? results : results.slice(0, MORE_SHOWN);
  const star = (key: string) =>
    setStored((current: unknown) => toggleStar(readFavourites(current), key));
  const tileProps = (tile: MoreTile) => ({
    tile,
    starred: fav.f.includes(tile.key),
    onStar: () => star(tile.key),
    onOpen: () => navigate(tile.target),
  });

  return (
    <div className="flex flex-col gap-6" data-testid="more-screen">
      {user && (
        <div className="flex items-center justify-between gap-3 rounded-2xl border border-line bg-card px-5 py-3">
          <span className="font-semibold">
            داخل دلوقتي: {user.name} ({user.role === "admin" ? "مدير" : "موظف"})
          </span>
          <Button size="sm" onClick={logOut}>
            تسجيل خروج
          </Button>
        </div>
      )}

      <label className="flex h-12 items-center gap-3 rounded-2xl border border-line bg-card px-4 shadow-xs focus-within:border-kv focus-within:ring-3 focus-within:ring-kv/15">
        <SearchIcon className="text-mute" />
        <input
          type="search"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setAll(false);
          }}
          placeholder="ابحث في كل البرنامج"
          className="min-w-0 flex-1 bg-transparent text-base outline-none placeholder:text-mute/80"
        />
      </label>

      {query.trim() ? (
        <section>
          <h2 className="mb-3 text-sm font-bold text-mute">نتايج البحث</h2>
          {results.length === 0 ? (
            <p className="rounded-xl border border-dashed border-line px-4 py-6 text-center text-mute">
              {MORE_NONE}
            </p>
          ) : (
            <>
              <ul
                className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3"
                data-kv-search=""
                data-testid="more-results"
              >
                {shown.map((hit) => (
                  <li key={hit.key}>
                    <button
                      type="button"
                      onClick={() => hit.go(navigate)}
                      className="flex h-full min-h-16 w-full flex-col justify-center rounded-xl border border-line bg-card px-4 py-3 text-start shadow-xs hover:border-kv/40"
                    >
                      <span
                        className="leading-6 font-semibold text-ink"
                        {...(hit.data ? { "data-nolang": "" } : {})}
                      >
                        {hit.label}
                      </span>
                      {hit.where && <span className="mt-0.5 text-xs text-mute">{hit.where}</span>}
                    </button>
                  </li>
                ))}
              </ul>
              {!all && results.length > MORE_SHOWN && (
                <Button className="mt-3" size="sm" onClick={() => setAll(true)}>
                  عرض كل النتائج ({results.length})
                </Button>
              )}
            </>
          )}
        </section>
      ) : (
        <>
          <section aria-labelledby="fav-title">
            <h2
              id="fav-title"
              className="mb-3 flex items-center gap-2 text-base font-bold text-ink"
            >
              <StarIcon filled className="text-gold" width={18} height={18} />
              المفضلة
            </h2>
            {starredTiles.length === 0 ? (
              <p className="rounded-xl border border-dashed border-gold/50 bg-gold-l/40 px-4 py-4 text-[0.95rem] text-ink/80">
                {NO_FAVOURITES_TEXT}
              </p>
            ) : (
              <ul className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
                {starredTiles.map((tile) => (
                  <Tile key={tile.key} {...tileProps(tile)} />
                ))}
              </ul>
            )}
          </section>

          {groups.map((group) => {
            const collapsed = fav.c.includes(group.title);
            return (
              <section key={group.title} data-group={group.title}>
                <button
                  type="button"
                  aria-expanded={!collapsed}
                  onClick={() =>
                    setStored((current: unknown) =>
                      toggleCollapsed(readFavourites(current), group.title),
                    )
                  }
                  className="mb-3 flex w-full items-center gap-3 text-start"
                >
                  <span className="text-base font-bold text-ink">{group.title}</span>
                  <span className="hidden text-sm text-mute sm:inline">{group.hint}</span>
                  <span className="mx-2 h-px flex-1 bg-line" />
                  <ChevronIcon
                    className={cn(
                      "shrink-0 text-mute transition-transform",
                      collapsed && "rotate-90",
                    )}
                  />
                </button>
                {!collapsed && (
                  <ul className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
                    {group.tiles.map((tile) => (
                      <Tile key={tile.key} {...tileProps(tile)} />
                    ))}
                  </ul>
                )}
              </section>
            );
          })}
        </>
      )}
    </div>
  );
}

registerScreen("more", MoreScreen);
