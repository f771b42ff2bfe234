// "rcv": the receivables by age.
import { registerScreen } from "../../core/shell/screens";
import { ReceivablesPanel } from "./ReceivablesPanel";

export function ReceivablesScreen() {
  return (
    <div data-screen-body="rcv">
      <ReceivablesPanel />
    </div>
  );
}

registerScreen("rcv", ReceivablesScreen);
