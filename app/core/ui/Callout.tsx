import type { ReactNode } from "react";
import { cn } from "./cn";

export type CalloutTone = "info" | "ok" | "warn" | "error";

const TONES: Record<CalloutTone, { box: string; mark: string; icon: string }> = {
  info: { box: "border-kv/25 bg-kv-l text-ink", mark: "bg-kv text-white", icon: "i" },
  ok: {
    box: "border-emerald-600/25 bg-emerald-50 text-emerald-950",
    mark: "bg-emerald-600 text-white",
    icon: "✓",
  },
  warn: { box: "border-gold/40 bg-gold-l text-ink", mark: "bg-gold text-white", icon: "!" },
  error: {
    box: "border-red-600/25 bg-red-50 text-red-950",
    mark: "bg-red-600 text-white",
    icon: "!",
  },
};

export interface CalloutProps {
  tone?: CalloutTone;
  title?: string;
  className?: string;
  children?: ReactNode;
  actions?: ReactNode;
}

/** A boxed note with a tone: information, success, warning or error. */
export function Callout({ tone = "info", title, className, children, actions }: CalloutProps) {
  const look = TONES[tone];
  return (
    <div
      role={tone === "error" || tone === "warn" ? "alert" : "note"}
      className={cn("flex items-start gap-3 rounded-xl border px-4 py-3", look.box, className)}
    >
      <span
        aria-hidden
        className={cn(
          "mt-0.5 flex size-6 shrink-0 items-center justify-center rounded-full text-sm font-bold",
          look.mark,
        )}
      >
        {look.icon}
      </span>
      <div className="min-w-0 flex-1">
        {title && <div className="font-bold">{title}</div>}
        {children && <div className="text-[0.95rem] leading-7">{children}</div>}
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </div>
  );
}
