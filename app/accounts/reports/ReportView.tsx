// A section report on screen, with its print, spreadsheet and PDF buttons. The printed page
// is the screen itself, with the controls hidden.
import { useState } from "react";
import { currentBrand } from "../../core/brand";
import { Button, Card, nolang, toast } from "../../core/ui";
import { cellText, type Cell } from "../../export/cells";
import { printPage, saveFile } from "../../core/handover/handover";
import { reportWorkbookRows, type SectionReport } from "../../export/report";
import { paintDocument } from "../../export/document-painter";
import { fileDate } from "../../export/file-date";
import { pdfFileName } from "../../export/pdf";
import { paintAndSharePdf } from "../../core/handover/pdf-share";
import { MSG_PREPARING_PDF, reportDocument } from "../../core/handover/report-pdf";
import { spreadsheetXml } from "../../export/spreadsheet";
import { isoDay } from "../partyReports";

/** Columns whose cells are the user's own names, kept as typed in English mode. */
const NAME_COLUMNS = new Set(["الاسم", "العميل", "المورد", "المستخدم"]);

function shown(cell: Cell): string {
  return cell === null || cell === undefined ? "" : cellText(cell);
}

export function ReportTables({ report }: { report: SectionReport }) {
  return (
    <div className="flex flex-col gap-4" data-testid="report">
      <div>
        <h2 className="text-xl font-bold text-ink" data-testid="report-title">
          {report.title}
        </h2>
        <p className="text-sm text-mute">{report.sub}</p>
      </div>
      {report.secs.map((sec, s) => (
        <section key={s} className="overflow-x-auto" data-testid="report-section">
          <h3 className="mb-2 font-bold text-ink">{sec.h}</h3>
          <table className="w-full border-collapse text-sm">
            <thead>
              <tr className="bg-page">
                {sec.head.map((h, i) => (
                  <th key={i} className="border border-line px-2 py-1 text-start font-semibold">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {sec.rows.map((row, r) => (
                <tr key={r} data-testid="report-row">
                  {row.map((cell, i) => (
                    <td
                      key={i}
                      className="num border border-line px-2 py-1"
                      {...nolang(NAME_COLUMNS.has(sec.head[i] ?? ""))}
                    >
                      {shown(cell)}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
            {sec.foot && (
              <tfoot>
                <tr className="bg-page font-bold" data-testid="report-foot">
                  {sec.foot.map((cell, i) => (
                    <td key={i} className="num border border-line px-2 py-1">
                      {shown(cell)}
                    </td>
                  ))}
                </tr>
              </tfoot>
            )}
          </table>
        </section>
      ))}
      {report.notes.map((note, i) => (
        <p key={i} className="text-sm text-mute">
          {note}
        </p>
      ))}
    </div>
  );
}

export interface ReportActionsProps {
  readonly report: SectionReport;
  /** The spreadsheet's file name without ".xls"; the title and today's date by default. */
  readonly fileName?: string;
  /** Signature lines of the PDF. */
  readonly sign?: readonly [string, string];
}

export function ReportActions({ report, fileName, sign }: ReportActionsProps) {
  const [busy, setBusy] = useState(false);
  const print = () => {
    const before = document.title;
    document.title = report.title;
    try {
      printPage(report.title);
    } finally {
      document.title = before;
    }
  };
  const saveSheet = async () => {
    const brand = currentBrand();
    const xml = spreadsheetXml(report.title, reportWorkbookRows(report, brand.name, brand.line));
    const name = (fileName ?? `${report.title}-${isoDay(new Date())}`) + ".xls";
    toast(await saveFile(name, "application/vnd.ms-excel", xml));
  };
  const sharePdf = async () => {
    setBusy(true);
    toast(MSG_PREPARING_PDF);
    const now = new Date();
    const doc = { ...reportDocument(report, now), ...(sign ? { sign } : {}) };
    try {
      toast(
        await paintAndSharePdf(
          () => paintDocument(doc, currentBrand()),
          pdfFileName(report.title, fileDate(now)),
          report.title,
        ),
      );
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="flex flex-wrap gap-2 print:hidden">
      <Button onClick={print} data-testid="report-print">
        طباعة
      </Button>
      <Button onClick={() => void saveSheet()} data-testid="report-xls">
        إكسل
      </Button>
      <Button onClick={() => void sharePdf()} disabled={busy} data-testid="report-pdf">
        PDF
      </Button>
    </div>
  );
}

/** A report in a card with its buttons. */
export function ReportCard(props: ReportActionsProps) {
  return (
    <Card actions={<ReportActions {...props} />}>
      <ReportTables report={props.report} />
    </Card>
  );
}
