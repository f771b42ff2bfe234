import { RenderGuard } from "./core/shell/RenderGuard";
import { MainScreen } from "./core/shell/Shell";
import { Splash } from "./core/shell/Splash";
import { LoginGate } from "./core/users/LoginGate";
import { PinDialogHost } from "./core/users/PinDialog";

export { READY_EVENT } from "./core/shell/Shell";

/**
 * The page: the render-failure screen around the login gate and the main screen, the delete
 * PIN dialog (the gate's wipe page asks it too) and the start-up splash.
 */
export function App() {
  return (
    <>
      <RenderGuard>
        <LoginGate>
          <MainScreen />
        </LoginGate>
      </RenderGuard>
      <PinDialogHost />
      <Splash />
    </>
  );
}
