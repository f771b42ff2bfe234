// "المصروفات": pay an expense out of a box with its category, and the summary of every
// categorised outflow by currency and category, for all months or one.
import { useState } from "react";
import { currencyName, currencySymbol } from "../accounts/currency";
import { useCurrentUser } from "../core/permissions";
import { registerScreen } from "../core/shell/screens";
import { Button, Callout, Card, Field, NumberInput, Select, TextInput, toast } from "../core/ui";
import { moneyText, readNumber, recordId, todayDate } from "../core/values";
import { EXPENSE_CATEGORIES } from "./cash";
import { MONTHS, expenseSummary } from "./cashReports";
import { recordExpense } from "./cashSet";
import { useBoxes } from "./useBoxes";
import { place, registerScreenPlaces } from "../core/search/screenSearch";

export function ExpensesScreen() {
  useCurrentUser();
  const boxes = useBoxes();
  const [amount, setAmount] = useState("");
  const [cat, setCat] = useState<string>(EXPENSE_CATEGORIES[0]);
  const [text, setText] = useState("");
  const [boxId, setBoxId] = useState("");
  const [month, setMonth] = useState(0);
  if (!boxes.length) {
    return (
      <Callout>
        {"لسه ما فيش خزينة أو بنك. افتح " +
          '"الخزينة والبنوك"' +
          " وأضف واحدة الأول، وبعدها سجّل المصروفات من هنا."}
      </Callout>
    );
  }
  const box = boxes.find((b) => b.id === boxId) ?? boxes[0]!;
  const value = readNumber(amount);
  const save = () => {
    if (!(value > 0)) return;
    const entry = {
      id: recordId("e"),
      d: todayDate(),
      t: text.trim() || cat,
      inn: 0,
      out: value,
      cat,
    };
    const err = recordExpense(box.id, entry);
    if (err) return toast(err);
    toast(
      "اتسجل مصروف " +
        moneyText(value) +
        " " +
        currencySymbol(box.cur) +
        " (" +
        cat +
        ") من " +
        box.name +
        ".",
    );
    setAmount("");
    setText("");
  };
  const summary = expenseSummary(boxes, month);
  return (
    <div className="flex flex-col gap-4" data-testid="expenses">
      <Card title="المصروفات">
        <form
          className="grid grid-cols-1 gap-3 sm:grid-cols-4"
          onSubmit={(event) => {
            event.preventDefault();
            save();
          }}
        >
          <Field label="المبلغ">
            {({ id }) => (
              <NumberInput
                id={id}
                data-testid="expense-amount"
                value={amount}
                onChange={(e) => setAmount(e.target.value)}
              />
            )}
          </Field>
          <Field label="التصنيف">
            {({ id }) => (
              <Select id={id} value={cat} onChange={(e) => setCat(e.target.value)}>
                {EXPENSE_CATEGORIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <Field label="بيان (اختياري)">
            {({ id }) => (
              <TextInput
                id={id}
                placeholder="مثال: إيجار شهر 11"
                value={text}
                onChange={(e) => setText(e.target.value)}
              />
            )}
          </Field>
          <Field label="من حساب">
            {({ id }) => (
              <Select id={id} value={box.id} onChange={(e) => setBoxId(e.target.value)}>
                {boxes.map((b) => (
                  <option key={b.id} value={b.id} data-nolang="">
                    {b.name}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <div>
            <Button type="submit" variant="primary" disabled={!(value > 0)}>
              سجّل المصروف
            </Button>
          </div>
        </form>
      </Card>
      <Card title="ملخص المصروفات">
        <div className="flex flex-col gap-3">
          <Select
            aria-label="الشهر"
            className="max-w-xs"
            value={month}
            onChange={(e) => setMonth(Number(e.target.value))}
          >
            <option value={0}>الكل</option>
            {MONTHS.map((m, i) => (
              <option key={m} value={i + 1}>
                {m}
              </option>
            ))}
          </Select>
          <ul className="num" data-testid="expense-totals">
            {summary.totals.map((t) => (
              <li key={t.cur} className="font-bold">
                {currencyName(t.cur)}: {moneyText(t.total)} {currencySymbol(t.cur)}
              </li>
            ))}
          </ul>
          <ul className="num">
            {summary.byCategory.map((c) => (
              <li key={c.cur + c.cat}>
                {c.cat}: {moneyText(c.total)} {currencySymbol(c.cur)}
              </li>
            ))}
          </ul>
          <ul className="num text-sm text-mute">
            {summary.recent.map(({ box: b, entry }) => (
              <li key={b.id + entry.id}>
                {entry.d} · <span data-nolang="">{entry.t}</span> ·{" "}
                <span data-nolang="">{b.name}</span> · {moneyText(entry.out)}{" "}
                {currencySymbol(b.cur)}
              </li>
            ))}
          </ul>
        </div>
      </Card>
    </div>
  );
}

registerScreen("exp", ExpensesScreen);
registerScreenPlaces("exp", {
  keywords: "مصاريف مصروف",
  rows: [place("ملخص المصروفات", "مصاريف تقرير", "exp", "ملخص المصروفات", "المصروفات")],
});
