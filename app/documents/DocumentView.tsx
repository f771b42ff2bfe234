// A shown document: its paper and ways out, the conversion, "رجوع" and the delete control.
// While it is shown the shell's back action closes it.
import { useState } from "react";
import { useDeletion } from "../core/activity/DeletionPrompt";
import { can, useCurrentUser } from "../core/permissions";
import { Button, Callout, useBackEntry } from "../core/ui";
import { conversionOf } from "./editor";
import { DocumentPaper, DocumentShareActions } from "./look";
import { documentDeletion } from "./post";
import { type DocKind, type DocumentRecord, KINDS } from "./record";

export const BACK = "رجوع";

/** The delete control's caption. */
export function deleteCaption(doc: Pick<DocumentRecord, "kind">): string {
  const title = KINDS[doc.kind].title;
  return doc.kind === "qt" ? "حذف " + title : "حذف " + title + " (يلغي القيد من الحساب)";
}

/** What pressing delete warns of. */
export function deleteWarning(doc: Pick<DocumentRecord, "kind">): string {
  return doc.kind === "qt" ? "هيتحذف عرض السعر بس." : "هيتحذف من الحساب كمان.";
}

export interface DocumentViewProps {
  doc: DocumentRecord;
  onBack: () => void;
  onConvert: (doc: DocumentRecord, kind: DocKind) => void;
}

export function DocumentView({ doc, onBack, onConvert }: DocumentViewProps) {
  useCurrentUser();
  useBackEntry(true, onBack);
  const { ask, prompt } = useDeletion();
  const [asking, setAsking] = useState(false);
  const conversion = conversionOf(doc);
  const canSeeBalance = can("parties");
  const remove = () => {
    setAsking(true);
    void ask(documentDeletion(doc)).then((result) => {
      setAsking(false);
      if (result.done) onBack();
    });
  };
  return (
    <div className="flex flex-col gap-4" data-testid="doc-view">
      <DocumentPaper doc={doc} canSeeBalance={canSeeBalance} />
      <div className="flex flex-wrap gap-2 print:hidden">
        <DocumentShareActions doc={doc} canSeeBalance={canSeeBalance} />
        {conversion && (
          <Button data-testid="doc-convert" onClick={() => onConvert(doc, conversion.kind)}>
            {conversion.label}
          </Button>
        )}
        <Button variant="secondary" data-testid="doc-back" onClick={onBack}>
          {BACK}
        </Button>
        {can("del") && (
          // The deletion flow asks for the PIN itself; a guarded button would ask twice.
          <button
            type="button"
            data-testid="doc-delete"
            onClick={remove}
            className="inline-flex h-10 items-center justify-center rounded-lg bg-red-700 px-4 font-semibold text-white"
          >
            {deleteCaption(doc)}
          </button>
        )}
      </div>
      {asking && (
        <div data-testid="doc-delete-warning">
          <Callout tone="warn">{deleteWarning(doc)}</Callout>
        </div>
      )}
      {prompt}
    </div>
  );
}
