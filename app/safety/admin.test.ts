import { describe, expect, it } from "vitest";
import { backupTileStatus } from "./admin";

describe("the administration screen's backup tile", () => {
  it.each([
    [999, "لسه ما عملتش نسخة ملف. اعمل واحدة دلوقتي", true],
    [0, "آخر نسخة ملف: النهاردة", false],
    [3, "آخر نسخة ملف من 3 يوم", false],
    [4, "آخر نسخة ملف من 4 يوم", true],
  ])("%i days since the last file", (days, text, warn) => {
    expect(backupTileStatus(days)).toEqual({ text, warn });
  });
});
