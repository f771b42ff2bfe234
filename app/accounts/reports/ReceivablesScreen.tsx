// "rcv": the receivables by age.
import { registerScreen } from "../../core/shell/screens";
import { ReceivablesPanel } from "./ReceivablesPanel";
import { registerScreenPlaces } from "../../core/search/screenSearch";

export function ReceivablesScreen() {
  return (
    <div data-screen-body="rcv">
      <ReceivablesPanel />
    </div>
  );
}

registerScreen("rcv", ReceivablesScreen);
registerScreenPlaces("rcv", { keywords: "مستحقات لينا علينا ديون" });
