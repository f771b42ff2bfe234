// A few line icons drawn inline, so the shell needs no icon font.
import type { SVGProps } from "react";

const base = {
  width: 20,
  height: 20,
  viewBox: "0 0 24 24",
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1.8,
  strokeLinecap: "round",
  strokeLinejoin: "round",
} as const;

type P = SVGProps<SVGSVGElement>;

export const SearchIcon = (p: P) => (
  <svg {...base} {...p} aria-hidden>
    <circle cx="11" cy="11" r="6.5" />
    <path d="m20 20-4.2-4.2" />
  </svg>
);
export const StarIcon = ({ filled, ...p }: P & { filled?: boolean }) => (
  <svg {...base} {...p} fill={filled ? "currentColor" : "none"} aria-hidden>
    <path d="m12 3.5 2.6 5.3 5.9.9-4.3 4.1 1 5.8L12 16.9l-5.2 2.7 1-5.8-4.3-4.1 5.9-.9z" />
  </svg>
);
export const ChevronIcon = (p: P) => (
  <svg {...base} {...p} aria-hidden>
    <path d="m6 9 6 6 6-6" />
  </svg>
);
export const GridIcon = (p: P) => (
  <svg {...base} {...p} aria-hidden>
    <rect x="4" y="4" width="6.5" height="6.5" rx="1.5" />
    <rect x="13.5" y="4" width="6.5" height="6.5" rx="1.5" />
    <rect x="4" y="13.5" width="6.5" height="6.5" rx="1.5" />
    <rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.5" />
  </svg>
);
export const HomeIcon = (p: P) => (
  <svg {...base} {...p} aria-hidden>
    <path d="M4 11.5 12 5l8 6.5V19a1 1 0 0 1-1 1h-4.5v-5h-5v5H5a1 1 0 0 1-1-1z" />
  </svg>
);
export const DotIcon = (p: P) => (
  <svg {...base} {...p} aria-hidden>
    <circle cx="12" cy="12" r="3" fill="currentColor" />
  </svg>
);
export const WarehouseIcon = (p: P) => (
  <svg {...base} {...p} aria-hidden>
    <path d="M3 20V9l9-5 9 5v11" />
    <path d="M7 20v-7h10v7M7 16.5h10" />
  </svg>
);

const TAB_PATHS: Readonly<Record<string, string>> = {
  home: "M9 11a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7zM3 20c0-3.3 2.7-6 6-6s6 2.7 6 6M16 4.5a3.5 3.5 0 0 1 0 6.5M18 14.3c1.8.9 3 2.9 3 5.2",
  pos: "M3 4h2.2l2.3 11h10.8l2.2-8H6.4M9.5 20a1 1 0 1 0 0-.1M17.5 20a1 1 0 1 0 0-.1",
  wgh: "M12 4v16M6 20h12M5 8h14M7.5 8 4.5 14a3 3 0 0 0 6 0zM16.5 8l-3 6a3 3 0 0 0 6 0z",
  cash: "M3 7.5h18v11H3zM3 11h18M16.5 15h1.5M6 4.5h12",
  inv: "M3.5 8 12 4l8.5 4v8.5L12 20.5 3.5 16.5zM3.5 8 12 12l8.5-4M12 12v8.5",
  chq: "M3 7h18v10H3zM6.5 13.5h6M6.5 10.5h3M15 13.5h3",
  docs: "M6.5 3.5h8l4 4v13h-12zM14.5 3.5v4h4M9 12h6M9 15.5h6",
  rep: "M4 20V10M10 20V4M16 20v-7M21 20H3",
  rcv: "M12 21a8.5 8.5 0 1 0 0-17 8.5 8.5 0 0 0 0 17zM12 8v4.5l3 2",
  hr: "M12 11a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4.5 21c0-4.1 3.4-7.5 7.5-7.5s7.5 3.4 7.5 7.5",
  deals: "M4 8h16v11H4zM9 8V5.5h6V8M4 13h16",
};

/** The icon of a tab of the bottom bar; a dot for screens without one. */
export function TabIcon({ id }: { id: string }) {
  const path = TAB_PATHS[id];
  return path ? (
    <svg {...base} aria-hidden>
      <path d={path} />
    </svg>
  ) : (
    <DotIcon />
  );
}

/** The product mark: the letter kaf in white on the main colour, over a gold ledger line. */
export function Logo({ size = 36 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 40 40" aria-hidden>
      <rect width="40" height="40" rx="11" fill="var(--kv-green)" />
      <text
        x="20"
        y="25"
        textAnchor="middle"
        fontSize="24"
        fontWeight="700"
        fill="#fff"
        fontFamily="Kelvora Sans, system-ui, sans-serif"
      >
        ك
      </text>
      <path d="M11 31.5h18" stroke="var(--kv-gold)" strokeWidth="2.6" strokeLinecap="round" />
    </svg>
  );
}
