// The cashier's section of the settings screen: how the camera scans, and whether a scanned
// item sold by weight asks for its quantity.
import { log } from "../core/activity/log";
import { useRecordSet } from "../core/records/shared";
import { registerSettingsSection } from "../core/shell/settingsSections";
import { Card, Field, Select, toast } from "../core/ui";
import { POS_SETTINGS_SENTENCE, posConfigSet, setConfig } from "./posSets";
import { configOf } from "./sale";

function save(change: Parameters<typeof setConfig>[0]) {
  const err = setConfig(change);
  if (err) toast(err);
  else log(POS_SETTINGS_SENTENCE);
}

function PosSettings() {
  const config = configOf(useRecordSet(posConfigSet));
  return (
    <Card title="الكاشير">
      <div className="flex flex-col gap-3">
        <Field label="المسح بالكاميرا">
          {({ id }) => (
            <Select
              id={id}
              data-testid="pos-cont"
              value={config.cont === false ? "once" : "cont"}
              onChange={(e) => save({ cont: e.target.value !== "once" })}
            >
              <option value="cont">متواصل (كل مسح بيضيف الصنف)</option>
              <option value="once">مرة واحدة</option>
            </Select>
          )}
        </Field>
        <Field label="الوزن أو الكمية بعد المسح (يدوي)">
          {({ id }) => (
            <Select
              id={id}
              data-testid="pos-wt"
              value={config.wt ? "on" : "off"}
              onChange={(e) => save({ wt: e.target.value === "on" })}
            >
              <option value="off">مقفول</option>
              <option value="on">شغال (للأصناف المعلّمة بالوزن)</option>
            </Select>
          )}
        </Field>
      </div>
    </Card>
  );
}

registerSettingsSection({
  id: "pos",
  order: 65,
  title: "الكاشير",
  keywords: "كاشير نقطة بيع إيصال طابعة",
  Component: PosSettings,
});
