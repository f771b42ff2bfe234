// What the main screen offers to every screen beneath it.
import { createContext, useContext } from "react";
import type { ErrorRecord } from "./errorCapture";

export interface ShellApi {
  /** The screen being shown. */
  readonly current: string;
  /** Shows a screen and adds a back entry returning to the current one. */
  navigate(id: string): void;
  /** The screen test: exists, passes the permission test and is not hidden. */
  allowed(id: string): boolean;
  /** Screens the tab bar opens, "more" last. */
  readonly tabTargets: readonly string[];
  /** Recorded errors, newest first. */
  readonly errors: readonly ErrorRecord[];
  clearErrors(): void;
}

const outside: ShellApi = {
  current: "",
  navigate: () => undefined,
  allowed: () => false,
  tabTargets: [],
  errors: [],
  clearErrors: () => undefined,
};

export const ShellContext = createContext<ShellApi>(outside);

export function useShell(): ShellApi {
  return useContext(ShellContext);
}

export function useNavigate(): (id: string) => void {
  return useContext(ShellContext).navigate;
}
