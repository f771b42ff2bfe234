// The browser tests' additions, built only into the test tree (web-test/), never into the
// product's: the store and posting probes, the stand-in screens, the probe user, the login
// gate's test default, the channel between windows, the document probe and the
// synchronisation of this window.
import { installBenchProbe } from "./benchProbe";
import { installDocProbe } from "./docProbe";
import { installGateProbe } from "./gateProbe";
import { installShellProbe } from "./shellProbe";
import { installStoreDiagnostics } from "./storeDiagnostics";
import { installSyncProbe } from "./syncProbe";
import { installTestProbe } from "./testProbe";
import { installWindowsProbe } from "./windowsProbe";

export function installExtras(): void {
  installStoreDiagnostics();
  installGateProbe();
  installTestProbe();
  installShellProbe();
  installWindowsProbe();
  installDocProbe();
  installSyncProbe();
  installBenchProbe();
}
