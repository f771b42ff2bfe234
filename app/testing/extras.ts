// The browser tests' additions, built only into the test tree (web-test/), never into the
// product's: the stand-in screens and the probe user of testProbe.tsx.
import { installTestProbe } from "./testProbe";

export function installExtras(): void {
  installTestProbe();
}
