import { useEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "./cn";
import { rowWindow } from "./virtual";

export interface Column<Row> {
  readonly key: string;
  readonly title: string;
  readonly cell: (row: Row, index: number) => ReactNode;
  /** Amounts and numbers: tabular digits, aligned to the end. */
  readonly numeric?: boolean;
  /** A CSS grid track, for example "8rem" or "2fr"; "1fr" when left out. */
  readonly width?: string;
}

export interface DataTableProps<Row> {
  rows: readonly Row[];
  columns: readonly Column<Row>[];
  rowKey: (row: Row, index: number) => string;
  onRowClick?: (row: Row, index: number) => void;
  /** Height of the scrolling body; the table scrolls inside it. */
  height?: number | string;
  rowHeight?: number;
  empty?: ReactNode;
  className?: string;
  footer?: ReactNode;
}

/**
 * A table that draws only the rows in view, so lists of many thousands of rows stay smooth.
 * Rows have a fixed height; long texts are cut with an ellipsis.
 */
export function DataTable<Row>({
  rows,
  columns,
  rowKey,
  onRowClick,
  height = 480,
  rowHeight = 40,
  empty = "مفيش بيانات لسه.",
  className,
  footer,
}: DataTableProps<Row>) {
  const body = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600 });
  useEffect(() => {
    const element = body.current;
    if (!element) return;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight });
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, []);
  const tracks = columns.map((column) => column.width ?? "minmax(0,1fr)").join(" ");
  const window = rowWindow(view.top, view.height, rowHeight, rows.length);
  const drawn = rows.slice(window.start, window.end);
  return (
    <div
      role="table"
      aria-rowcount={rows.length + 1}
      className={cn("overflow-hidden rounded-xl border border-line bg-card", className)}
    >
      <div
        role="row"
        className="grid border-b border-line bg-kv-l/60 text-sm font-bold text-kv-d"
        style={{ gridTemplateColumns: tracks }}
      >
        {columns.map((column) => (
          <div
            role="columnheader"
            key={column.key}
            className={cn("truncate px-3 py-2.5", column.numeric && "text-left")}
          >
            {column.title}
          </div>
        ))}
      </div>
      <div ref={body} className="overflow-y-auto" style={{ height }} data-testid="table-body">
        {rows.length === 0 ? (
          <div className="px-4 py-10 text-center text-mute">{empty}</div>
        ) : (
          <div style={{ paddingTop: window.padTop, paddingBottom: window.padBottom }}>
            {drawn.map((row, offset) => {
              const index = window.start + offset;
              return (
                <div
                  role="row"
                  aria-rowindex={index + 2}
                  key={rowKey(row, index)}
                  onClick={onRowClick ? () => onRowClick(row, index) : undefined}
                  className={cn(
                    "grid items-center border-b border-line/70 text-[0.95rem] odd:bg-page/40",
                    onRowClick && "cursor-pointer hover:bg-kv-l/60",
                  )}
                  style={{ gridTemplateColumns: tracks, height: rowHeight }}
                >
                  {columns.map((column) => (
                    <div
                      role="cell"
                      key={column.key}
                      className={cn("truncate px-3", column.numeric && "num text-left")}
                    >
                      {column.cell(row, index)}
                    </div>
                  ))}
                </div>
              );
            })}
          </div>
        )}
      </div>
      {footer && <div className="border-t border-line bg-page/60 px-3 py-2 text-sm">{footer}</div>}
    </div>
  );
}
