// Finds the real programs that check our files in tests; a missing one skips its tests
// with a message naming the Debian package that provides it.
import { spawnSync } from "node:child_process";

export function hasProgram(name: string): boolean {
  return spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).status === 0;
}

/** The suite title, saying why it is skipped when the program is missing. */
export function needing(program: string, aptPackage: string, title: string): string {
  return hasProgram(program)
    ? title
    : `${title} (SKIPPED: ${program} is missing; apt-get install -y ${aptPackage})`;
}
