import classNames, { type ArgumentArray } from "classnames";
import { twMerge } from "tailwind-merge";

/** Joins class lists; a later utility wins over an earlier one of the same kind. */
export function cn(...parts: ArgumentArray): string {
  return twMerge(classNames(...parts));
}
