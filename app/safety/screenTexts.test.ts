import { describe, expect, it } from "vitest";
import { ageText, backupSizeText, dataCheckText, statusHeader } from "./screenTexts";

const MIN = 60_000;
const DAY = 86_400_000;

describe("backup screen lines", () => {
  it.each([
    [30_000, "دلوقتي"],
    [5 * MIN, "من 5 دقيقة"],
    [3 * 60 * MIN, "من 3 ساعة"],
    [2 * DAY + MIN, "من 2 يوم"],
  ])("age of %i ms is %s", (age, text) => {
    expect(ageText(1_000_000_000_000 - age, 1_000_000_000_000)).toBe(text);
  });

  it("status by days since the last file", () => {
    const now = 1_000 * DAY;
    expect(statusHeader({ file: 0, snap: 0, auto: 0 }, now)).toMatchObject({
      title: "ما فيش نسخة ملف لحد دلوقتي",
      lines: ["آخر نسخة ملف: لسه ما اتعملتش", "آخر نقطة داخل البرنامج: لسه ما اتعملتش"],
    });
    expect(statusHeader({ file: now - 8 * DAY, snap: 0, auto: 0 }, now).title).toBe(
      "محتاج نسخة جديدة",
    );
    expect(statusHeader({ file: now - 7 * DAY, snap: 0, auto: 0 }, now).title).toBe(
      "بياناتك محمية",
    );
  });

  it("sizes and the data check", () => {
    expect(backupSizeText(100)).toBe("1 KB");
    expect(backupSizeText(3 * 1_048_576)).toBe("3.0 MB");
    const doc = (parties: unknown[]) => JSON.stringify({ customers: parties });
    expect(dataCheckText(doc([{ id: "a", e: [{ db: 1, cr: 0 }] }]))).toBe(
      "✓ البيانات سليمة: 1 حساب و 1 حركة، لا يوجد تكرار ولا قيم تالفة.",
    );
    expect(
      dataCheckText(
        doc([
          { id: "a", e: [{ db: "x", cr: 0 }, { cr: 1 }] },
          { id: "a", e: [] },
        ]),
      ),
    ).toBe("⚠ لقينا 1 حساب مكرر و 2 حركة بقيمة غير سليمة من 2 حركة.");
    expect(dataCheckText("{")).toBe("⚠ تعذر فحص البيانات.");
  });
});
