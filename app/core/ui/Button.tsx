import { Children, isValidElement, type ButtonHTMLAttributes, type ReactNode } from "react";
import { can, useCurrentUser } from "../permissions";
import { editsOrDeletes, needsDeleteCheck, runDeleteCheck } from "./buttonGuard";
import { cn } from "./cn";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger" | "gold";
export type ButtonSize = "sm" | "md" | "lg";

const VARIANTS: Record<ButtonVariant, string> = {
  primary: "bg-kv text-white shadow-sm hover:bg-kv-d active:bg-kv-d",
  secondary: "border border-line bg-card text-ink shadow-xs hover:border-kv/40 hover:bg-kv-l/50",
  ghost: "text-kv hover:bg-kv-l/70",
  danger: "bg-red-700 text-white shadow-sm hover:bg-red-800",
  gold: "bg-gold text-white shadow-sm hover:brightness-95",
};

const SIZES: Record<ButtonSize, string> = {
  sm: "h-8 gap-1.5 rounded-md px-3 text-sm",
  md: "h-10 gap-2 rounded-lg px-4 text-[0.95rem]",
  lg: "h-12 gap-2 rounded-xl px-6 text-base",
};

/** The visible text of a button's children, for the guard rules. */
export function textOf(node: ReactNode): string {
  let text = "";
  Children.forEach(node, (child) => {
    if (typeof child === "string" || typeof child === "number") text += String(child);
    else if (isValidElement<{ children?: ReactNode }>(child)) text += textOf(child.props.children);
  });
  return text;
}

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

/**
 * The application's button. Edit and delete buttons are hidden from users without the
 * deletion permission, and deleting or clearing buttons pass the delete PIN check first.
 */
export function Button({
  variant = "secondary",
  size = "md",
  className,
  onClick,
  children,
  type = "button",
  ...rest
}: ButtonProps) {
  useCurrentUser();
  const text = textOf(children) || rest["aria-label"] || "";
  if (!can("del") && editsOrDeletes(text)) return null;
  const guardedClick: ButtonProps["onClick"] =
    onClick && needsDeleteCheck(text)
      ? (event) => {
          event.persist?.();
          void runDeleteCheck().then((passed) => {
            if (passed) onClick(event);
          });
        }
      : onClick;
  return (
    <button
      type={type}
      className={cn(
        "inline-flex shrink-0 items-center justify-center font-semibold whitespace-nowrap transition-colors select-none",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-kv",
        "disabled:pointer-events-none disabled:opacity-45",
        VARIANTS[variant],
        SIZES[size],
        className,
      )}
      onClick={guardedClick}
      {...rest}
    >
      {children}
    </button>
  );
}
