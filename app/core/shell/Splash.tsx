import { useEffect, useState } from "react";
import { Logo } from "./icons";
import { PRODUCT_NAME } from "./product";

export const SPLASH_MS = 1600;

/** The start-up overlay with the mark and the name; it lets presses through while it fades. */
export function Splash() {
  const [shown, setShown] = useState(true);
  useEffect(() => {
    const timer = setTimeout(() => setShown(false), SPLASH_MS);
    return () => clearTimeout(timer);
  }, []);
  if (!shown) return null;
  return (
    <div
      aria-hidden
      data-testid="splash"
      className="pointer-events-none fixed inset-0 z-[60] flex flex-col items-center justify-center gap-4 bg-page animate-[kv-fade-out_1600ms_ease-in_forwards]"
    >
      <Logo size={72} />
      <div className="text-3xl font-bold text-kv-d">{PRODUCT_NAME}</div>
      <div className="h-1 w-24 overflow-hidden rounded-full bg-kv-l">
        <div className="h-full w-1/2 rounded-full bg-gold" />
      </div>
    </div>
  );
}
