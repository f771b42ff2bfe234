// A filter chip. A plain button: chips named "حذف" filter, they do not delete, so the shared
// button's deletion guard must not apply to them.
import { cn } from "../ui/cn";

export function Chip({
  label,
  active,
  onClick,
}: {
  label: string;
  active: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={cn(
        "h-8 rounded-full border px-3 text-sm font-semibold transition-colors",
        active
          ? "border-kv bg-kv text-white"
          : "border-line bg-card text-ink hover:border-kv/40 hover:bg-kv-l/50",
      )}
    >
      {label}
    </button>
  );
}
