import { useId, useState, type ReactNode } from "react";
import { cn } from "./cn";
import { controlClass } from "./Field";

export interface PickerOption {
  readonly id: string;
  readonly label: string;
  /** A second line: balance, phone, kind. */
  readonly sub?: ReactNode;
}

export interface PartyPickerProps {
  /** The typed text; the caller filters the options from it. */
  query: string;
  onQuery: (text: string) => void;
  options: readonly PickerOption[];
  onPick: (id: string) => void;
  placeholder?: string;
  /** Shown when the text matches nothing, for example a "new customer" button. */
  none?: ReactNode;
  /** A line under the matches, for example how many more match. */
  footer?: ReactNode;
  /**
   * Enter without moving through the list with the arrows: when given, the caller decides
   * (for example only the single match is taken); otherwise the highlighted option is taken.
   */
  onEnter?: () => void;
  className?: string;
}

/**
 * The frame of the party picker: a search field with a list of matches that the keyboard
 * walks (arrows, Enter, Escape). Matching and the option texts belong to the caller.
 */
export function PartyPicker({
  query,
  onQuery,
  options,
  onPick,
  placeholder = "اكتب اسم العميل أو المورد",
  none,
  footer,
  onEnter,
  className,
}: PartyPickerProps) {
  const listId = useId();
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [moved, setMoved] = useState(false);
  const shown = open && query.trim() !== "";
  const current = Math.min(active, Math.max(0, options.length - 1));
  const pick = (id: string) => {
    setOpen(false);
    onPick(id);
  };
  return (
    <div className={cn("relative", className)}>
      <input
        role="combobox"
        aria-expanded={shown}
        aria-controls={listId}
        aria-autocomplete="list"
        value={query}
        placeholder={placeholder}
        className={cn(controlClass, "h-11")}
        onFocus={() => setOpen(true)}
        onBlur={() => setTimeout(() => setOpen(false), 120)}
        onChange={(event) => {
          onQuery(event.target.value);
          setActive(0);
          setMoved(false);
          setOpen(true);
        }}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown") {
            setActive((i) => Math.min(i + 1, options.length - 1));
            setMoved(true);
          } else if (event.key === "ArrowUp") {
            setActive((i) => Math.max(i - 1, 0));
            setMoved(true);
          } else if (event.key === "Enter" && shown && onEnter && !moved) {
            setOpen(false);
            onEnter();
          } else if (event.key === "Enter" && shown && options[current]) pick(options[current].id);
          else if (event.key === "Escape" && shown) setOpen(false);
          else return;
          event.preventDefault();
        }}
      />
      {shown && (
        <ul
          id={listId}
          role="listbox"
          className="absolute inset-x-0 top-full z-30 mt-1 max-h-72 overflow-y-auto rounded-xl border border-line bg-card py-1 shadow-lg"
        >
          {options.map((option, i) => (
            <li
              key={option.id}
              role="option"
              aria-selected={i === current}
              onMouseDown={(event) => {
                event.preventDefault();
                pick(option.id);
              }}
              onMouseEnter={() => setActive(i)}
              className={cn("cursor-pointer px-3 py-2", i === current && "bg-kv-l")}
            >
              <div className="font-semibold" data-nolang="">
                {option.label}
              </div>
              {option.sub && <div className="text-sm text-mute">{option.sub}</div>}
            </li>
          ))}
          {options.length === 0 && <li className="px-3 py-2 text-mute">{none ?? "مفيش نتيجة"}</li>}
          {footer && (
            <li role="presentation" className="border-t border-line px-3 py-2 text-sm text-mute">
              {footer}
            </li>
          )}
        </ul>
      )}
    </div>
  );
}
