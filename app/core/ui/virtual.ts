// The window of rows a long table draws: only what fits in the viewport plus a margin, with
// spacers standing in for the rest, so ten thousand rows scroll as fast as fifty.

export interface RowWindow {
  readonly start: number;
  /** One past the last drawn row. */
  readonly end: number;
  readonly padTop: number;
  readonly padBottom: number;
}

export function rowWindow(
  scrollTop: number,
  viewport: number,
  rowHeight: number,
  count: number,
  overscan = 8,
): RowWindow {
  if (count <= 0 || rowHeight <= 0) return { start: 0, end: 0, padTop: 0, padBottom: 0 };
  const visible = Math.ceil(Math.max(0, viewport) / rowHeight) + 1;
  // A scroll position left over from a longer list still shows the last rows.
  const first = Math.min(
    Math.floor(Math.max(0, scrollTop) / rowHeight),
    Math.max(0, count - visible + 1),
  );
  const start = Math.max(0, first - overscan);
  const end = Math.min(count, first + visible + overscan);
  return { start, end, padTop: start * rowHeight, padBottom: (count - end) * rowHeight };
}
