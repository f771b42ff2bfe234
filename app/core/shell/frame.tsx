// The frame around the current screen: header, side navigation, hub strip and tab bar.
// None of it is printed: a printout shows the screen's own content only.
import { forwardRef, type ReactNode } from "react";
import { QuickSearch } from "../search/QuickSearch";
import { cn } from "../ui/cn";
import { headerItems } from "./headerItems";
import { GridIcon, HomeIcon, Logo, TabIcon, WarehouseIcon } from "./icons";
import { activeTab, type NavGroup, type NavLink, type Tab } from "./navigation";
import { APP_VERSION, PRODUCT_NAME } from "./product";

export interface HeaderProps {
  subtitle: ReactNode;
  breadcrumb: string;
  canBack: boolean;
  onBack: () => void;
  showSearch: boolean;
  showWarehouse: boolean;
  allowed: (id: string) => boolean;
  navigate: (id: string) => void;
}

export const Header = forwardRef<HTMLInputElement, HeaderProps>(function Header(
  { subtitle, breadcrumb, canBack, onBack, showSearch, showWarehouse, allowed, navigate },
  searchRef,
) {
  return (
    <header
      data-kv-chrome=""
      className="sticky top-0 z-30 border-b print:hidden border-line bg-card/95 backdrop-blur supports-[backdrop-filter]:bg-card/85"
    >
      <div className="flex h-16 items-center gap-3 px-3 sm:gap-4 sm:px-5">
        <button
          type="button"
          onClick={() => navigate("dash")}
          className="flex shrink-0 items-center gap-2.5 rounded-xl text-start"
          aria-label={PRODUCT_NAME}
        >
          <Logo />
          <span className="hidden flex-col leading-tight sm:flex">
            <span className="flex items-baseline gap-2">
              <span className="text-lg font-bold text-kv-d">{PRODUCT_NAME}</span>
              <span className="num text-xs text-mute" dir="ltr">
                v{APP_VERSION}
              </span>
            </span>
            <span className="max-w-56 truncate text-xs text-mute" data-testid="header-subtitle">
              {subtitle}
            </span>
          </span>
        </button>
        <button
          type="button"
          onClick={onBack}
          disabled={!canBack}
          data-testid="back"
          className="inline-flex h-9 shrink-0 items-center gap-1 rounded-lg border border-line px-3 text-sm font-semibold text-kv transition-colors hover:bg-kv-l disabled:cursor-default disabled:border-transparent disabled:text-mute/50 disabled:hover:bg-transparent"
        >
          → رجوع
        </button>
        {breadcrumb && (
          <nav aria-label="مكانك" className="min-w-0">
            <h1
              className="truncate text-base font-bold text-ink sm:text-lg"
              data-testid="breadcrumb"
            >
              {breadcrumb}
            </h1>
          </nav>
        )}
        <div className="ms-auto flex items-center gap-2">
          {headerItems().map(({ id, component: Item }) => (
            <Item key={id} />
          ))}
          {showWarehouse && (
            <button
              type="button"
              onClick={() => navigate("wh")}
              title="إدارة المخازن"
              aria-label="إدارة المخازن"
              className="flex size-9 items-center justify-center rounded-lg text-kv hover:bg-kv-l"
            >
              <WarehouseIcon />
            </button>
          )}
          {showSearch && <QuickSearch ref={searchRef} allowed={allowed} navigate={navigate} />}
        </div>
      </div>
    </header>
  );
});

export interface SideNavProps {
  groups: readonly NavGroup[];
  current: string;
  navigate: (id: string) => void;
}

export function SideNav({ groups, current, navigate }: SideNavProps) {
  return (
    <nav
      aria-label="الأقسام"
      className="sticky top-16 hidden h-[calc(100vh-4rem)] w-60 shrink-0 overflow-y-auto border-e border-line bg-card/60 px-3 py-4 md:block print:hidden"
    >
      {groups.map((group, g) => (
        <div key={group.title} className="mb-5" data-nav-group={g === 0 ? "first" : undefined}>
          <div className="mb-1.5 px-3 text-xs font-bold tracking-wide text-mute">{group.title}</div>
          <ul className="flex flex-col gap-0.5">
            {group.links.map((link) => (
              <li key={link.id}>
                <NavAnchor link={link} active={current === link.id} navigate={navigate} />
              </li>
            ))}
          </ul>
        </div>
      ))}
      <div className="border-t border-line pt-3">
        <NavAnchor
          link={{ id: "more", label: "المزيد" }}
          active={current === "more"}
          navigate={navigate}
        />
      </div>
    </nav>
  );
}

function NavAnchor({
  link,
  active,
  navigate,
}: {
  link: NavLink;
  active: boolean;
  navigate: (id: string) => void;
}) {
  return (
    <a
      href={`#${link.id}`}
      data-nav-link={link.id}
      aria-current={active ? "page" : undefined}
      onClick={(event) => {
        event.preventDefault();
        navigate(link.id);
      }}
      className={cn(
        "relative flex h-9 items-center rounded-lg px-3 text-[0.95rem] text-ink/85 transition-colors hover:bg-kv-l/70 hover:text-kv-d",
        active &&
          "bg-kv-l font-bold text-kv-d before:absolute before:inset-y-1.5 before:start-0 before:w-1 before:rounded-full before:bg-kv",
      )}
    >
      <span className="truncate">{link.label}</span>
    </a>
  );
}

export function HubStrip({
  links,
  current,
  navigate,
}: {
  links: readonly NavLink[];
  current: string;
  navigate: (id: string) => void;
}) {
  if (links.length === 0) return null;
  return (
    <div
      role="tablist"
      aria-label="أقسام مرتبطة"
      className="mb-4 flex gap-1 overflow-x-auto rounded-xl border border-line bg-card p-1 print:hidden"
    >
      {links.map((link) => (
        <button
          key={link.id}
          type="button"
          role="tab"
          aria-selected={link.id === current}
          onClick={() => navigate(link.id)}
          className={cn(
            "h-9 shrink-0 rounded-lg px-4 text-sm font-semibold text-mute transition-colors hover:text-kv-d",
            link.id === current && "bg-kv text-white hover:text-white",
          )}
        >
          {link.label}
        </button>
      ))}
    </div>
  );
}

export function TabBar({
  tabs,
  current,
  navigate,
}: {
  tabs: readonly Tab[];
  current: string;
  navigate: (id: string) => void;
}) {
  const active = activeTab(current, tabs);
  return (
    <nav
      aria-label="التبويبات"
      className="fixed inset-x-0 bottom-0 z-30 border-t border-line bg-card/95 pb-[env(safe-area-inset-bottom)] backdrop-blur md:hidden print:hidden"
    >
      <ul className="flex">
        {tabs.map((tab) => (
          <li key={tab.id} className="min-w-0 flex-1">
            <button
              type="button"
              onClick={() => navigate(tab.target)}
              aria-current={tab.id === active ? "page" : undefined}
              className={cn(
                "flex h-14 w-full flex-col items-center justify-center gap-0.5 text-[0.72rem] font-semibold text-mute",
                tab.id === active && "text-kv",
              )}
            >
              {tab.id === "more" ? (
                <GridIcon />
              ) : tab.id === "dash" ? (
                <HomeIcon />
              ) : (
                <TabIcon id={tab.id} />
              )}
              <span className="max-w-full truncate px-1">{tab.label}</span>
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}
