// The ledger entry form's cash box: a payment may go through a box of the party's currency,
// and the posting records it there too.
import { registerEntryPart, type EntryPartProps } from "../accounts/screens/entryParts";
import { Field, Select } from "../core/ui";
import { useBoxes } from "./useBoxes";
import { currentBoxes } from "./cashSet";

function EntryBoxPart({ party, draft, value, onChange }: EntryPartProps<string>) {
  const boxes = useBoxes().filter((box) => box.cur === party.cur);
  if (boxes.length === 0) return null;
  return (
    <Field label={draft.type === "pay" ? "استلمتها في حساب (اختياري)" : "دفعتها من حساب (اختياري)"}>
      {({ id }) => (
        <Select
          id={id}
          data-testid="entry-box"
          value={value}
          onChange={(event) => onChange(event.target.value)}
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
  );
}

registerEntryPart<string>({
  key: "box",
  rank: 2,
  place: "money",
  initial: "",
  Part: EntryBoxPart,
  extra: (boxId, { party, draft }) =>
    !draft.goods && currentBoxes().some((box) => box.cur === party.cur && box.id === boxId)
      ? { boxId }
      : {},
});
