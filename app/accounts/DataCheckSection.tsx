// Settings section of data safety: the integrity check of every stored chunk and the size
// of the data on this machine.
import { useState } from "react";
import { VERIFY_ACTION, dataSizeText, verifyAll, verifyText } from "../core/store";
import { Button } from "../core/ui/Button";
import { Callout } from "../core/ui/Callout";
import { Card } from "../core/ui/Card";

export const DATA_SIZE_LABEL = "حجم البيانات على الجهاز:";

interface CheckResult {
  readonly text: string;
  readonly sound: boolean;
}

async function runCheck(): Promise<CheckResult> {
  try {
    const report = await verifyAll();
    return { text: verifyText(report), sound: report.err === undefined && report.bad.length === 0 };
  } catch {
    return { text: verifyText(null), sound: false };
  }
}

export function DataCheckSection() {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<CheckResult | null>(null);
  const [size, setSize] = useState(dataSizeText);
  const check = async () => {
    setBusy(true);
    const outcome = await runCheck();
    setResult(outcome);
    setSize(dataSizeText());
    setBusy(false);
  };
  return (
    <Card title="سلامة البيانات">
      <div className="flex flex-col gap-3">
        <p className="text-ink">
          {DATA_SIZE_LABEL}{" "}
          <span className="num font-bold" data-testid="data-size">
            {size}
          </span>
        </p>
        <div>
          <Button onClick={() => void check()} disabled={busy}>
            {VERIFY_ACTION}
          </Button>
        </div>
        {result && (
          <Callout tone={result.sound ? "ok" : "warn"}>
            <span data-testid="verify-result">{result.text}</span>
          </Callout>
        )}
      </div>
    </Card>
  );
}
