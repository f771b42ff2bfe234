// The browser tests' additions, built only into the test tree (web-test/), never into the
// product's: the store and posting probes, the stand-in screens and the probe user.
import { installGateProbe } from "./gateProbe";
import { installShellProbe } from "./shellProbe";
import { installStoreDiagnostics } from "./storeDiagnostics";
import { installTestProbe } from "./testProbe";

export function installExtras(): void {
  installStoreDiagnostics();
  installGateProbe();
  installTestProbe();
  installShellProbe();
}
