import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { App } from "./App";
import { OAUTH_CLIENT } from "./core/oauth";

// Keep the credentials object referenced so the bundler cannot drop it.
(window as unknown as { __kelvorOAuth?: unknown }).__kelvorOAuth = OAUTH_CLIENT;

const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
