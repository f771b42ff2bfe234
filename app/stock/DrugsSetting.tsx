// The settings section of item sections: the drug-name suggestion switch. The drug catalogue
// is not part of every build; without it the switch stays off and says so.
import { useEffect, useState } from "react";
import { registerSettingsSection } from "../core/shell/settingsSections";
import { Card, Check } from "../core/ui";
import { DRUGS_KEY, DRUGS_MISSING, drugsEnabled, drugsShipped } from "./drugs";

function DrugsSetting() {
  const [shipped, setShipped] = useState<boolean | null>(null);
  const [on, setOn] = useState(() => drugsEnabled());
  useEffect(() => {
    let live = true;
    void drugsShipped().then((yes) => live && setShipped(yes));
    return () => {
      live = false;
    };
  }, []);
  const toggle = (next: boolean) => {
    try {
      if (next) localStorage.setItem(DRUGS_KEY, "1");
      else localStorage.removeItem(DRUGS_KEY);
      setOn(next);
    } catch {
      // Storage refused: the switch keeps its old state.
    }
  };
  return (
    <Card title="أقسام الأصناف (حسب النشاط)">
      <Check
        label="اقتراح أسماء الأدوية وأنت بتكتب اسم الصنف"
        data-testid="drugs-switch"
        checked={shipped === true && on}
        disabled={shipped !== true}
        onChange={(event) => toggle(event.target.checked)}
      />
      {shipped === false && (
        <p className="mt-2 text-sm text-mute" data-testid="drugs-missing">
          {DRUGS_MISSING}
        </p>
      )}
    </Card>
  );
}

registerSettingsSection({ id: "item-sections", order: 60, Component: DrugsSetting });
