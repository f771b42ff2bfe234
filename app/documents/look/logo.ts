// The chosen logo made small enough for the brand record: fitted within 420 pixels, as PNG,
// or as JPEG when the PNG text is too long.
export const LOGO_SIDE = 420;
const PNG_LIMIT = 380_000;
const JPEG_LIMIT = 390_000;
const JPEG_QUALITY = 0.85;

export const LOGO_TOO_BIG = "الصورة كبيرة قوي، جرّب صورة أصغر";
export const LOGO_UNREADABLE = "تعذر قراءة الصورة، جرّب PNG أو JPG";
export const LOGO_DONE = "تم تركيب اللوجو";

/** The logo's size: within the limit on its longer side, never enlarged, at least 1 each way. */
export function fitLogo(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, LOGO_SIDE / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

export interface LogoImage {
  readonly width: number;
  readonly height: number;
  readonly source: CanvasImageSource;
}

export interface LogoEnv {
  decode(file: Blob): Promise<LogoImage>;
  /** Draws the image on a fresh canvas of the given size, after `fill` when given. */
  encode(
    image: LogoImage,
    width: number,
    height: number,
    type: "image/png" | "image/jpeg",
    fill?: string,
  ): string;
}

export type LogoResult = { readonly logo: string } | { readonly error: string };

export async function prepareLogo(
  file: Blob,
  env: LogoEnv = browserLogoEnv(),
): Promise<LogoResult> {
  let image: LogoImage;
  try {
    image = await env.decode(file);
    if (!(image.width > 0 && image.height > 0)) return { error: LOGO_UNREADABLE };
  } catch {
    return { error: LOGO_UNREADABLE };
  }
  const { width, height } = fitLogo(image.width, image.height);
  try {
    const png = env.encode(image, width, height, "image/png");
    if (png.length <= PNG_LIMIT) return { logo: png };
    // JPEG has no transparency: without a white ground the clear parts would come out black.
    const jpeg = env.encode(image, width, height, "image/jpeg", "#ffffff");
    return jpeg.length <= JPEG_LIMIT ? { logo: jpeg } : { error: LOGO_TOO_BIG };
  } catch {
    return { error: LOGO_UNREADABLE };
  }
}

export function browserLogoEnv(): LogoEnv {
  return {
    async decode(file) {
      const bitmap = await createImageBitmap(file);
      return { width: bitmap.width, height: bitmap.height, source: bitmap };
    },
    encode(image, width, height, type, fill) {
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext("2d");
      if (!ctx) throw new Error("no canvas");
      if (fill) {
        ctx.fillStyle = fill;
        ctx.fillRect(0, 0, width, height);
      }
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(image.source, 0, 0, width, height);
      return type === "image/jpeg" ? canvas.toDataURL(type, JPEG_QUALITY) : canvas.toDataURL(type);
    },
  };
}
