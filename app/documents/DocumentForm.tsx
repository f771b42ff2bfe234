// The document editor's form: draws the editor's plain values and feeds typing back. Every
// rule (what shows, what saves, what is issued) lives in editor.ts.
import { useMemo, useState } from "react";
import { partiesSet } from "../accounts/partiesSet";
import { settingsSet } from "../accounts/useSettings";
import { can, useCurrentUser } from "../core/permissions";
import { useRecordSet } from "../core/records/shared";
import { Button, Callout, Card, Field, NumberInput, Select, TextInput, cn } from "../core/ui";
import { toast } from "../core/ui/toast";
import { round2, todayDate } from "../core/values";
import { itemsOf } from "../stock/items";
import { stockSet } from "../stock/stockSet";
import { cashSet } from "../money/cashSet";
import { editorContext } from "./context";
import {
  ADD_LINE,
  BLOCK_WARNING,
  DATE_LABEL,
  type DocForm,
  NEW_ITEM_NOTE,
  NOTE_LABEL,
  NO_BOX,
  NO_VAT,
  OVERRIDE_BUTTON,
  OWNER_NEEDED,
  RECIPIENT_EXAMPLE,
  RECIPIENT_LABEL,
  REMOVE_LINE,
  STOCK_PICKER,
  appointmentInput,
  draftOf,
  editorView,
  withLineField,
  withLineItem,
  withLineName,
  withNewLine,
  withPickedItem,
  withoutLine,
} from "./editor";
import { issueDocument } from "./post";
import type { DocumentRecord } from "./record";
import { APPOINTMENT_OFF, AppointmentWidget } from "../dues/appointment";

export interface DocumentFormProps {
  form: DocForm;
  onChange: (form: DocForm) => void;
  /** Called with the stored document; the caller shows it and clears the form. */
  onIssued: (doc: DocumentRecord) => void;
}

const NO_SECTION = "بدون قسم";

