import { cn } from "../core/ui/cn";
import type { Flash } from "./useFlash";

const TONES = {
  ok: "border-emerald-600/25 bg-emerald-50 text-emerald-950",
  error: "border-red-600/25 bg-red-50 text-red-900",
  info: "border-kv/25 bg-kv-l text-ink",
} as const;

/** The short-lived message of a settings control. */
export function FlashLine({ flash, className }: { flash: Flash | null; className?: string }) {
  if (!flash) return null;
  return (
    <p
      role={flash.tone === "error" ? "alert" : "status"}
      data-testid="flash"
      className={cn(
        "rounded-lg border px-3 py-2 text-sm leading-6 animate-[kv-rise_160ms_ease-out]",
        TONES[flash.tone],
        className,
      )}
    >
      {flash.text}
    </p>
  );
}
