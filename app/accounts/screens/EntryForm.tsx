// The new-entry form of the ledger: type, date, description, and quantity × price for goods
// or a typed amount for money. Stock items, the cash box and the due reminder join this form
// as parts registered by their own folders; each brings its own control and posting step.
import { createElement, useState } from "react";
import { todayDate } from "../dates";
import {
  canAddEntry,
  defaultEntryType,
  entryFormAmount,
  entryFromForm,
  isGoodsType,
} from "../parties";
import type { EntryType } from "../parties";
import { amountLine, entryTypes } from "../partyViews";
import type { Entry, Party } from "../records";
import { currencySymbol } from "../currency";
import { readNumber } from "../values";
import { Button, Field, NumberInput, Select, TextInput } from "../../core/ui";
import type { EntryExtra } from "../entryAddOns";
import {
  type EntryDraftView,
  type EntryPart,
  type EntryTextInputProps,
  entryParts,
  entryTextInput,
} from "./entryParts";

interface Draft {
  readonly type: EntryType;
  readonly date: string;
  readonly text: string;
  readonly qty: string;
  readonly price: string;
  readonly amount: string;
}

function freshDraft(party: Party): Draft {
  return {
    type: defaultEntryType(party),
    date: todayDate(),
    text: "",
    qty: "",
    price: "",
    amount: "",
  };
}

type PartValues = Readonly<Record<string, unknown>>;

function freshParts(): PartValues {
  return Object.fromEntries(entryParts().map((part) => [part.key, part.initial]));
}

function DescriptionInput(props: EntryTextInputProps) {
  const suggesting = entryTextInput();
  if (suggesting) return createElement(suggesting, props);
  const { onChange, ...rest } = props;
  return <TextInput {...rest} onChange={(event) => onChange(event.target.value)} />;
}

export function EntryForm({
  party,
  onPost,
}: {
  party: Party;
  onPost: (entry: Entry, extra: EntryExtra) => string;
}) {
  const [draft, setDraft] = useState(() => freshDraft(party));
  const [partValues, setPartValues] = useState(freshParts);
  const set = (change: Partial<Draft>) => setDraft((d) => ({ ...d, ...change }));
  const goods = isGoodsType(draft.type);
  const typed = {
    type: draft.type,
    date: draft.date,
    qty: readNumber(draft.qty),
    price: readNumber(draft.price),
    amount: readNumber(draft.amount),
  };
  const amount = entryFormAmount({ ...typed, text: draft.text });
  const view: EntryDraftView = {
    type: draft.type,
    goods,
    text: draft.text,
    price: draft.price,
    amount,
  };
  const parts = entryParts();
  const valueOf = (part: EntryPart<unknown>) =>
    part.key in partValues ? partValues[part.key] : part.initial;
  const fallbackText = parts.map((part) => part.text?.(valueOf(part), view) ?? "").find(Boolean);
  const values = { ...typed, text: draft.text.trim() ? draft.text : (fallbackText ?? "") };
  const canAdd =
    canAddEntry(values) && parts.every((part) => part.valid?.(valueOf(part), view) ?? true);
  const add = () => {
    if (!canAdd) return;
    // A refused posting keeps everything typed; the message is in the toast.
    const entry = entryFromForm(values);
    const extra = parts.reduce<EntryExtra>(
      (all, part) => ({ ...all, ...part.extra(valueOf(part), { party, entry, draft: view }) }),
      {},
    );
    if (onPost(entry, extra) === "") {
      setDraft(freshDraft(party));
      setPartValues(freshParts());
    }
  };
  const partsAt = (place: EntryPart<unknown>["place"]) =>
    parts
      .filter((part) => part.place === place)
      .map((part) => (
        <part.Part
          key={part.key}
          party={party}
          draft={view}
          value={valueOf(part)}
          onChange={(value) => setPartValues((v) => ({ ...v, [part.key]: value }))}
          fill={set}
        />
      ));
  return (
    <form
      className="flex flex-col gap-4"
      data-testid="entry-form"
      onSubmit={(event) => {
        event.preventDefault();
        add();
      }}
    >
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-[1.3fr_1fr_2fr]">
        <Field label="نوع الحركة">
          {({ id }) => (
            <Select
              id={id}
              data-testid="entry-type"
              value={draft.type}
              onChange={(event) => set({ type: event.target.value as EntryType })}
            >
              {entryTypes(party).map((option) => (
                <option key={option.type} value={option.type}>
                  {option.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label="التاريخ">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              placeholder="مثال 5/11"
              data-testid="entry-date"
              value={draft.date}
              onChange={(event) => set({ date: event.target.value })}
            />
          )}
        </Field>
        <Field label="البيان">
          {({ id }) => (
            <DescriptionInput
              id={id}
              placeholder="وصف الحركة أو اسم الصنف"
              data-testid="entry-text"
              value={draft.text}
              onChange={(text) => set({ text })}
            />
          )}
        </Field>
      </div>
      {goods ? (
        <div className="grid grid-cols-2 gap-4 sm:grid-cols-4">
          <Field label="الكمية">
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="entry-qty"
                value={draft.qty}
                onChange={(event) => set({ qty: event.target.value })}
              />
            )}
          </Field>
          <Field label="السعر">
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="entry-price"
                value={draft.price}
                onChange={(event) => set({ price: event.target.value })}
              />
            )}
          </Field>
          {partsAt("goods")}
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 sm:max-w-2xl">
          <Field label={`المبلغ (${currencySymbol(party.cur)})`}>
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="entry-amount"
                value={draft.amount}
                onChange={(event) => set({ amount: event.target.value })}
              />
            )}
          </Field>
          {partsAt("money")}
        </div>
      )}
      {partsAt("after")}
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl bg-page px-4 py-3">
        <span className="num font-semibold text-ink" data-testid="entry-amount-line">
          {amountLine(draft.type, amount, party.cur)}
        </span>
        <Button type="submit" variant="primary" disabled={!canAdd}>
          إضافة الحركة
        </Button>
      </div>
    </form>
  );
}
