// A minimal PDF 1.4 file of full-page JPEG images, written without a PDF library.
import { CONTROL_CHARS } from "./cells";

const A4_POINTS = { w: 595, h: 842 };
const A4_PIXELS = { w: 1240, h: 1754 };

export interface JpegSize {
  readonly width: number;
  readonly height: number;
}

/**
 * Pixel size from the JPEG's frame header. Every image object carries the size of its own
 * JPEG: a wrong size in the image dictionary makes viewers draw the page garbled or not at all.
 */
export function jpegSize(jpeg: Uint8Array): JpegSize {
  if (jpeg[0] !== 0xff || jpeg[1] !== 0xd8) throw new Error("not a JPEG");
  let at = 2;
  while (at + 9 < jpeg.length) {
    if (jpeg[at] !== 0xff) throw new Error("broken JPEG marker");
    const marker = jpeg[at + 1]!;
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    const length = (jpeg[at + 2]! << 8) | jpeg[at + 3]!;
    const isFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
    if (isFrame) {
      return {
        height: (jpeg[at + 5]! << 8) | jpeg[at + 6]!,
        width: (jpeg[at + 7]! << 8) | jpeg[at + 8]!,
      };
    }
    at += 2 + length;
  }
  throw new Error("JPEG without a frame header");
}

interface PdfPage {
  readonly jpeg: Uint8Array;
  /** Media box in points. */
  readonly mediaW: number;
  readonly mediaH: number;
}

const ascii = new TextEncoder();

function writePdf(pages: readonly PdfPage[]): Uint8Array {
  const chunks: Uint8Array[] = [];
  let length = 0;
  const put = (part: string | Uint8Array): void => {
    const bytes = typeof part === "string" ? ascii.encode(part) : part;
    chunks.push(bytes);
    length += bytes.length;
  };
  const offsets: number[] = [];
  const n = pages.length;
  const highest = 2 + 3 * n;

  put("%PDF-1.4\n");
  offsets.push(length);
  put("1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n");
  offsets.push(length);
  const kids = pages.map((_, i) => `${3 + 3 * i} 0 R`).join(" ");
  put(`2 0 obj<</Type/Pages/Count ${n}/Kids[${kids}]>>endobj\n`);
  pages.forEach((page, i) => {
    const k = 3 + 3 * i;
    const { width, height } = jpegSize(page.jpeg);
    offsets.push(length);
    put(
      `${k} 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 ${page.mediaW} ${page.mediaH}]` +
        `/Resources<</XObject<</I${i} ${k + 2} 0 R>>>>/Contents ${k + 1} 0 R>>endobj\n`,
    );
    const content = `q ${page.mediaW} 0 0 ${page.mediaH} 0 0 cm /I${i} Do Q`;
    offsets.push(length);
    put(`${k + 1} 0 obj<</Length ${content.length}>>stream\n${content}\nendstream endobj\n`);
    offsets.push(length);
    put(
      `${k + 2} 0 obj<</Type/XObject/Subtype/Image/Width ${width}/Height ${height}` +
        `/ColorSpace/DeviceRGB/BitsPerComponent 8/Filter/DCTDecode/Length ${page.jpeg.length}>>stream\n`,
    );
    put(page.jpeg);
    put("\nendstream endobj\n");
  });
  const xref = length;
  put(`xref\n0 ${highest + 1}\n0000000000 65535 f \n`);
  put(offsets.map((at) => String(at).padStart(10, "0") + " 00000 n \n").join(""));
  put(`trailer<</Size ${highest + 1}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF`);

  const out = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

/** Pages painted at width × height pixels; the media box scales 1240 × 1754 to A4. */
export function pdfFromJpegs(
  jpegs: readonly Uint8Array[],
  width: number,
  height: number,
): Uint8Array {
  const mediaW = Math.round((width * A4_POINTS.w) / A4_PIXELS.w);
  const mediaH = Math.round((height * A4_POINTS.h) / A4_PIXELS.h);
  return writePdf(jpegs.map((jpeg) => ({ jpeg, mediaW, mediaH })));
}

/** Every page stretched to fill A4 portrait, whatever the size of its image. */
export function pdfA4FromJpegs(jpegs: readonly Uint8Array[]): Uint8Array {
  return writePdf(jpegs.map((jpeg) => ({ jpeg, mediaW: A4_POINTS.w, mediaH: A4_POINTS.h })));
}

/** A page canvas: an on-page canvas or an off-screen one. */
export type PageCanvas = HTMLCanvasElement | OffscreenCanvas;

export const JPEG_QUALITY = 0.92;

export async function canvasJpeg(canvas: PageCanvas): Promise<Uint8Array> {
  const blob =
    "convertToBlob" in canvas
      ? await canvas.convertToBlob({ type: "image/jpeg", quality: JPEG_QUALITY })
      : await new Promise<Blob>((resolve, reject) =>
          canvas.toBlob(
            (b) => (b ? resolve(b) : reject(new Error("JPEG encoding failed"))),
            "image/jpeg",
            JPEG_QUALITY,
          ),
        );
  return new Uint8Array(await blob.arrayBuffer());
}

async function jpegsOf(pages: readonly PageCanvas[]): Promise<Uint8Array[]> {
  const jpegs: Uint8Array[] = [];
  for (const page of pages) jpegs.push(await canvasJpeg(page));
  return jpegs;
}

export async function pdfFromPages(
  pages: readonly PageCanvas[],
  width: number,
  height: number,
): Promise<Uint8Array> {
  return pdfFromJpegs(await jpegsOf(pages), width, height);
}

export async function pdfA4FromPages(pages: readonly PageCanvas[]): Promise<Uint8Array> {
  return pdfA4FromJpegs(await jpegsOf(pages));
}

const PDF_NAME_BLANKED = new RegExp(`[\\\\/:*?"<>|\u200E\u200F${CONTROL_CHARS}]`, "g");

/** Parts joined into a file name: unsafe characters and white space become "-", ".pdf" added. */
export function pdfFileName(...parts: readonly unknown[]): string {
  const cleaned = parts
    .map((part) =>
      (part == null ? "" : String(part))
        .replace(PDF_NAME_BLANKED, " ")
        .replace(/\s+/g, "-")
        .replace(/^-+|-+$/g, ""),
    )
    .filter((part) => part !== "");
  let name = cleaned.join("-").slice(0, 90);
  // A cut between the two halves of a surrogate pair leaves a broken character.
  if (/[\uD800-\uDBFF]$/.test(name)) name = name.slice(0, -1);
  return name + ".pdf";
}
