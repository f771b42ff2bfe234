// The audit screen "aud": every deletion and cancellation with its reason, newest first.
// Read only: it offers no way to change or delete a record.
import { useMemo, useState } from "react";
import { registerScreen } from "../shell/screens";
import { Button } from "../ui/Button";
import { TextInput } from "../ui/Field";
import { Chip } from "./Chip";
import { useAuditRecords } from "./hooks";
import {
  AUDIT_CHIPS,
  AUDIT_FIRST_PAGE,
  AUDIT_MORE_PAGE,
  AUDIT_TEXTS as T,
  auditCardLine,
  auditNote,
  filterAudits,
  resultHeading,
} from "./view";
import { registerScreenPlaces } from "../search/screenSearch";

export function AuditScreen() {
  const audits = useAuditRecords();
  const [kind, setKind] = useState("");
  const [text, setText] = useState("");
  const [shown, setShown] = useState(AUDIT_FIRST_PAGE);
  const filtered = useMemo(() => filterAudits(audits, kind, text), [audits, kind, text]);

  return (
    <div className="flex flex-col gap-5" data-testid="audit-screen">
      <p className="rounded-xl border border-kv/25 bg-kv-l px-4 py-3 leading-7">
        {auditNote(audits.length)}
      </p>
      <section className="flex flex-col gap-3 rounded-2xl border border-line bg-card p-4">
        <TextInput
          type="search"
          value={text}
          placeholder={T.search}
          aria-label={T.search}
          onChange={(event) => {
            setText(event.target.value);
            setShown(AUDIT_FIRST_PAGE);
          }}
        />
        <div className="flex flex-wrap gap-2">
          {AUDIT_CHIPS.map((chip) => (
            <Chip
              key={chip.kind}
              label={chip.label}
              active={kind === chip.kind}
              onClick={() => {
                setKind(chip.kind);
                setShown(AUDIT_FIRST_PAGE);
              }}
            />
          ))}
        </div>
      </section>
      <section className="flex flex-col gap-3">
        <h2 className="text-lg font-bold">{resultHeading(filtered.length)}</h2>
        {filtered.length === 0 ? (
          <p className="rounded-xl border border-dashed border-line px-4 py-6 text-center text-mute">
            {T.empty}
          </p>
        ) : (
          filtered.slice(0, shown).map((r) => (
            <article
              key={r.id}
              className="flex flex-col gap-1 rounded-xl border border-line bg-card px-4 py-3"
              data-testid="audit-card"
            >
              <span dir="auto" className="font-semibold break-words text-ink" data-nolang="">
                {r.what}
              </span>
              <span className="text-xs text-mute">{auditCardLine(r)}</span>
              <span className="text-sm text-ink">
                {T.reason}
                <span data-nolang="">{r.why}</span>
              </span>
            </article>
          ))
        )}
        {filtered.length > shown && (
          <Button
            className="self-center"
            onClick={() => setShown((count) => count + AUDIT_MORE_PAGE)}
          >
            {T.more}
          </Button>
        )}
      </section>
    </div>
  );
}

registerScreen("aud", AuditScreen);
registerScreenPlaces("aud", { keywords: "حذف إلغاء سجل" });
