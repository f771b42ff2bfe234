// Settings section "بيانات الشركة": shown on statements, reports and documents. Typing saves
// on its own half a second after the last key; the button saves at once.
import { useEffect, useRef, useState } from "react";
import { Button } from "../core/ui/Button";
import { Card } from "../core/ui/Card";
import { Field, TextInput } from "../core/ui/Field";
import { FlashLine } from "./FlashLine";
import { COMPANY_SAVED_TEXT, companyLine, withCompany, type Company } from "./settings";
import { useFlash } from "./useFlash";
import { useSettings } from "./useSettings";

export const COMPANY_SAVE_DELAY_MS = 500;

const FIELDS: readonly { key: keyof Company; label: string; ltr?: boolean }[] = [
  { key: "name", label: "اسم الشركة" },
  { key: "phone", label: "التليفون", ltr: true },
  { key: "addr", label: "العنوان" },
  { key: "tax", label: "الرقم الضريبي / السجل التجاري", ltr: true },
  { key: "note", label: "ملاحظة أسفل الكشوف (اختياري)" },
];

export function CompanySection() {
  const [settings, update] = useSettings();
  const [draft, setDraft] = useState<Company>(settings.co);
  const [flash, show] = useFlash();
  const pending = useRef<{ timer: ReturnType<typeof setTimeout>; save: () => void } | null>(null);

  const saveNow = (company: Company) => {
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = null;
    update((current) => withCompany(current, company));
  };

  // Leaving the screen before the pause is over still keeps what was typed.
  useEffect(
    () => () => {
      const waiting = pending.current;
      if (!waiting) return;
      clearTimeout(waiting.timer);
      waiting.save();
    },
    [],
  );

  const type = (key: keyof Company, text: string) => {
    const next = { ...draft, [key]: text };
    setDraft(next);
    if (pending.current) clearTimeout(pending.current.timer);
    const save = () => {
      pending.current = null;
      update((current) => withCompany(current, next));
    };
    pending.current = { timer: setTimeout(save, COMPANY_SAVE_DELAY_MS), save };
  };

  const line = companyLine(withCompany(settings, draft));
  return (
    <Card
      title="بيانات الشركة"
      hint="الاسم والبيانات دي بتظهر في أعلى كشوف الحساب والتقارير وعند الطباعة."
    >
      <form
        className="grid gap-3 sm:grid-cols-2"
        onSubmit={(event) => {
          event.preventDefault();
          saveNow(draft);
          show(COMPANY_SAVED_TEXT);
        }}
      >
        {FIELDS.map((field) => (
          <Field
            key={field.key}
            label={field.label}
            className={field.key === "note" ? "sm:col-span-2" : undefined}
          >
            {({ id }) => (
              <TextInput
                id={id}
                dir={field.ltr ? "ltr" : undefined}
                className={field.ltr ? "text-right" : undefined}
                value={draft[field.key]}
                onChange={(e) => type(field.key, e.target.value)}
              />
            )}
          </Field>
        ))}
        {line && (
          <p className="rounded-lg bg-page px-3 py-2 text-sm text-mute sm:col-span-2">
            رأس الكشف: <span className="text-ink">{line}</span>
          </p>
        )}
        <div className="flex flex-col gap-2 sm:col-span-2">
          <div>
            <Button type="submit" variant="primary">
              حفظ بيانات الشركة
            </Button>
          </div>
          <FlashLine flash={flash} />
        </div>
      </form>
    </Card>
  );
}
