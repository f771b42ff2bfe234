// What every tabular file reader hands back: named sheets of rows of cell texts.

export interface Sheet {
  readonly name: string;
  readonly rows: string[][];
}

export const MAX_ROWS = 400_000;

/** A stored binary number as text: its value rounded to 15 significant digits, shortest form. */
export function numberText(value: number): string {
  if (!Number.isFinite(value)) return "";
  return String(Number(value.toPrecision(15)));
}
