// From page load on, the very last uncaught error is kept with its place for diagnostics.
import {
  LAST_ERROR_KEY,
  lastErrorOfEvent,
  lastErrorOfRejection,
  type ErrorRecord,
} from "./errorCapture";
import { errorEventText } from "./errorCapture";
import { writeJson } from "./storage";

let installed = false;

export function writeLastError(record: ErrorRecord): void {
  try {
    writeJson(LAST_ERROR_KEY, record);
  } catch {
    // the capture must never fail itself
  }
}

export function installLastErrorCapture(): void {
  if (installed) return;
  installed = true;
  window.addEventListener("error", (event) => {
    const text = errorEventText(event.error, event.message);
    writeLastError(lastErrorOfEvent(Date.now(), text, event.filename, event.lineno));
  });
  window.addEventListener("unhandledrejection", (event) => {
    writeLastError(lastErrorOfRejection(Date.now(), event.reason));
  });
}
