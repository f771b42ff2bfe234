// "موعد التحصيل التلقائي": the payment terms above the balances report. The general term,
// and per customer a term of its own or a collection date typed by hand.
import { useState } from "react";
import { allParties, customersOf } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { defaultTermAgreed } from "../accounts/reliability";
import type { Party } from "../accounts/records";
import { useRecordSet } from "../core/records/shared";
import { Button, Card, Field, TextInput, toast } from "../core/ui";
import { searchKey } from "../core/values";
import { type CollTerms, withPartyTerm, withReportDefault, withTypedDate } from "./collection";
import { changeTerms } from "./duesSet";
import { useTerms } from "./ReminderCard";
import { registerSlotPanel } from "../core/shell/slots";
import { REPORTS_BALANCES } from "../accounts/screens/slots";

function write(change: (ct: CollTerms) => CollTerms): void {
  toast(changeTerms(change));
}

function CustomerTerms({ party, ct }: { party: Party; ct: CollTerms }) {
  const [term, setTerm] = useState(String(ct.per?.[party.id] ?? ""));
  const [date, setDate] = useState(ct.ov?.[party.id] ?? "");
  return (
    <li className="grid grid-cols-1 items-end gap-2 sm:grid-cols-[2fr_1fr_1fr]">
      <span className="font-semibold" data-nolang="">
        {party.name}
      </span>
      <Field label="مدة (أيام)">
        {({ id }) => (
          <TextInput
            id={id}
            inputMode="numeric"
            value={term}
            onChange={(e) => setTerm(e.target.value)}
            onBlur={() => write((c) => withPartyTerm(c, party.id, term))}
          />
        )}
      </Field>
      <Field label="موعد بإيدك">
        {({ id }) => (
          <TextInput
            id={id}
            dir="ltr"
            className="text-right"
            placeholder="مثال 5/12/2026"
            value={date}
            onChange={(e) => setDate(e.target.value)}
            onBlur={() => write((c) => withTypedDate(c, party.id, date))}
          />
        )}
      </Field>
    </li>
  );
}

export function TermsPanel() {
  const { ct } = useTerms();
  const customers = customersOf(allParties(useRecordSet(partiesSet)));
  const [def, setDef] = useState(defaultTermAgreed(ct) ? String(ct.def ?? "") : "");
  const [query, setQuery] = useState("");
  const key = searchKey(query);
  const found = key ? customers.filter((p) => searchKey(p.name).includes(key)).slice(0, 6) : [];
  return (
    <Card title="موعد التحصيل التلقائي" className="print:hidden">
      <div className="flex flex-col gap-3" data-testid="terms-panel">
        <form
          className="flex items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            write((c) => withReportDefault(c, def));
          }}
        >
          <Field label="مدة التحصيل لكل العملاء (أيام)">
            {({ id }) => (
              <TextInput
                id={id}
                inputMode="numeric"
                data-testid="terms-default"
                value={def}
                onChange={(e) => setDef(e.target.value)}
              />
            )}
          </Field>
          <Button type="submit" data-testid="terms-default-save">
            حفظ
          </Button>
        </form>
        <Field label="بحث عن عميل">
          {({ id }) => (
            <TextInput id={id} value={query} onChange={(e) => setQuery(e.target.value)} />
          )}
        </Field>
        {found.length > 0 && (
          <ul className="flex flex-col gap-3">
            {found.map((p) => (
              <CustomerTerms key={p.id} party={p} ct={ct} />
            ))}
          </ul>
        )}
      </div>
    </Card>
  );
}

registerSlotPanel(REPORTS_BALANCES, 1, TermsPanel);
