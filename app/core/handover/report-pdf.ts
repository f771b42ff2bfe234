// The section report as a shared PDF.
import {
  type BrandIdentity,
  type PaintableDocument,
  type TableBlock,
  paintDocument,
} from "../../export/document-painter";
import { fileDate } from "../../export/file-date";
import type { HandoverEnv } from "./handover";
import type { PaintEnv } from "../../export/page-kit";
import { pdfFileName } from "../../export/pdf";
import { paintAndSharePdf } from "./pdf-share";
import type { ReportSection, SectionReport } from "../../export/report";

export const MSG_PREPARING_PDF = "جاري تجهيز ملف PDF…";

/** Column widths: the section's own when it has one per heading, else a wider first column. */
export function reportColumnWidths(sec: ReportSection): number[] {
  const c = sec.head.length;
  if (sec.w && sec.w.length === c) return [...sec.w];
  if (c <= 1) return [1];
  const first = Math.max(0.2, 0.34 - 0.03 * (c - 3));
  return [first, ...Array<number>(c - 1).fill((1 - first) / (c - 1))];
}

export function reportDocument(report: SectionReport, now: Date = new Date()): PaintableDocument {
  const tables: TableBlock[] = report.secs.map((sec) => ({
    k: "table",
    title: sec.h,
    head: sec.head,
    w: reportColumnWidths(sec),
    rows: sec.rows,
    foot: sec.foot,
    tc: 0,
  }));
  return {
    title: report.title,
    meta: [report.sub, "التاريخ: " + fileDate(now).replace(/-/g, "/")],
    blocks: [...tables, ...report.notes.map((s) => ({ k: "text" as const, s }))],
  };
}

/** Paints the report, shares it, and reports progress and the outcome through setStatus. */
export async function paintReport(
  report: SectionReport,
  setStatus: (status: string) => void,
  brand: BrandIdentity,
  paintEnv?: PaintEnv,
  handoverEnv?: HandoverEnv,
): Promise<void> {
  setStatus(MSG_PREPARING_PDF);
  const now = paintEnv?.now ?? new Date();
  // The status never stays on "preparing": a painting failure ends it too.
  setStatus(
    await paintAndSharePdf(
      () => paintDocument(reportDocument(report, now), brand, paintEnv),
      pdfFileName(report.title, fileDate(now)),
      report.title,
      handoverEnv,
    ),
  );
}
