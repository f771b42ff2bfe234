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
import { useRecordSet } from "../../core/records/shared";
import { itemsOf } from "../../stock/items";
import { stockSet } from "../../stock/stockSet";
import { ItemNameField } from "../../stock/ItemNameField";
import type { EntryExtra, EntryItem } from "../ledgerPostings";
import { readBoxes } from "../../money/cash";
import { cashSet } from "../../money/cashSet";
import {
  APPOINTMENT_OFF,
  AppointmentWidget,
  appointmentDue,
  appointmentValid,
} from "../../dues/appointment";

interface Draft {
  readonly type: EntryType;
  readonly date: string;
  readonly text: string;
  readonly qty: string;
  readonly price: string;
  readonly amount: string;
  /** The picked stock item's id, or "". */
  readonly item: string;
  /** A new item's name, opened in stock by the posting. */
  readonly newItem: string;
  /** The cash box a payment went through; "" for none. */
  readonly box: string;
}

function freshDraft(party: Party): Draft {
  return {
    type: defaultEntryType(party),
    date: todayDate(),
    text: "",
    qty: "",
    price: "",
    amount: "",
    item: "",
    newItem: "",
    box: "",
  };
}

export function EntryForm({
  party,
  onPost,
}: {
  party: Party;
  onPost: (entry: Entry, extra: EntryExtra) => string;
}) {
  const [draft, setDraft] = useState(() => freshDraft(party));
  const [appointment, setAppointment] = useState(APPOINTMENT_OFF);
  const boxes = readBoxes(useRecordSet(cashSet)).filter((box) => box.cur === party.cur);
  const set = (change: Partial<Draft>) => setDraft((d) => ({ ...d, ...change }));
  const items = itemsOf(useRecordSet(stockSet));
  const picked = draft.item ? items.find((item) => item.id === draft.item) : undefined;
  const pick = (id: string) => {
    const item = items.find((i) => i.id === id);
    setDraft((d) => ({
      ...d,
      item: id,
      newItem: id ? "" : d.newItem,
      // A sale takes the item's selling price when none was typed; the text defaults to its name.
      price: item?.sp && d.type === "sale" && !d.price.trim() ? String(item.sp) : d.price,
      text: item && !d.text.trim() ? item.name : d.text,
    }));
  };
  const stockItem: EntryItem | undefined = picked
    ? { id: picked.id, name: picked.name }
    : draft.newItem.trim()
      ? { name: draft.newItem.trim() }
      : undefined;
  const values = {
    type: draft.type,
    date: draft.date,
    text: draft.text.trim() ? draft.text : (stockItem?.name ?? ""),
    qty: readNumber(draft.qty),
    price: readNumber(draft.price),
    amount: readNumber(draft.amount),
  };
  const goods = isGoodsType(draft.type);
  const amount = entryFormAmount(values);
  const canAdd = canAddEntry(values) && (!goods || appointmentValid(appointment));
  const add = () => {
    if (!canAdd) return;
    // A refused posting keeps everything typed; the message is in the toast.
    const entry = entryFromForm(values);
    const boxId = !goods && boxes.some((box) => box.id === draft.box) ? draft.box : "";
    const due = goods
      ? appointmentDue(appointment, {
          party: party.id,
          dir: entry.db > 0 ? "in" : "out",
          amt: amount,
          cur: party.cur,
          note: "عن حركة: " + entry.t,
          ref: entry.id,
        })
      : null;
    const extra = {
      item: goods ? stockItem : undefined,
      boxId,
      ...(due ? { due, phone: appointment.phone } : {}),
    };
    if (onPost(entry, extra) === "") {
      setDraft(freshDraft(party));
      setAppointment(APPOINTMENT_OFF);
    }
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
            <ItemNameField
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
          <Field
            label={
              draft.type === "sale"
                ? "الصنف (يتخصم من المخزن تلقائيا)"
                : "الصنف (يتضاف للمخزن تلقائيا)"
            }
          >
            {({ id }) => (
              <Select
                id={id}
                data-testid="entry-item"
                value={draft.item}
                onChange={(event) => pick(event.target.value)}
              >
                <option value="">بدون صنف</option>
                {items.map((item) => (
                  <option key={item.id} value={item.id} data-nolang="">
                    {item.name}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <Field label="أو اسم صنف جديد (يتفتح في المخزن تلقائيا)">
            {({ id }) => (
              <ItemNameField
                id={id}
                data-testid="entry-new-item"
                value={draft.newItem}
                onChange={(newItem) => set({ newItem, item: "" })}
                onPick={(s) => (s.item ? pick(s.item.id) : set({ newItem: s.name, item: "" }))}
              />
            )}
          </Field>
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
          {boxes.length > 0 && (
            <Field
              label={
                draft.type === "pay" ? "استلمتها في حساب (اختياري)" : "دفعتها من حساب (اختياري)"
              }
            >
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="entry-box"
                  value={draft.box}
                  onChange={(event) => set({ box: event.target.value })}
                >
                  <option value="">بدون تسجيل بالخزينة</option>
                  {boxes.map((box) => (
                    <option key={box.id} value={box.id} data-nolang="">
                      {box.name}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
          )}
        </div>
      )}
      {goods && (
        <AppointmentWidget
          value={appointment}
          onChange={setAppointment}
          defaultAmount={amount}
          partyPhone={party.ph}
          dir={draft.type === "sale" ? "in" : "out"}
          cur={party.cur}
        />
      )}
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
