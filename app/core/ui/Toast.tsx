import { useToastText } from "./toast";

/** The toast line above the screen, titled "تنبيه". */
export function ToastLine() {
  const text = useToastText();
  if (!text) return null;
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid="toast"
      className="pointer-events-none fixed inset-x-0 top-20 z-50 flex justify-center px-4"
    >
      <div className="pointer-events-auto flex max-w-xl items-start gap-3 rounded-xl border border-gold/50 bg-gold-l px-4 py-3 text-ink shadow-lg animate-[kv-rise_160ms_ease-out]">
        <span className="flex size-6 shrink-0 items-center justify-center rounded-full bg-gold text-sm font-bold text-white">
          !
        </span>
        <div>
          <div className="text-sm font-bold text-kv-d">تنبيه</div>
          <div className="leading-7">{text}</div>
        </div>
      </div>
    </div>
  );
}
