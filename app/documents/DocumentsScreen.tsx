// The documents screen: the chooser of modes, the editor of the chosen kind, the register,
// and the document shown after saving or opening. The treasury's vouchers tab draws the same
// screen restricted to its modes.
import { useEffect, useState } from "react";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import { cn } from "../core/ui";
import { todayDate } from "../core/values";
import { DocumentForm } from "./DocumentForm";
import { DocumentView } from "./DocumentView";
import { docsSet, readDocs } from "./docsSet";
import { CHOOSER_LABEL, type DocForm, MODES, convertedForm, emptyForm } from "./editor";
import { DocumentRegister } from "./look";
import type { DocKind, DocumentRecord } from "./record";
import { type DocsMode, onDocsRequest, takeDocsRequest } from "./route";
import { place, registerScreenPlaces } from "../core/search/screenSearch";

export const ALL_MODES: readonly DocsMode[] = MODES.map((mode) => mode.id);
export const VOUCHER_MODES: readonly DocsMode[] = ["rcpt", "pay", "list"];

export interface DocumentsProps {
  /** The modes offered; the first one is the fallback. */
  modes?: readonly DocsMode[];
}

export function Documents({ modes = ALL_MODES }: DocumentsProps) {
  const [mode, setMode] = useState<DocsMode>(modes[0]!);
  const [forms, setForms] = useState<Partial<Record<DocKind, DocForm>>>({});
  const [shownId, setShownId] = useState("");
  const docs = readDocs(useRecordSet(docsSet));
  const current = modes.includes(mode) ? mode : modes[0]!;

  useEffect(() => {
    const take = () => {
      const request = takeDocsRequest();
      if (!request) return;
      if (request.mode && modes.includes(request.mode)) setMode(request.mode);
      setShownId(request.docId ?? "");
    };
    take();
    return onDocsRequest(take);
  }, [modes]);

  const shown = shownId ? docs.find((doc) => doc.id === shownId) : undefined;
  const formOf = (kind: DocKind) => forms[kind] ?? emptyForm(kind, todayDate());
  const setForm = (kind: DocKind, form: DocForm | undefined) =>
    setForms((all) => ({ ...all, [kind]: form }));
  const convert = (doc: DocumentRecord, kind: DocKind) => {
    setForm(kind, convertedForm(doc, kind, todayDate()));
    setShownId("");
    setMode(kind);
  };

  return (
    <div className="flex flex-col gap-4" data-testid="docs-screen">
      {shown ? (
        <DocumentView doc={shown} onBack={() => setShownId("")} onConvert={convert} />
      ) : (
        <>
          <div
            className="flex flex-wrap gap-2 print:hidden"
            role="tablist"
            aria-label={CHOOSER_LABEL}
            data-testid="docs-chooser"
          >
            <span className="self-center font-semibold">{CHOOSER_LABEL}</span>
            {MODES.filter((m) => modes.includes(m.id)).map((m) => (
              <button
                key={m.id}
                type="button"
                role="tab"
                aria-selected={m.id === current}
                data-testid={"docs-mode-" + m.id}
                onClick={() => setMode(m.id)}
                className={cn(
                  "rounded-lg px-3 py-2 font-semibold",
                  m.id === current ? "bg-kv text-white" : "bg-card text-ink",
                )}
              >
                {m.label}
              </button>
            ))}
          </div>
          {current === "list" ? (
            <DocumentRegister onOpen={(doc) => setShownId(doc.id)} />
          ) : (
            <DocumentForm
              key={current}
              form={formOf(current)}
              onChange={(form) => setForm(current, form)}
              onIssued={(doc) => {
                setForm(current, undefined);
                setShownId(doc.id);
              }}
            />
          )}
        </>
      )}
    </div>
  );
}

export function DocumentsScreen() {
  return <Documents />;
}

registerScreen("docs", DocumentsScreen);
registerScreenPlaces("docs", {
  keywords: "فاتورة فواتير بيع شراء سند سندات قبض صرف عرض سعر مرتجع",
  rows: [
    place("فاتورة بيع جديدة", "فاتورة بيع عميل", "docs", "*فاتورة بيع جديدة", "فواتير وسندات"),
    place(
      "فاتورة شراء جديدة",
      "فاتورة شراء مشتريات مورد",
      "docs",
      "*فاتورة شراء جديدة",
      "فواتير وسندات",
    ),
    place("سند قبض جديد", "سند قبض استلام فلوس", "docs", "*سند قبض جديد", "فواتير وسندات"),
    place("سند صرف جديد", "سند صرف دفع فلوس", "docs", "*سند صرف جديد", "فواتير وسندات"),
    place("عرض سعر", "عرض سعر تسعير", "docs", "*عرض سعر", "فواتير وسندات"),
  ],
});
