// The document's ways out: the page print, the PDF, the message copied or opened in WhatsApp.
import { useState } from "react";
import { hostKind } from "../../core/bridge";
import { Button } from "../../core/ui/Button";
import { toast } from "../../core/ui/toast";
import { printPage } from "../../core/handover/handover";
import type { DocumentRecord } from "../record";
import { documentShareText, whatsappLink } from "./content";
import { documentTitle } from "./labels";
import { shareDocumentPdf } from "./pdf";
import { useDocLang } from "./state";

export const COPIED_TEXT = "اتنسخت الرسالة. الصقها في واتساب.";
export const COPY_UNAVAILABLE_TEXT = "النسخ مش متاح هنا. استخدم فتح واتساب أو PDF.";
const PREPARING_TEXT = "جاري تجهيز ملف PDF…";

export function DocumentShareActions({
  doc,
  canSeeBalance,
}: {
  doc: DocumentRecord;
  canSeeBalance: boolean;
}) {
  const [lang] = useDocLang();
  const [status, setStatus] = useState("");
  const [busy, setBusy] = useState(false);
  const text = () => documentShareText(doc, lang, { canSeeBalance });

  const sharePdf = async () => {
    setBusy(true);
    setStatus(PREPARING_TEXT);
    try {
      setStatus(await shareDocumentPdf(doc, lang, canSeeBalance));
    } finally {
      setBusy(false);
    }
  };
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text());
      toast(COPIED_TEXT);
    } catch {
      toast(COPY_UNAVAILABLE_TEXT);
    }
  };

  return (
    <div className="dl-noprint flex flex-col gap-2 print:hidden" data-testid="doc-actions">
      <div className="flex flex-wrap gap-2">
        {hostKind() !== "browser" && (
          <Button
            variant="primary"
            data-testid="doc-print"
            onClick={() => printPage(documentTitle(doc, "ar") + " " + doc.no)}
          >
            طباعة / حفظ PDF
          </Button>
        )}
        <Button data-testid="doc-share-pdf" disabled={busy} onClick={() => void sharePdf()}>
          مشاركة PDF
        </Button>
        <Button data-testid="doc-copy" onClick={() => void copy()}>
          نسخ للإرسال على واتساب
        </Button>
        <a
          className="inline-flex items-center rounded-lg border border-emerald-700/30 bg-emerald-50 px-4 py-2 font-semibold text-emerald-900 hover:bg-emerald-100"
          href={whatsappLink(doc.ph, text())}
          target="_blank"
          rel="noreferrer"
          data-testid="doc-whatsapp"
        >
          فتح واتساب بالرسالة جاهزة
        </a>
      </div>
      {status && (
        <p
          role={status === PREPARING_TEXT ? "status" : "alert"}
          className="text-sm text-mute"
          data-testid="doc-share-status"
        >
          {status}
        </p>
      )}
    </div>
  );
}
