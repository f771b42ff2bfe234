// The item-name field of the forms that name goods (ledger entries, documents, the cashier):
// a text box with a list of suggestions under it. Drug names, when switched on, come 150 ms
// after the last keystroke, since the catalogue is large and loads on first need.
import { useEffect, useMemo, useRef, useState, type InputHTMLAttributes } from "react";
import { useRecordSet } from "../core/records/shared";
import { TextInput, cn } from "../core/ui";
import { nameKey } from "../core/values";
import {
  DRUGS_FAILED,
  DRUGS_NOTE,
  DRUG_PREFIX,
  drugSuggestions,
  drugsEnabled,
  loadDrugs,
} from "./drugs";
import { itemsOf } from "./items";
import { type NameSuggestion, nameSuggestions } from "./itemNames";
import { catalogue, catalogueNames, useUserSections } from "./sections";
import { stockSet } from "./stockSet";

const NONE: readonly never[] = [];

/** The catalogue names as the user's sections make them, kept while those stay the same. */
export function useCatalogueNames() {
  const user = useUserSections();
  return useMemo(() => catalogueNames(catalogue(user)), [user]);
}

export interface ItemNameFieldProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange"
> {
  value: string;
  onChange: (text: string) => void;
  /** A chosen suggestion; without it the name alone is taken. */
  onPick?: (suggestion: NameSuggestion) => void;
  /** Further names of the caller, offered after the stock items. */
  extras?: readonly string[];
  /** False where the form lists the existing items itself (the new-item form). */
  withItems?: boolean;
}

export function ItemNameField({
  value,
  onChange,
  onPick,
  extras,
  withItems = true,
  className,
  ...input
}: ItemNameFieldProps) {
  const stock = itemsOf(useRecordSet(stockSet));
  const items = withItems ? stock : NONE;
  const names = useCatalogueNames();
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const [drugs, setDrugs] = useState<{ q: string; rows: NameSuggestion[]; failed: boolean }>({
    q: "",
    rows: [],
    failed: false,
  });
  const list = useMemo(
    () => nameSuggestions(items, value, extras, names),
    [items, value, extras, names],
  );
  const query = value.trim();
  const wantDrugs = open && query.length >= 2 && drugsEnabled();
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  useEffect(() => {
    if (!wantDrugs) return;
    const timer = setTimeout(() => {
      void loadDrugs().then((cat) => {
        if (!live.current) return;
        if (!cat) return setDrugs({ q: query, rows: [], failed: true });
        const rows = drugSuggestions(cat, query).map<NameSuggestion>((d) => ({
          kind: "drug",
          name: d.name,
          info: DRUG_PREFIX + d.info,
        }));
        setDrugs({ q: query, rows, failed: false });
      });
    }, 150);
    return () => clearTimeout(timer);
  }, [wantDrugs, query]);
  const offered = new Set(list.map((s) => nameKey(s.name)));
  const drugRows =
    wantDrugs && drugs.q === query ? drugs.rows.filter((d) => !offered.has(nameKey(d.name))) : [];
  const all = [...list, ...drugRows];
  const choose = (suggestion: NameSuggestion) => {
    if (onPick) onPick(suggestion);
    else onChange(suggestion.name);
    setOpen(false);
    setActive(-1);
  };
  const showFailed = wantDrugs && drugs.q === query && drugs.failed;
  return (
    <div className="relative">
      <TextInput
        {...input}
        autoComplete="off"
        className={className}
        value={value}
        onChange={(event) => {
          onChange(event.target.value);
          setOpen(true);
          setActive(-1);
        }}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onKeyDown={(event) => {
          if (!open || !all.length) return;
          if (event.key === "ArrowDown" || event.key === "ArrowUp") {
            event.preventDefault();
            const step = event.key === "ArrowDown" ? 1 : -1;
            setActive((a) => (a + step + all.length) % all.length);
          } else if (event.key === "Enter" && active >= 0 && all[active]) {
            event.preventDefault();
            choose(all[active]!);
          } else if (event.key === "Escape") {
            // The list closes first; a second Escape goes to the screen.
            event.stopPropagation();
            setOpen(false);
          }
        }}
      />
      {open && (all.length > 0 || showFailed) && (
        <ul
          role="listbox"
          data-testid="name-suggestions"
          className="absolute inset-x-0 top-full z-20 mt-1 max-h-80 overflow-y-auto rounded-lg border border-line bg-card py-1 shadow-lg"
          // Keeps the focus in the text box, so a click chooses before the list closes.
          onMouseDown={(event) => event.preventDefault()}
        >
          {all.map((s, i) => (
            <li key={s.kind + s.name}>
              {s.kind === "drug" && i === list.length && (
                <p className="px-3 py-1 text-xs text-mute">{DRUGS_NOTE}</p>
              )}
              <button
                type="button"
                role="option"
                aria-selected={i === active}
                data-suggestion={s.kind}
                className={cn(
                  "flex w-full flex-col items-start px-3 py-1.5 text-start hover:bg-kv-l/40",
                  i === active && "bg-kv-l/60",
                )}
                onClick={() => choose(s)}
              >
                <span className="font-semibold" data-nolang="">
                  {s.name}
                </span>
                {s.info && <span className="text-xs text-mute">{s.info}</span>}
              </button>
            </li>
          ))}
          {showFailed && <li className="px-3 py-1 text-xs text-red-700">{DRUGS_FAILED}</li>}
        </ul>
      )}
    </div>
  );
}
