// Deep links: a path of visible labels that opens a place inside a screen. A step starting
// with "*" clicks the button with that label; any other step scrolls its label into view and
// marks it for a moment. Labels are read in the application's own Arabic, so links work in
// English mode too.
import { sourceTextOf } from "../appearance/sourceText";
import { screenKey } from "./screenSearch";

export const FLASH_CLASS = "kv-flash";
export const FLASH_MS = 2200;
export const START_MS = 200;
export const STEP_MS = 350;
export const RETRY_MS = 150;
export const MAX_TRIES = 20;
const MAX_LABEL = 90;

const LABELS = "h1,h2,h3,h4,h5,h6,summary,legend,label,b,strong,button,span";
/**
 * The shell's header, the side navigation, the tab bar and every search list are never
 * targets; the headers of a screen's own cards are.
 */
const OUTSIDE = "[data-kv-chrome],nav[aria-label],[data-kv-search]";

export interface Candidate<T> {
  readonly target: T;
  readonly text: string;
  readonly inButton: boolean;
}

/** The target of one step among the candidates: the shortest label containing the step. */
export function pickTarget<T>(candidates: readonly Candidate<T>[], step: string): T | null {
  const click = step.startsWith("*");
  const wanted = screenKey(click ? step.slice(1) : step);
  if (!wanted) return null;
  let best: { target: T; length: number } | null = null;
  for (const candidate of candidates) {
    if (click && !candidate.inButton) continue;
    const text = screenKey(candidate.text);
    if (text.length >= MAX_LABEL || !text.includes(wanted)) continue;
    if (!best || text.length < best.length)
      best = { target: candidate.target, length: text.length };
  }
  return best?.target ?? null;
}

function candidatesIn(root: ParentNode): Candidate<HTMLElement>[] {
  const out: Candidate<HTMLElement>[] = [];
  for (const element of Array.from(root.querySelectorAll<HTMLElement>(LABELS))) {
    if (element.closest(OUTSIDE)) continue;
    out.push({
      target: element,
      text: sourceTextOf(element),
      inButton: element.closest("button") !== null,
    });
  }
  return out;
}

function act(target: HTMLElement, click: boolean): void {
  if (click) {
    (target.closest("button") ?? target).click();
    return;
  }
  target.scrollIntoView({ block: "center", behavior: "smooth" });
  target.classList.add(FLASH_CLASS);
  setTimeout(() => target.classList.remove(FLASH_CLASS), FLASH_MS);
}

/**
 * Follows a path on the page once the screen has drawn. Resolves true when every step was
 * found, false when a step stayed missing after its retries (nothing is reported then).
 */
export function followDeepLink(path: string, root: ParentNode = document): Promise<boolean> {
  const steps = path
    .split(">")
    .map((step) => step.trim())
    .filter(Boolean);
  return new Promise((resolve) => {
    const run = (index: number, tries: number) => {
      if (index >= steps.length) {
        resolve(true);
        return;
      }
      const step = steps[index]!;
      const target = pickTarget(candidatesIn(root), step);
      if (!target) {
        if (tries + 1 >= MAX_TRIES) resolve(false);
        else setTimeout(() => run(index, tries + 1), RETRY_MS);
        return;
      }
      act(target, step.startsWith("*"));
      setTimeout(() => run(index + 1, 0), STEP_MS);
    };
    setTimeout(() => run(0, 0), START_MS);
  });
}

/** Opens a search hit: its screen, then its place inside it. */
export function openPlace(
  navigate: (screen: string) => void,
  hit: { readonly screen: string; readonly path: string },
): void {
  navigate(hit.screen);
  if (hit.path) void followDeepLink(hit.path);
}
