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

/** The product mark: a rounded square in the main colour with a gold ledger line. */
export function Logo({ size = 36 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 40 40" aria-hidden>
      <rect width="40" height="40" rx="11" fill="var(--kv-green)" />
      <path
        d="M12 11v18M12 20l10-9M15.5 17l8.5 12"
        stroke="#fff"
        strokeWidth="3.2"
        strokeLinecap="round"
        strokeLinejoin="round"
        fill="none"
      />
      <path d="M26 28.5h4" stroke="var(--kv-gold)" strokeWidth="3.2" strokeLinecap="round" />
    </svg>
  );
}
