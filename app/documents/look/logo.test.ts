import { describe, expect, it } from "vitest";
import { LOGO_TOO_BIG, LOGO_UNREADABLE, type LogoEnv, fitLogo, prepareLogo } from "./logo";

describe("the logo's size", () => {
  it.each([
    [3000, 1000, 420, 140],
    [1000, 3000, 140, 420],
    [420, 420, 420, 420],
    [100, 50, 100, 50],
    [5000, 3, 420, 1],
  ])("%i × %i is stored at %i × %i", (w, h, width, height) => {
    expect(fitLogo(w, h)).toEqual({ width, height });
  });
});

/** An image of the given size whose encodings have the given lengths; calls are noted. */
function sized(pngLength: number, jpegLength: number, calls: string[] = []): LogoEnv {
  return {
    decode: () => Promise.resolve({ width: 3000, height: 1000, source: {} as CanvasImageSource }),
    encode(_, width, height, type, fill) {
      calls.push(`${type} ${width}x${height}${fill ? " on " + fill : ""}`);
      const head = `data:${type};base64,`;
      return head + "A".repeat((type === "image/png" ? pngLength : jpegLength) - head.length);
    },
  };
}

describe("preparing a logo", () => {
  it("keeps a PNG that fits, and goes to JPEG on white only when it does not", async () => {
    const calls: string[] = [];
    const small = await prepareLogo(new Blob(), sized(380_000, 1, calls));
    expect(small).toEqual({ logo: expect.stringMatching(/^data:image\/png;base64,/) });
    const large = await prepareLogo(new Blob(), sized(380_001, 390_000, calls));
    expect(large).toEqual({ logo: expect.stringMatching(/^data:image\/jpeg;base64,/) });
    expect(calls).toEqual([
      "image/png 420x140",
      "image/png 420x140",
      "image/jpeg 420x140 on #ffffff",
    ]);
  });

  it("refuses a logo still too long as JPEG, and an image that does not read", async () => {
    await expect(prepareLogo(new Blob(), sized(500_000, 390_001))).resolves.toEqual({
      error: LOGO_TOO_BIG,
    });
    const broken: LogoEnv = { ...sized(1, 1), decode: () => Promise.reject(new Error("bad")) };
    await expect(prepareLogo(new Blob(), broken)).resolves.toEqual({ error: LOGO_UNREADABLE });
  });
});
