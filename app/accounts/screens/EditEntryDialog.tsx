// "تعديل الحركة": every field of an entry; a change of quantity or price carries the amount
// along (quantity × price) while the entry has one.
import { useState } from "react";
import { followGoodsAmount, type EntryAmounts } from "../parties";
import type { Entry } from "../records";
import { readNumber } from "../values";
import { Button, Dialog, Field, NumberInput, TextInput } from "../../core/ui";
import type { EntryEdit } from "./useLedgerActions";

type NumberField = "db" | "cr" | "qi" | "qo" | "p";

type Draft = { d: string; t: string } & Record<NumberField, string>;

function draftOf(entry: Entry): Draft {
  const text = (n: number) => (n ? String(n) : "");
  return {
    d: entry.d,
    t: entry.t,
    db: text(entry.db),
    cr: text(entry.cr),
    qi: text(entry.qi),
    qo: text(entry.qo),
    p: text(entry.p),
  };
}

function amountsOf(draft: Draft): EntryAmounts {
  return {
    db: readNumber(draft.db),
    cr: readNumber(draft.cr),
    qi: readNumber(draft.qi),
    qo: readNumber(draft.qo),
    p: readNumber(draft.p),
  };
}

const NUMBER_FIELDS: readonly { key: NumberField; label: string }[] = [
  { key: "db", label: "مدين (عليه)" },
  { key: "cr", label: "دائن (له)" },
  { key: "qi", label: "بضائع وارد" },
  { key: "qo", label: "بضائع صادر" },
  { key: "p", label: "السعر (الإجمالي بيتحسب تلقائي)" },
];

export function EditEntryDialog({
  entry,
  onClose,
  onSave,
}: {
  entry: Entry;
  onClose: () => void;
  onSave: (edit: EntryEdit) => string;
}) {
  const [draft, setDraft] = useState(() => draftOf(entry));
  const change = (key: NumberField, value: string) => {
    const next = { ...draft, [key]: value };
    if (key === "db" || key === "cr") {
      setDraft(next);
      return;
    }
    const before = amountsOf(next);
    const after = followGoodsAmount(before, key);
    setDraft({
      ...next,
      db: after.db !== before.db ? String(after.db) : next.db,
      cr: after.cr !== before.cr ? String(after.cr) : next.cr,
    });
  };
  const save = () => {
    if (draft.t.trim() === "") return;
    if (onSave({ d: draft.d, t: draft.t, ...amountsOf(draft) }) === "") onClose();
  };
  return (
    <Dialog
      open
      onClose={onClose}
      title="تعديل الحركة"
      footer={
        <>
          <Button variant="primary" disabled={draft.t.trim() === ""} onClick={save}>
            حفظ التعديل
          </Button>
          <Button variant="ghost" onClick={onClose}>
            إلغاء
          </Button>
        </>
      }
    >
      <div className="grid grid-cols-2 gap-4" data-testid="edit-entry">
        <Field label="التاريخ">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              value={draft.d}
              onChange={(event) => setDraft({ ...draft, d: event.target.value })}
            />
          )}
        </Field>
        <Field label="البيان">
          {({ id }) => (
            <TextInput
              id={id}
              value={draft.t}
              onChange={(event) => setDraft({ ...draft, t: event.target.value })}
            />
          )}
        </Field>
        {NUMBER_FIELDS.map((field) => (
          <Field key={field.key} label={field.label}>
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid={`edit-${field.key}`}
                value={draft[field.key]}
                onChange={(event) => change(field.key, event.target.value)}
              />
            )}
          </Field>
        ))}
      </div>
    </Dialog>
  );
}
