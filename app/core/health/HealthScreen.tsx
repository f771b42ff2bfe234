// The health screen "hc". The data checks join it here; the captured errors are its first
// section.
import { registerScreen } from "../shell/screens";
import { ErrorLogSection } from "./ErrorLogSection";

export function HealthScreen() {
  return (
    <div className="flex flex-col gap-5" data-testid="health-screen">
      <ErrorLogSection />
    </div>
  );
}

registerScreen("hc", HealthScreen);
