import type { ReactNode } from "react";
import { can, useCurrentUser } from "../permissions";
import { hiddenSection } from "./buttonGuard";
import { cn } from "./cn";

export interface CardProps {
  title?: string;
  /** The title is the user's own text (a record's name), kept as typed in English mode. */
  userTitle?: boolean;
  hint?: ReactNode;
  actions?: ReactNode;
  className?: string;
  children?: ReactNode;
}

/** A titled section of a screen. The customer deletion section hides without "del". */
export function Card({ title, userTitle, hint, actions, className, children }: CardProps) {
  useCurrentUser();
  if (title && !can("del") && hiddenSection(title)) return null;
  return (
    <section className={cn("rounded-2xl border border-line bg-card p-5 shadow-xs", className)}>
      {(title || actions) && (
        <header className="mb-4 flex items-start justify-between gap-3">
          <div className="min-w-0">
            {title && (
              <h2
                className="text-lg leading-7 font-bold text-ink"
                {...(userTitle ? { "data-nolang": "" } : {})}
              >
                {title}
              </h2>
            )}
            {hint && <p className="mt-0.5 text-sm text-mute">{hint}</p>}
          </div>
          {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
        </header>
      )}
      {children}
    </section>
  );
}
