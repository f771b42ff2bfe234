import { RenderGuard } from "./core/shell/RenderGuard";
import { MainScreen } from "./core/shell/Shell";
import { Splash } from "./core/shell/Splash";

export { READY_EVENT } from "./core/shell/Shell";

/** The page: the render-failure screen around the main screen, and the start-up splash. */
export function App() {
  return (
    <>
      <RenderGuard>
        <MainScreen />
      </RenderGuard>
      <Splash />
    </>
  );
}
