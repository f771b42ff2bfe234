// Browser tests only: the main screen's navigation reachable from the page, so a test can walk
// through every registered screen the way the side navigation opens them.
import { useEffect } from "react";
import { useShell } from "../core/shell/context";
import { registerHeaderItem } from "../core/shell/headerItems";
import { registeredScreens } from "../core/shell/screens";

export interface ShellProbe {
  readonly current: string;
  readonly screens: readonly string[];
  navigate(id: string): void;
  allowed(id: string): boolean;
}

function ShellProbeItem() {
  const shell = useShell();
  useEffect(() => {
    const probe: ShellProbe = {
      current: shell.current,
      screens: registeredScreens().map((info) => info.id),
      navigate: shell.navigate,
      allowed: shell.allowed,
    };
    (window as unknown as { __kvShell?: ShellProbe }).__kvShell = probe;
  });
  return null;
}

export function installShellProbe(): void {
  registerHeaderItem("kv-shell-probe", ShellProbeItem, 999);
}
