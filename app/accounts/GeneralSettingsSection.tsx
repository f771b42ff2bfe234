// Settings section of the general figures: the cashier's VAT, the overdue threshold and
// whether photographed invoices post directly.
import { useState, type ReactNode } from "react";
import { Button } from "../core/ui/Button";
import { Card } from "../core/ui/Card";
import { Field, NumberInput } from "../core/ui/Field";
import { cn } from "../core/ui/cn";
import { FlashLine } from "./FlashLine";
import {
  OVERDUE_SAVED_TEXT,
  VAT_SAVED_TEXT,
  directPhotoPosting,
  overdueDays,
  vatPercent,
  withOverdueDays,
  withVat,
  type SettingsChange,
  type Settings,
} from "./settings";
import { useFlash } from "./useFlash";
import { useSettings } from "./useSettings";

export const VAT_LABEL = "ضريبة القيمة المضافة % (الكاشير)";
export const OVERDUE_LABEL = "حد التأخير بالأيام (للتنبيه في لوحة المتابعة)";
export const DIRECT_POSTING_LABEL = "تنزيل الفواتير المصورة مباشرة";

/** One typed figure with its save button and message. */
function FigureSetting({
  label,
  initial,
  action,
  saved,
  change,
}: {
  label: string;
  initial: number;
  action: ReactNode;
  saved: string;
  change: (settings: Settings, typed: string) => SettingsChange;
}) {
  const [settings, update] = useSettings();
  const [typed, setTyped] = useState(String(initial));
  const [flash, show] = useFlash();
  const save = () => {
    const result = change(settings, typed);
    if (result.err) {
      show(result.err, "error");
      return;
    }
    update((current) => change(current, typed).settings);
    show(saved);
  };
  return (
    <div className="flex flex-col gap-2">
      <form
        className="flex items-end gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <Field label={label} className="flex-1">
          {({ id }) => (
            <NumberInput id={id} value={typed} onChange={(e) => setTyped(e.target.value)} />
          )}
        </Field>
        <Button type="submit" variant="primary">
          {action}
        </Button>
      </form>
      <FlashLine flash={flash} />
    </div>
  );
}

function DirectPosting() {
  const [settings, update] = useSettings();
  const on = directPhotoPosting(settings);
  return (
    <div className="flex items-center justify-between gap-3 border-t border-line pt-4">
      <span className="font-semibold text-ink">{DIRECT_POSTING_LABEL}</span>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={DIRECT_POSTING_LABEL}
        onClick={() => update((current) => ({ ...current, dp: !directPhotoPosting(current) }))}
        className={cn(
          "inline-flex h-9 items-center gap-2 rounded-full border px-3 text-sm font-semibold transition-colors",
          on
            ? "border-kv/30 bg-kv-l text-kv-d hover:bg-kv-l/70"
            : "border-line bg-page text-mute hover:border-kv/40",
        )}
      >
        <span aria-hidden className={cn("size-2.5 rounded-full", on ? "bg-kv" : "bg-mute/50")} />
        {on ? "شغال" : "متوقف (دايمًا مراجعة)"}
      </button>
    </div>
  );
}

export function GeneralSettingsSection() {
  const [settings] = useSettings();
  return (
    <Card title="إعدادات عامة">
      <div className="flex flex-col gap-4">
        <FigureSetting
          label={VAT_LABEL}
          initial={vatPercent(settings)}
          action="حفظ نسبة الضريبة"
          saved={VAT_SAVED_TEXT}
          change={withVat}
        />
        <FigureSetting
          label={OVERDUE_LABEL}
          initial={overdueDays(settings)}
          action="حفظ"
          saved={OVERDUE_SAVED_TEXT}
          change={withOverdueDays}
        />
        <DirectPosting />
      </div>
    </Card>
  );
}
