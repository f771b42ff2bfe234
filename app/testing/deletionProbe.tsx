// Browser tests only: a stand-in screen with a few records that are deleted through the real
// deletion prompt and flow. Installed by the shell's test probe when its plan names a screen
// under "deletion".
import { useState } from "react";
import { registerScreen, isRegistered, screenInfo } from "../core/shell/screens";
import { readJson, writeJson } from "../core/shell/storage";
import { Button } from "../core/ui/Button";
import { Card } from "../core/ui/Card";
import { useDeletion } from "../core/activity/DeletionPrompt";

export const PROBE_ITEMS_KEY = "kv.e2e.items.v1";

function storedNames(): string[] {
  const value = readJson(PROBE_ITEMS_KEY);
  return Array.isArray(value) ? value.filter((x): x is string => typeof x === "string") : [];
}

function DeletionProbeScreen() {
  const [names, setNames] = useState(storedNames);
  const [outcome, setOutcome] = useState("");
  const { ask, prompt } = useDeletion();

  const remove = (name: string) => {
    void ask({
      label: "سبب حذف العنصر (إجباري)",
      kind: "doc",
      what: `عنصر تجربة ${name}`,
      sentence: `حذف عنصر تجربة: ${name}`,
      remove: () => {
        const rest = storedNames().filter((n) => n !== name);
        writeJson(PROBE_ITEMS_KEY, rest);
        setNames(rest);
      },
    }).then((result) => setOutcome(result.done ? "done" : "not done"));
  };

  return (
    <Card title="حذف تجربة">
      <ul className="flex flex-col gap-2" data-testid="probe-items">
        {names.map((name) => (
          <li key={name} className="flex items-center justify-between gap-3">
            <span>{name}</span>
            <Button size="sm" onClick={() => remove(name)}>
              احذف {name}
            </Button>
          </li>
        ))}
      </ul>
      <p data-testid="probe-outcome">{outcome}</p>
      {prompt}
    </Card>
  );
}

/** Puts the stand-in on a screen id that has no screen of its own yet. */
export function installDeletionProbe(id: unknown): void {
  if (typeof id !== "string" || !screenInfo(id) || isRegistered(id)) return;
  registerScreen(id, DeletionProbeScreen);
}
