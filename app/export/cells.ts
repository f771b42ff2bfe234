// Cell values and the text cleaning every writer shares.

/** A cell is a number or a text; any other value is written as its text. */
export type Cell = string | number | boolean | null | undefined;
export type Row = readonly Cell[];

export function cellText(value: Cell): string {
  return String(value);
}

// XML 1.0 allows tab, line feed and carriage return but no other C0 control, no U+FFFE/U+FFFF
// and no unpaired surrogate; one of them makes spreadsheet programs refuse the whole file.
const XML_ILLEGAL = new RegExp(
  "[\\u0000-\\u0008\\u000B\\u000C\\u000E-\\u001F\\uFFFE\\uFFFF]" +
    "|[\\uD800-\\uDBFF](?![\\uDC00-\\uDFFF])|(?<![\\uD800-\\uDBFF])[\\uDC00-\\uDFFF]",
  "g",
);

export function stripXmlIllegal(text: string): string {
  return text.replace(XML_ILLEGAL, "");
}

/** Escapes element text; control characters XML cannot carry are dropped. */
export function xmlText(text: string): string {
  return stripXmlIllegal(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/** Escapes text inside a double-quoted attribute. */
export function xmlAttribute(text: string): string {
  return xmlText(text).replace(/"/g, "&quot;");
}

const DIGIT = "[0-9\u0660-\u0669\u06F0-\u06F9]";
const PLAIN_NUMBER = new RegExp(
  `^[-+]?(?:(?:${DIGIT}{1,3}(?:,${DIGIT}{3})+|${DIGIT}+)(?:\\.${DIGIT}*)?|\\.${DIGIT}+)(?:[eE][-+]?${DIGIT}+)?$`,
);
const FORMULA_START = /^[=+\-@]/;

/**
 * A text that a spreadsheet program would run as a formula when it opens a CSV or a pasted
 * table gets a leading apostrophe, so it shows as the text it is. Plain numbers (a negative
 * amount such as -1,250.50) and a lone "-" placeholder stay as they are.
 */
export function neutraliseFormula(text: string): string {
  if (!FORMULA_START.test(text) || text === "-" || PLAIN_NUMBER.test(text)) return text;
  return "'" + text;
}

/** Text for a CSV or clipboard cell; numbers are never formulas, texts are neutralised. */
export function tableCellText(value: Cell): string {
  return typeof value === "number" ? String(value) : neutraliseFormula(cellText(value));
}

// Characters a file name cannot carry on the desktop: path separators, wildcards, quotes,
// redirections and every control character.
export const CONTROL_CHARS = "\\u0000-\\u001F\\u007F";
const FILE_NAME_ILLEGAL = new RegExp(`[/\\\\:*?"<>|${CONTROL_CHARS}]`, "g");

/** Cleans user text that becomes part of a file name. */
export function cleanFileName(text: string): string {
  return text.replace(FILE_NAME_ILLEGAL, "-");
}
