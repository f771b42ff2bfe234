// The customers screen's "delete all customers at once" section.
import { useState } from "react";
import { useRecordSet } from "../core/records/shared";
import { Button, Callout, Card, Field, TextInput, toast } from "../core/ui";
import { partiesSet } from "./access";
import {
  BACKUP_NOTICE,
  CONFIRM_BUTTON,
  CONFIRM_LABEL,
  CONFIRM_WORDS,
  NEEDS_PIN,
  SCOPE_TEXT,
  customerCounts,
  deleteAllCustomers,
  deletePinSet,
} from "./allCustomers";
import { registerSlotPanel } from "../core/shell/slots";
import { CUSTOMERS_BOTTOM } from "../accounts/screens/slots";

export function DeleteAllCustomers() {
  useRecordSet(partiesSet);
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState("");
  const pin = deletePinSet();
  const counts = customerCounts();

  const confirm = async () => {
    setBusy(true);
    const result = await deleteAllCustomers();
    setBusy(false);
    if (result.message) {
      setMessage(result.message);
      toast(result.message);
    }
    if (result.done) {
      setOpen(false);
      setTyped("");
    }
  };

  return (
    <Card title="حذف كل العملاء مرة واحدة">
      <div className="flex flex-col gap-3">
        {!pin && <Callout tone="warn">{NEEDS_PIN}</Callout>}
        <Button
          variant="danger"
          disabled={!pin || counts.customers === 0}
          onClick={() => setOpen(true)}
        >
          {`حذف كل العملاء (${counts.customers})...`}
        </Button>
        {open && pin && (
          <Callout tone="error">
            <div className="flex flex-col gap-2">
              <div>{`${counts.customers} عميل · ${counts.entries} حركة · ${counts.open} عميل رصيده مش صفر`}</div>
              <div>{SCOPE_TEXT}</div>
              <div>{BACKUP_NOTICE}</div>
              <Field label={CONFIRM_LABEL}>
                {(ids) => (
                  <TextInput id={ids.id} value={typed} onChange={(e) => setTyped(e.target.value)} />
                )}
              </Field>
              <Button
                variant="danger"
                disabled={busy || typed.trim() !== CONFIRM_WORDS}
                onClick={() => void confirm()}
              >
                {CONFIRM_BUTTON}
              </Button>
            </div>
          </Callout>
        )}
        {message && <p>{message}</p>}
      </div>
    </Card>
  );
}

registerSlotPanel(CUSTOMERS_BOTTOM, 1, DeleteAllCustomers);
