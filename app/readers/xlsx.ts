// Reader of Office Open XML workbooks (.xlsx, .xlsm): the ZIP container is read from its
// central directory, members are inflated with the platform's raw DEFLATE stream, and each
// sheet becomes rows of cell texts (numbers, dates included, as their stored text).
import { MAX_ROWS, type Sheet } from "./sheet";

const MAX_COLUMNS = 2_000;

function u16(b: Uint8Array, at: number): number {
  return b[at]! | (b[at + 1]! << 8);
}

function u32(b: Uint8Array, at: number): number {
  return (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0;
}

async function inflateRaw(data: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([data as BlobPart])
    .stream()
    .pipeThrough(new DecompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** The members of a ZIP file by name; throws "zip" when it has no end-of-directory record. */
export async function unzip(bytes: Uint8Array): Promise<Map<string, Uint8Array>> {
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65_557); i--) {
    if (u32(bytes, i) === 0x06054b50) {
      end = i;
      break;
    }
  }
  if (end < 0) throw new Error("zip");
  const count = u16(bytes, end + 10);
  let at = u32(bytes, end + 16);
  const files = new Map<string, Uint8Array>();
  const names = new TextDecoder();
  for (let n = 0; n < count; n++) {
    if (u32(bytes, at) !== 0x02014b50) break;
    const method = u16(bytes, at + 10);
    const size = u32(bytes, at + 20);
    const nameLength = u16(bytes, at + 28);
    const extraLength = u16(bytes, at + 30);
    const commentLength = u16(bytes, at + 32);
    const local = u32(bytes, at + 42);
    const name = names.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const dataAt = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
    const raw = bytes.subarray(dataAt, dataAt + size);
    files.set(name, method === 0 ? raw : await inflateRaw(raw));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return files;
}

const ENTITIES: Readonly<Record<string, string>> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
};

export function xmlText(text: string): string {
  return text.replace(/&(#x[0-9a-fA-F]+|#\d+|\w+);/g, (whole, name: string) => {
    if (name.startsWith("#x")) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith("#")) return String.fromCodePoint(Number(name.slice(1)));
    return ENTITIES[name] ?? whole;
  });
}

/** The text runs of a string item (rich text runs joined, phonetic runs left out). */
function itemText(xml: string): string {
  const plain = xml.replace(/<rPh\b[\s\S]*?<\/rPh>/g, "");
  let text = "";
  for (const m of plain.matchAll(/<t(?:\s[^>]*)?>([\s\S]*?)<\/t>|<t(?:\s[^>]*)?\/>/g)) {
    text += xmlText(m[1] ?? "");
  }
  return text;
}

function columnIndex(ref: string): number {
  let index = 0;
  for (const ch of ref.replace(/\d+$/, "")) index = index * 26 + (ch.charCodeAt(0) - 64);
  return index - 1;
}

function attribute(tag: string, name: string): string | undefined {
  return new RegExp(`\\s${name}="([^"]*)"`).exec(tag)?.[1];
}

function sheetRows(xml: string, shared: readonly string[]): string[][] {
  const rows: string[][] = [];
  for (const rowMatch of xml.matchAll(/<row\b[^>]*?(?:\/>|>([\s\S]*?)<\/row>)/g)) {
    const row: string[] = [];
    for (const cell of (rowMatch[1] ?? "").matchAll(/<c\b([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)) {
      const attrs = cell[1] ?? "";
      const body = cell[2] ?? "";
      const ref = attribute(attrs, "r");
      const col = ref ? columnIndex(ref) : row.length;
      if (col >= MAX_COLUMNS) continue;
      const type = attribute(attrs, "t");
      const value = /<v>([\s\S]*?)<\/v>/.exec(body)?.[1];
      let text = "";
      if (type === "s") text = shared[Number(value)] ?? "";
      else if (type === "inlineStr") text = itemText(body);
      else if (value !== undefined) text = xmlText(value);
      if (text === "") continue;
      while (row.length < col) row.push("");
      row[col] = text;
    }
    if (row.length) rows.push(row);
    if (rows.length >= MAX_ROWS) break;
  }
  return rows;
}

/** Every sheet of the workbook that has rows, in the workbook's order. */
export async function readXlsx(bytes: Uint8Array): Promise<Sheet[]> {
  const files = await unzip(bytes);
  const text = (name: string) => {
    const data = files.get(name);
    return data ? new TextDecoder().decode(data) : "";
  };
  const shared = [...text("xl/sharedStrings.xml").matchAll(/<si>([\s\S]*?)<\/si>/g)].map((m) =>
    itemText(m[1]!),
  );
  const targets = new Map<string, string>();
  for (const rel of text("xl/_rels/workbook.xml.rels").matchAll(/<Relationship\b[^>]*>/g)) {
    const id = attribute(rel[0], "Id");
    const target = attribute(rel[0], "Target");
    if (id && target) targets.set(id, target.replace(/^\//, ""));
  }
  const sheets: Sheet[] = [];
  let n = 0;
  for (const sheet of text("xl/workbook.xml").matchAll(/<sheet\b[^>]*>/g)) {
    n++;
    const id = attribute(sheet[0], "r:id");
    const target = (id && targets.get(id)) || "worksheets/sheet" + n + ".xml";
    const path = target.startsWith("xl/") ? target : "xl/" + target;
    if (!files.has(path)) continue;
    const rows = sheetRows(text(path), shared);
    const name = attribute(sheet[0], "name");
    if (rows.length) sheets.push({ name: name ? xmlText(name) : "ورقة " + n, rows });
  }
  return sheets;
}
