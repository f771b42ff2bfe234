// The parts other folders add to the ledger's new-entry form: the stock item of a goods entry,
// the cash box of a payment, the appointment that makes a due. Each brings its control, its
// check and what it posts with the entry (through the entry add-ons of its own folder).
import type { ComponentType } from "react";
import type { EntryExtra } from "../entryAddOns";
import type { EntryType } from "../parties";
import type { Entry, Party } from "../records";

/** The form's own fields as a part sees them. */
export interface EntryDraftView {
  readonly type: EntryType;
  readonly goods: boolean;
  readonly text: string;
  readonly price: string;
  /** The entry's amount as typed or computed. */
  readonly amount: number;
}

export interface EntryPartProps<V> {
  readonly party: Party;
  readonly draft: EntryDraftView;
  readonly value: V;
  readonly onChange: (value: V) => void;
  /** Fills the form's own fields, as picking a stock item fills its price and text. */
  readonly fill: (change: { readonly text?: string; readonly price?: string }) => void;
}

export interface EntryPart<V> {
  readonly key: string;
  readonly rank: number;
  /** Beside quantity and price of a goods entry, beside the amount of money, or after both. */
  readonly place: "goods" | "money" | "after";
  readonly initial: V;
  readonly Part: ComponentType<EntryPartProps<V>>;
  /** Whether the entry may be added with this value. */
  readonly valid?: (value: V, draft: EntryDraftView) => boolean;
  /** The entry's text when none was typed (a stock item's name). */
  readonly text?: (value: V, draft: EntryDraftView) => string;
  /** What the part posts with the entry. */
  readonly extra: (
    value: V,
    context: { readonly party: Party; readonly entry: Entry; readonly draft: EntryDraftView },
  ) => EntryExtra;
}

/** The text input of the entry's description, with its props as the form passes them. */
export interface EntryTextInputProps {
  readonly id: string;
  readonly placeholder: string;
  readonly "data-testid": string;
  readonly value: string;
  readonly onChange: (text: string) => void;
}

let parts: readonly EntryPart<unknown>[] = [];
let textInput: ComponentType<EntryTextInputProps> | null = null;

export function registerEntryPart<V>(part: EntryPart<V>): void {
  if (parts.some((p) => p.key === part.key)) return;
  parts = [...parts, part as unknown as EntryPart<unknown>].sort((a, b) => a.rank - b.rank);
}

export function entryParts(): readonly EntryPart<unknown>[] {
  return parts;
}

/** A description input that suggests names (stock's item names); a plain input without one. */
export function registerEntryTextInput(input: ComponentType<EntryTextInputProps>): void {
  textInput = input;
}

export function entryTextInput(): ComponentType<EntryTextInputProps> | null {
  return textInput;
}