export function DocumentForm({ form, onChange, onIssued }: DocumentFormProps) {
  useCurrentUser();
  const slots = useRecordSet(partiesSet);
  const stock = useRecordSet(stockSet);
  const cash = useRecordSet(cashSet);
  const settings = useRecordSet(settingsSet);
  const mayParties = can("parties");
  const mayDel = can("del");
  const ctx = useMemo(
    () => editorContext({ slots, stock, cash, settings }, { parties: mayParties, del: mayDel }),
    [slots, stock, cash, settings, mayParties, mayDel],
  );
  const view = editorView(form, ctx);
  const [section, setSection] = useState("");
  const items = itemsOf(stock);
  const sections = [...new Set(items.map((item) => item.sec || NO_SECTION))];
  const listId = "doc-items-" + form.kind;
  const set = (patch: Partial<DocForm>) => onChange({ ...form, ...patch });

  const save = () => {
    const issue = draftOf(form, ctx, todayDate());
    if (!issue) return;
    const result = issueDocument(issue.draft, issue.boxId, issue.appointment);
    if (result.err) {
      toast(result.err);
      return;
    }
    onIssued(result.doc!);
  };

  const isItems = form.kind !== "rcpt" && form.kind !== "pay";
  return (
    <div className="flex flex-col gap-4" data-testid="doc-form">
      <Card className="flex flex-col gap-3 p-4">
        <h3 className="font-bold">{view.partySection}</h3>
        {view.noPartyText ? (
          <p data-testid="doc-no-party">{view.noPartyText}</p>
        ) : (
          <Select
            aria-label={view.partyPicker}
            data-testid="doc-party"
            value={form.pid || (view.expenseOption ? "-" : "")}
            onChange={(e) => {
              const pid = e.target.value === "-" ? "" : e.target.value;
              set({ pid, box: "", override: "", appointment: null });
            }}
          >
            {!view.expenseOption && (
              <option value="" disabled>
                {view.partyPicker}
              </option>
            )}
            {view.expenseOption && <option value="-">{view.expenseOption}</option>}
            {view.partyOptions.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </Select>
        )}
        {view.balanceLine && (
          <p className="text-sm text-mute" data-testid="doc-balance-now">
            {view.balanceLine}
          </p>
        )}
      </Card>

      {(view.showLines || !isItems) && (
        <Card className="flex flex-col gap-3 p-4">
          <h3 className="font-bold">{view.linesTitle}</h3>
          {isItems && (
            <>
              <datalist id={listId}>
                {items.map((item) => (
                  <option key={item.id} value={item.name} />
                ))}
              </datalist>
              {form.lines.map((line, i) => (
                <div key={i} className="grid gap-2 sm:grid-cols-3" data-testid="doc-line">
                  <Field label={"الصنف " + (i + 1)}>
                    {({ id }) => (
                      <TextInput
                        id={id}
                        list={listId}
                        data-testid="line-name"
                        value={line.n}
                        onChange={(e) => {
                          const typed = e.target.value;
                          const picked = items.find((item) => item.name === typed);
                          // A suggestion taken from the list arrives as the item's whole name.
                          onChange(
                            picked && !line.id
                              ? withLineItem(form, i, picked)
                              : withLineName(form, i, typed),
                          );
                        }}
                      />
                    )}
                  </Field>
                  <Field label="الكمية">
                    {({ id }) => (
                      <NumberInput
                        id={id}
                        data-testid="line-qty"
                        value={line.q}
                        onChange={(e) => onChange(withLineField(form, i, "q", e.target.value))}
                      />
                    )}
                  </Field>
                  <Field label="السعر">
                    {({ id }) => (
                      <NumberInput
                        id={id}
                        data-testid="line-price"
                        value={line.p}
                        onChange={(e) => onChange(withLineField(form, i, "p", e.target.value))}
                      />
                    )}
                  </Field>
                  <p className="text-sm text-mute sm:col-span-2">{view.lineTotals[i]}</p>
                  {form.lines.length > 1 && (
                    // Taking a line off an unsaved form deletes nothing stored: no PIN.
                    <button
                      type="button"
                      className="text-sm text-red-700 underline"
                      onClick={() => onChange(withoutLine(form, i))}
                    >
                      {REMOVE_LINE}
                    </button>
                  )}
                </div>
              ))}
              <Button
                variant="secondary"
                onClick={() => onChange(withNewLine(form))}
                data-testid="add-line"
              >
                {ADD_LINE}
              </Button>
              {items.length > 0 && (
                <div className="grid gap-2 sm:grid-cols-2">
                  <Select
                    aria-label={STOCK_PICKER}
                    value={section}
                    onChange={(e) => setSection(e.target.value)}
                  >
                    <option value="">{STOCK_PICKER}</option>
                    {sections.map((s) => (
                      <option key={s} value={s}>
                        {s}
                      </option>
                    ))}
                  </Select>
                  {section && (
                    <Select
                      aria-label="الصنف"
                      value=""
                      onChange={(e) => {
                        const item = items.find((x) => x.id === e.target.value);
                        if (item) onChange(withPickedItem(form, item));
                      }}
                    >
                      <option value="">الصنف</option>
                      {items
                        .filter((item) => (item.sec || NO_SECTION) === section)
                        .map((item) => (
                          <option key={item.id} value={item.id}>
                            {item.name}
                          </option>
                        ))}
                    </Select>
                  )}
                </div>
              )}
              {view.warehouseLabel && (
                <Field label={view.warehouseLabel}>
                  {({ id }) => (
                    <Select id={id} value={form.wh} onChange={(e) => set({ wh: e.target.value })}>
                      {ctx.warehouses.map((w) => (
                        <option key={w.id} value={w.id}>
                          {w.name}
                        </option>
                      ))}
                    </Select>
                  )}
                </Field>
              )}
              {view.hint.length > 0 && (
                <div className="text-sm" data-testid="doc-stock-hint">
                  <p className="font-semibold">{view.hintHeading}</p>
                  <ul>
                    {view.hint.map((entry, i) => (
                      <li key={i} className={cn(entry.negative && "text-red-700")}>
                        {entry.text}
                      </li>
                    ))}
                  </ul>
                </div>
              )}
              {(form.kind === "inv" ||
                form.kind === "pinv" ||
                form.kind === "sret" ||
                form.kind === "pret") && <p className="text-sm text-mute">{NEW_ITEM_NOTE}</p>}
            </>
          )}
          {view.showRecipient && (
            <Field label={RECIPIENT_LABEL}>
              {({ id }) => (
                <TextInput
                  id={id}
                  data-testid="doc-recipient"
                  placeholder={RECIPIENT_EXAMPLE}
                  value={form.recipient}
                  onChange={(e) => set({ recipient: e.target.value })}
                />
              )}
            </Field>
          )}
          {view.amountLabel && (
            <Field label={view.amountLabel}>
              {({ id }) => (
                <NumberInput
                  id={id}
                  data-testid="doc-amount"
                  value={form.amount}
                  onChange={(e) => set({ amount: e.target.value })}
                />
              )}
            </Field>
          )}
          <Field label={DATE_LABEL}>
            {({ id }) => (
              <TextInput
                id={id}
                data-testid="doc-date"
                value={form.date}
                onChange={(e) => set({ date: e.target.value })}
              />
            )}
          </Field>
          {view.discountLabel && (
            <Field label={view.discountLabel} error={view.discountError}>
              {({ id, describedBy, invalid }) => (
                <NumberInput
                  id={id}
                  aria-describedby={describedBy}
                  aria-invalid={invalid}
                  data-testid="doc-discount"
                  value={form.disc}
                  onChange={(e) => set({ disc: e.target.value })}
                />
              )}
            </Field>
          )}
          {view.vatLabel && (
            <Field label={view.vatLabel}>
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="doc-vat"
                  value={form.vat ? "on" : "off"}
                  onChange={(e) => set({ vat: e.target.value === "on" })}
                >
                  <option value="off">{NO_VAT}</option>
                  <option value="on">{view.vatOn}</option>
                </Select>
              )}
            </Field>
          )}
          {view.paidLabel && (
            <Field label={view.paidLabel}>
              {({ id }) => (
                <NumberInput
                  id={id}
                  data-testid="doc-paid"
                  value={form.paid}
                  onChange={(e) => set({ paid: e.target.value })}
                />
              )}
            </Field>
          )}
          {!isItems && (
            <Field label={NOTE_LABEL}>
              {({ id }) => (
                <TextInput
                  id={id}
                  data-testid="doc-note"
                  value={form.note}
                  onChange={(e) => set({ note: e.target.value })}
                />
              )}
            </Field>
          )}
          {view.boxLabel && (
            <Field label={view.boxLabel}>
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="doc-box"
                  value={form.box}
                  onChange={(e) => set({ box: e.target.value })}
                >
                  <option value="">{view.boxRequired ? "" : NO_BOX}</option>
                  {view.boxOptions.map((b) => (
                    <option key={b.id} value={b.id}>
                      {b.name}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
          )}
          {view.noBoxText && <p data-testid="doc-no-box">{view.noBoxText}</p>}
          {view.showAppointment && (
            <AppointmentWidget
              value={form.appointment?.widget ?? APPOINTMENT_OFF}
              onChange={(widget) => set({ appointment: appointmentInput(widget) })}
              defaultAmount={round2(view.total - view.paid)}
              partyPhone={view.party?.ph}
              dir={form.kind === "pinv" ? "out" : "in"}
              cur={view.cur}
            />
          )}
        </Card>
      )}

      {view.blocked && (
        <div data-testid="doc-block">
          <Callout tone="warn" title={view.blockMessage}>
            <p>{BLOCK_WARNING}</p>
            {ctx.mayOverride ? (
              <Button variant="danger" onClick={() => set({ override: view.blockMessage })}>
                {OVERRIDE_BUTTON}
              </Button>
            ) : (
              <p>{OWNER_NEEDED}</p>
            )}
          </Callout>
        </div>
      )}

      {view.panel.length > 0 && (
        <Card className="p-4">
          <dl className="grid grid-cols-2 gap-1" data-testid="doc-panel">
            {view.panel.map((row) => (
              <div key={row.label} className="contents" data-testid="panel-row">
                <dt>{row.label}</dt>
                <dd className="num text-left font-semibold">{row.value}</dd>
              </div>
            ))}
          </dl>
        </Card>
      )}
      {view.note && <p className="text-sm text-mute">{view.note}</p>}
      <Button disabled={!view.canSave} onClick={save} data-testid="doc-save">
        {view.saveCaption}
      </Button>
    </div>
  );
}
