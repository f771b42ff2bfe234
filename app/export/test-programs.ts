// Finds the real programs that check our files in tests. The set-up installs every one of them
// and `make doctor` checks that they run, so a missing one fails its tests (naming the Debian
// package to install) instead of letting them pass unrun.
import { spawnSync } from "node:child_process";

export function hasProgram(name: string): boolean {
  return spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).status === 0;
}

/** The suite title; throws, naming the package to install, when the program is missing. */
export function needing(program: string, aptPackage: string, title: string): string {
  if (!hasProgram(program)) {
    throw new Error(`${title}: ${program} is missing; apt-get install -y ${aptPackage}`);
  }
  return title;
}
