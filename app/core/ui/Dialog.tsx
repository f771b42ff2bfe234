import { useEffect, useId, useRef, type ReactNode } from "react";
import { useBackEntry } from "./backEntry";
import { cn } from "./cn";
import { pushEscapeLayer } from "./escapeLayers";

interface OverlayProps {
  open: boolean;
  /** Called for the close button, Escape, a press outside and the back gesture. */
  onClose: () => void;
  title: string;
  children?: ReactNode;
  footer?: ReactNode;
  className?: string;
}

function useEscape(open: boolean, onClose: () => void) {
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    if (!open) return;
    // Only the top-most open panel answers Escape.
    return pushEscapeLayer(() => closeRef.current());
  }, [open]);
}

function CloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label="إغلاق"
      onClick={onClose}
      className="flex size-9 items-center justify-center rounded-full text-xl text-mute transition-colors hover:bg-kv-l hover:text-kv"
    >
      ×
    </button>
  );
}

interface OverlayLook {
  backdrop: string;
  panel: string;
  body: string;
  footer: string;
}

// Dialogs and drawers share their behaviour (one back entry, Escape, closing on the backdrop)
// and differ only in where and how wide the panel sits.
function Overlay({
  open,
  onClose,
  title,
  children,
  footer,
  className,
  look,
}: OverlayProps & { look: OverlayLook }) {
  const titleId = useId();
  useBackEntry(open, onClose);
  useEscape(open, onClose);
  if (!open) return null;
  return (
    <div
      className={look.backdrop}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className={cn(look.panel, "animate-[kv-rise_160ms_ease-out]", className)}
      >
        <header className="flex items-center justify-between gap-3 border-b border-line px-5 py-3">
          <h2 id={titleId} className="text-lg font-bold">
            {title}
          </h2>
          <CloseButton onClose={onClose} />
        </header>
        <div className={look.body}>{children}</div>
        {footer && <footer className={look.footer}>{footer}</footer>}
      </div>
    </div>
  );
}

const DIALOG_LOOK: OverlayLook = {
  backdrop:
    "fixed inset-0 z-40 flex items-end justify-center bg-black/40 p-0 backdrop-blur-[2px] sm:items-center sm:p-6",
  panel:
    "flex max-h-[90vh] w-full flex-col rounded-t-2xl bg-card shadow-2xl sm:max-w-lg sm:rounded-2xl",
  body: "overflow-y-auto px-5 py-4",
  footer: "flex flex-wrap items-center justify-start gap-2 border-t border-line px-5 py-3",
};

const DRAWER_LOOK: OverlayLook = {
  backdrop: "fixed inset-x-0 top-16 bottom-0 z-20 flex justify-end bg-black/25",
  panel: "flex h-full w-full max-w-md flex-col bg-card shadow-2xl sm:rounded-e-none",
  body: "flex-1 overflow-y-auto px-5 py-4",
  footer: "flex flex-wrap items-center gap-2 border-t border-line px-5 py-3",
};

/**
 * A modal dialog. While open it owns one back entry, so the back gesture closes it first;
 * closed by its own button it gives that history state back.
 */
export function Dialog(props: OverlayProps) {
  return <Overlay {...props} look={DIALOG_LOOK} />;
}

/** A side panel for an item view; it opens from the far (left) edge below the header, so
 * the header's back button stays at hand, and closes like a dialog. */
export function Drawer(props: OverlayProps) {
  return <Overlay {...props} look={DRAWER_LOOK} />;
}
