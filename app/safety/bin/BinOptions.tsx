// How long deleted records stay in the bin, in the settings' running options. The period
// only grows: a shorter one would silently drop what users count on finding there.
import { useRecordSet } from "../../core/records/shared";
import { registerSettingsSection } from "../../core/shell/settingsSections";
import { Card } from "../../core/ui/Card";
import { Field, Select } from "../../core/ui/Field";
import { toast } from "../../core/ui/toast";
import { readOptions } from "../../core/store/options";
import { optionsSet } from "../../core/records/optionsSet";

export const RETENTION_CHOICES: readonly (readonly [number, string])[] = [
  [90, "90 يوم"],
  [180, "6 شهور"],
  [365, "سنة"],
  [3650, "10 سنين"],
];

export const RETENTION_NOTE =
  "المدة بتزيد بس، ومفيش اختيار أقل من 90 يوم عشان بياناتك متتمسحش بسرعة.";

/** The options with a new retention; a shorter one than the current is not taken. */
export function withBinDays(options: unknown, days: number): unknown {
  const current = readOptions(options).binDays;
  if (days <= current) return options;
  const base = options && typeof options === "object" ? options : {};
  return { ...base, binDays: days };
}

function RunOptions() {
  const days = readOptions(useRecordSet(optionsSet)).binDays;
  return (
    <Card title="خيارات التشغيل">
      <Field label="مدة بقاء المحذوفات في السلة" hint={RETENTION_NOTE}>
        {({ id }) => (
          <Select
            id={id}
            data-testid="bin-days"
            value={String(days)}
            onChange={(event) =>
              toast(optionsSet.apply((options) => withBinDays(options, Number(event.target.value))))
            }
          >
            {RETENTION_CHOICES.map(([value, label]) => (
              <option key={value} value={value} disabled={value < days}>
                {label}
              </option>
            ))}
            {!RETENTION_CHOICES.some(([value]) => value === days) && (
              <option value={days}>{days} يوم</option>
            )}
          </Select>
        )}
      </Field>
    </Card>
  );
}

registerSettingsSection({
  id: "run-options",
  order: 50,
  title: "خيارات التشغيل",
  keywords: "سلة المحذوفات مدة الاحتفاظ",
  Component: RunOptions,
});
