// The party picker every form uses: a plain list for a few parties, else a search over name
// and phone with at most eight matches and their balances.
import { useState } from "react";
import type { Party } from "../records";
import {
  PICKER_PLACEHOLDER,
  enterChoice,
  moreMatchesText,
  pickerView,
  type PickerEntry,
} from "../partyViews";
import { PartyPicker, Select } from "../../core/ui";

export interface PartyChooserProps {
  /** The parties offered (already limited to a kind where the form needs it). */
  parties: readonly Party[];
  /** The chosen party, shown in the plain list. */
  value?: string;
  onPick: (id: string) => void;
  label?: string;
  className?: string;
}

function optionText(option: PickerEntry): string {
  return `${option.label} — ${option.balance}`;
}

export function PartyChooser({ parties, value = "", onPick, label, className }: PartyChooserProps) {
  const [query, setQuery] = useState("");
  const view = pickerView(parties, query);
  if (view.mode === "list") {
    return (
      <Select
        aria-label={label ?? "اختر الحساب"}
        className={className}
        value={value}
        data-testid="party-list"
        onChange={(event) => {
          if (event.target.value) onPick(event.target.value);
        }}
      >
        <option value="">{label ?? "اختر الحساب"}</option>
        {view.options.map((option) => (
          <option key={option.id} value={option.id} data-nolang="">
            {optionText(option)}
          </option>
        ))}
      </Select>
    );
  }
  const pick = (id: string) => {
    setQuery("");
    onPick(id);
  };
  return (
    <PartyPicker
      className={className}
      query={query}
      onQuery={setQuery}
      placeholder={PICKER_PLACEHOLDER}
      options={view.options.map((option) => ({
        id: option.id,
        label: option.label,
        sub: option.balance,
      }))}
      onPick={pick}
      onEnter={() => {
        const only = enterChoice(view);
        if (only) pick(only);
      }}
      footer={view.more > 0 ? moreMatchesText(view.more) : undefined}
    />
  );
}
