// The browser tests' additions, built only into the test tree (web-test/), never into the
// product's: the store and posting probes, the stand-in screens, the probe user, the login
// gate's test default and the channel between windows.
import { installDocProbe } from "./docProbe";
import { installGateProbe } from "./gateProbe";
import { installShellProbe } from "./shellProbe";
import { installStoreDiagnostics } from "./storeDiagnostics";
import { installTestProbe } from "./testProbe";
import { installWindowsProbe } from "./windowsProbe";

export function installExtras(): void {
  installStoreDiagnostics();
  installGateProbe();
  installTestProbe();
  installShellProbe();
  installWindowsProbe();
  installDocProbe();
}
