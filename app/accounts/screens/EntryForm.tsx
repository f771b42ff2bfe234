// The new-entry form of the ledger: type, date, description, and quantity × price for goods
// or a typed amount for money. Stock items, the cash box and the due reminder join this form
// with the stock, cash and dues work; each brings its own control and posting step.
import { useState } from "react";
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

export function EntryForm({ party, onPost }: { party: Party; onPost: (entry: Entry) => string }) {
  const [draft, setDraft] = useState(() => freshDraft(party));
  const set = (change: Partial<Draft>) => setDraft((d) => ({ ...d, ...change }));
  const values = {
    type: draft.type,
    date: draft.date,
    text: draft.text,
    qty: readNumber(draft.qty),
    price: readNumber(draft.price),
    amount: readNumber(draft.amount),
  };
  const goods = isGoodsType(draft.type);
  const amount = entryFormAmount(values);
  const add = () => {
    if (!canAddEntry(values)) return;
    // A refused posting keeps everything typed; the message is in the toast.
    if (onPost(entryFromForm(values)) === "") setDraft(freshDraft(party));
  };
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
            <TextInput
              id={id}
              placeholder="وصف الحركة أو اسم الصنف"
              data-testid="entry-text"
              value={draft.text}
              onChange={(event) => set({ text: event.target.value })}
            />
          )}
        </Field>
      </div>
      {goods ? (
        <div className="grid grid-cols-2 gap-4 sm:max-w-md">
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
        </div>
      ) : (
        <Field label={`المبلغ (${currencySymbol(party.cur)})`} className="sm:max-w-xs">
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="entry-amount"
              value={draft.amount}
              onChange={(event) => set({ amount: event.target.value })}
            />
          )}
        </Field>
      )}
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl bg-page px-4 py-3">
        <span className="num font-semibold text-ink" data-testid="entry-amount-line">
          {amountLine(draft.type, amount, party.cur)}
        </span>
        <Button type="submit" variant="primary" disabled={!canAddEntry(values)}>
          إضافة الحركة
        </Button>
      </div>
    </form>
  );
}
