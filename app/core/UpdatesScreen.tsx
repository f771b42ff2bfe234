// The "upd" screen: only the automatic-update section.
import { useEffect } from "react";
import { useUpdateState } from "./UpdateBar";
import { registerScreen } from "./shell/screens";
import { Button } from "./ui/Button";
import { Callout } from "./ui/Callout";
import { Card } from "./ui/Card";
import { UPD_TEXTS, type UpdateWatch, readyCardText, updateWatch } from "./updates";
import { registerScreenPlaces } from "./search/screenSearch";

export function UpdateSection({ watch = updateWatch() }: { watch?: UpdateWatch }) {
  const state = useUpdateState(watch);
  // Opening the section confirms the running bundle again.
  useEffect(() => watch.sectionOpened(), [watch]);
  return (
    <Card title={UPD_TEXTS.sectionTitle}>
      <div className="flex flex-col gap-4" data-testid="update-section">
        <p className="leading-7 text-mute">{UPD_TEXTS.explanation}</p>
        {state.available ? (
          <Callout
            tone="ok"
            title={readyCardText(state.available)}
            actions={
              <Button variant="primary" onClick={() => watch.reloadNow()}>
                {UPD_TEXTS.updateNow}
              </Button>
            }
          />
        ) : null}
        <div>
          <Button disabled={state.checking} onClick={() => void watch.check()}>
            {state.checking ? UPD_TEXTS.checking : UPD_TEXTS.checkButton}
          </Button>
        </div>
        {state.note ? <p data-testid="update-note">{state.note}</p> : null}
      </div>
    </Card>
  );
}

export function UpdatesScreen() {
  return (
    <div className="flex flex-col gap-5" data-testid="updates-screen">
      <UpdateSection />
    </div>
  );
}

registerScreen("upd", UpdatesScreen);
registerScreenPlaces("upd", { keywords: "تحديث نسخة جديدة" });
