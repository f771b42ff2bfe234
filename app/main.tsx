import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { App } from "./App";
import { OAUTH_CLIENT } from "./core/oauth";
import { startStore } from "./core/store";
import { installStoreDiagnostics } from "./core/store/diagnostics";

// Keep the credentials object referenced so the bundler cannot drop it.
(window as unknown as { __kelvorOAuth?: unknown }).__kelvorOAuth = OAUTH_CLIENT;

startStore();
installStoreDiagnostics();

const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
