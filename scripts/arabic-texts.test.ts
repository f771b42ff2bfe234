import { describe, expect, it } from "vitest";
import { textsOf } from "./arabic-texts.mjs";

describe("collecting the app's Arabic texts", () => {
  it("takes literals, JSX text and templates with their values as {}, and nothing else", () => {
    const code = `
      const a = "حفظ";
      const b = 'Save';
      const c = \`حذف حساب \${name} (\${n} حركة)\`;
      const d = \`\${n}\`;
      export const E = () => (
        <Card title="الرصيد">
          بحث
            بالاسم
          {"  مورد  "}
          <b>Latin</b>
        </Card>
      );
    `;
    expect(textsOf(code)).toEqual(["حفظ", "حذف حساب {} ({} حركة)", "الرصيد", "بحث بالاسم", "مورد"]);
  });
});
