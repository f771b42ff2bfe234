import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { App } from "./App";
import { startAppearance } from "./core/appearance/apply";
import { OAUTH_CLIENT } from "./core/oauth";
import { installLastErrorCapture } from "./core/shell/lastError";
import { startCrossPageSync } from "./core/records/crossPage";
import { startStore } from "./core/store";
import { installDeletePin } from "./core/users/deletePin";
import { installExtras } from "./extras";
import "./screens";

// Keep the credentials object referenced so the bundler cannot drop it.
(window as unknown as { __kelvorOAuth?: unknown }).__kelvorOAuth = OAUTH_CLIENT;

installLastErrorCapture();
startStore();
startCrossPageSync();
startAppearance();
installDeletePin();
installExtras();

const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
