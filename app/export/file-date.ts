// Dates written into file names.

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** Local date as DD-MM-YYYY (05-03-2026). */
export function fileDate(now: Date = new Date()): string {
  return `${two(now.getDate())}-${two(now.getMonth() + 1)}-${now.getFullYear()}`;
}

/** UTC date as YYYY-MM-DD (2026-03-05). */
export function utcFileDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
