// The five looks of a document and the stored choice between them.
import { registerSharedKey } from "../../core/records/shared";

export type TemplateKey = "classic" | "modern" | "formal" | "compact" | "elegant";

export interface TemplateInfo {
  readonly key: TemplateKey;
  readonly name: string;
  readonly description: string;
}

export const TEMPLATES: readonly TemplateInfo[] = [
  { key: "classic", name: "كلاسيكي", description: "الشكل المعتاد بالأخضر والذهبي" },
  { key: "modern", name: "عصري", description: "شريط ملون وجدول مرتب" },
  { key: "formal", name: "رسمي", description: "أبيض وأسود بإطارات، يوفر الحبر" },
  { key: "compact", name: "مدمج", description: "صغير وسريع، مناسب لإيصال" },
  { key: "elegant", name: "أنيق", description: "خط ذهبي جانبي وخطوط خفيفة" },
];

export const TEMPLATE_KEY = "acct.doctpl.v1";

export const templateSet = registerSharedKey<unknown>(TEMPLATE_KEY, "classic");

/** A stored choice that is not one of the five shows the classic look. */
export function readTemplate(value: unknown): TemplateKey {
  return TEMPLATES.find((t) => t.key === value)?.key ?? "classic";
}
