// The header's quick search: parties, items, sections and warehouses by fuzzy name, and
// places and screens through the screen search, on every keystroke.
import { forwardRef, useMemo, useState } from "react";
import { can, useCurrentUser } from "../permissions";
import { SearchIcon } from "../shell/icons";
import { type FoundRow, runQuick } from "./find";
import { openPlace } from "./deepLink";
import { screenSearch } from "./screenSearch";

export interface QuickSearchProps {
  allowed: (id: string) => boolean;
  navigate: (id: string) => void;
}

interface Group {
  readonly title: string;
  readonly rows: readonly (FoundRow & { readonly go: () => void })[];
}

export const PLACES_TITLE = "الأقسام والإعدادات";

export function noQuickHit(query: string): string {
  return `مفيش نتيجة لـ "${query}". جرّب جزء من الاسم.`;
}

export const QuickSearch = forwardRef<HTMLInputElement, QuickSearchProps>(function QuickSearch(
  { allowed, navigate },
  ref,
) {
  useCurrentUser();
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const close = () => {
    setQuery("");
    setOpen(false);
  };
  const groups = useMemo((): Group[] => {
    if (!query.trim()) return [];
    const out: Group[] = runQuick(query, can).map(({ group, rows }) => ({
      title: group.title,
      rows: rows.map((row) => ({ ...row, go: () => row.open?.(navigate) })),
    }));
    const places = screenSearch(query, allowed).slice(0, 6);
    if (places.length > 0) {
      out.push({
        title: PLACES_TITLE,
        rows: places.map((hit) => ({
          key: hit.screen + ">" + hit.path + ">" + hit.label,
          title: hit.label,
          detail: hit.where || undefined,
          go: () => openPlace(navigate, hit),
        })),
      });
    }
    return out;
  }, [query, allowed, navigate]);
  const first = groups[0]?.rows[0];
  return (
    <div className="relative" data-kv-search="">
      <label className="flex h-10 w-44 items-center gap-2 rounded-xl border border-line bg-page/70 px-3 text-mute transition-colors focus-within:border-kv focus-within:bg-card focus-within:ring-3 focus-within:ring-kv/15 sm:w-72">
        <SearchIcon className="shrink-0" />
        <input
          ref={ref}
          type="search"
          value={query}
          data-testid="quick-search"
          aria-label="بحث سريع"
          placeholder="بحث سريع…"
          className="min-w-0 flex-1 bg-transparent text-[0.95rem] text-ink outline-none placeholder:text-mute/80"
          onChange={(event) => {
            setQuery(event.target.value);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          onBlur={() => setTimeout(() => setOpen(false), 150)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && first) {
              close();
              first.go();
            }
            if (event.key === "Escape") setQuery("");
          }}
        />
        <kbd
          className="hidden rounded border border-line bg-card px-1.5 text-[0.7rem] text-mute sm:inline"
          dir="ltr"
        >
          Ctrl K
        </kbd>
      </label>
      {open && query.trim() && (
        <div
          className="absolute inset-x-0 top-full z-40 mt-1.5 max-h-[70vh] overflow-y-auto rounded-xl border border-line bg-card py-1 shadow-xl sm:-inset-x-16"
          data-testid="quick-results"
        >
          {groups.map((group) => (
            <section key={group.title} data-quick-group={group.title}>
              <h3 className="px-3 pt-2 pb-1 text-xs font-bold text-mute">{group.title}</h3>
              <ul>
                {group.rows.map((row) => (
                  <li key={row.key}>
                    <button
                      type="button"
                      onMouseDown={(event) => event.preventDefault()}
                      onClick={() => {
                        close();
                        row.go();
                      }}
                      className="flex w-full items-baseline justify-between gap-3 px-3 py-2 text-start hover:bg-kv-l"
                    >
                      <span className="min-w-0">
                        <span {...(row.data ? { "data-nolang": "" } : {})}>{row.title}</span>
                        {row.detail && <span className="ms-2 text-xs text-mute">{row.detail}</span>}
                      </span>
                      {row.figure && <span className="num shrink-0 text-sm">{row.figure}</span>}
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ))}
          {groups.length === 0 && (
            <p className="px-3 py-2 text-sm text-mute">{noQuickHit(query.trim())}</p>
          )}
        </div>
      )}
    </div>
  );
});
